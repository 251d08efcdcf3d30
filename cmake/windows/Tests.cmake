# The engine's test programs built for Windows. Left out, and why:
# - whole files:
#   common/misc/CxDateTimeTest.cpp   pins the zone "Europe/Berlin" through TZ, which the Windows C
#                                    runtime cannot read (its TZ knows only one daylight rule)
#   common/misc/DataFolderTest.cpp   the data folder under $XDG_DATA_HOME with mode 0700: the
#                                    stand-in's rules; Windows gives the all-users data folder
#   common/misc/DispCmdTest.cpp,     scripted automation objects (DispatchObject,
#   common/records/RecordMgrTest.cpp,  CountingDispatch) and the stand-in's class registry, which
#   common/outlook/OlCommTest.cpp,     exist only over the stand-in's IDispatch
#   common/outlook/OlAdapterTest.cpp,
#   app/AdapterScanTest.cpp, app/OutlookObjectsTest.cpp
#   common/outlook/StandinAdapterTest.cpp   the Outlook stand-in (KF5 and Qt)
# - single tests (SKIP), which hold the stand-ins to their own rules where Windows has others:
#   the INI file's LF line ends and where a new key goes (Windows writes CR LF and places keys its
#   own way), the data folder as above, and "/" in a path joined from a folder without one.
kestrin_windows_tests(test_platform_portable platform/portable OleTextTest.cpp DEPENDS kestrin_portable)
kestrin_windows_tests(test_common_misc common/misc CxDebugUtilTest.cpp CxFileTest.cpp CxIniUtilTest.cpp
                      CxListTest.cpp TextCutTest.cpp WinUtilTest.cpp DEPENDS kestrin_misc
                      SKIP CxIniUtilTest.PathIsTheFolderFollowedByTheFileName
                           CxIniUtilTest.WrittenNumbersAndBoolsReadBack
                           CxIniUtilTest.WriteStringWithoutKeyWritesNothing)
kestrin_windows_tests(test_common_records common/records RecordArenaTest.cpp RecordBuilderTest.cpp DEPENDS kestrin_records)
kestrin_windows_tests(test_app app AppOptionTest.cpp DupRulesTest.cpp FastDupScanTest.cpp StartSequenceTest.cpp
                      DEPENDS kestrin_app
                      SKIP AppOptionTest.FirstSaveWritesTheSectionWithEveryKeyInOrder
                           AppOptionTest.ProfileAndPasswordAreNeverStored
                           AppOptionTest.UnknownKeysAndOtherSectionsAreLeftAlone
                           AppOptionTest.DataFolderIsMadeUnderTheUsersDataFolder
                           AppOptionTest.WithoutAnAbsoluteDataHomeTheHomeFolderIsUsed
                           AppOptionTest.DataFolderFailsWithoutHarm)

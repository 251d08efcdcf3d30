# The engine's test programs built for Windows. The tests' scripted automation objects and their
# scripted Outlook serve over the system's runtime: DispatchObject is a real IDispatch, and
# ClassRegistry registers a class in the registry of the wine prefix and as a class object of the
# test program, so the engine finds it with CLSIDFromProgID, CoCreateInstance and OleRun.
# Left out, and why:
# - whole files:
#   common/misc/CxDateTimeTest.cpp   pins the zone "Europe/Berlin" through TZ, which the Windows C
#                                    runtime cannot read (its TZ knows only one daylight rule)
#   common/misc/DataFolderTest.cpp   the data folder under $XDG_DATA_HOME with mode 0700: the
#                                    stand-in's rules; Windows gives the all-users data folder
#   common/outlook/StandinAdapterTest.cpp   the Outlook stand-in (KF5 and Qt)
#   tests/platform/{win32,com,outlook}   the stand-ins' own tests: on Windows the system stands there
#   tests/app/windows, tests/launcher    the windows (Qt), which this build leaves out
# - single tests (SKIP), which hold the stand-ins to their own rules where Windows has others:
#   the INI file's LF line ends and where a new key goes (Windows writes CR LF and places keys its
#   own way), the data folder as above, and "/" in a path joined from a folder without one.
kestrin_windows_tests(test_platform_portable platform/portable OleTextTest.cpp DEPENDS kestrin_portable)
kestrin_windows_tests(test_common_misc common/misc CxDebugUtilTest.cpp CxFileTest.cpp CxIniUtilTest.cpp
                      CxListTest.cpp DispCmdTest.cpp TextCutTest.cpp WinUtilTest.cpp DEPENDS kestrin_misc kestrin_automation_objects
                      SKIP CxIniUtilTest.PathIsTheFolderFollowedByTheFileName
                           CxIniUtilTest.WrittenNumbersAndBoolsReadBack
                           CxIniUtilTest.WriteStringWithoutKeyWritesNothing)
kestrin_windows_tests(test_common_records common/records RecordArenaTest.cpp RecordBuilderTest.cpp RecordMgrTest.cpp
                      DEPENDS kestrin_records kestrin_automation_objects)
kestrin_windows_tests(test_common_outlook common/outlook OlAdapterTest.cpp OlCommTest.cpp
                      DEPENDS kestrin_outlook kestrin_automation_objects)
kestrin_windows_tests(test_app app/logic AdapterScanTest.cpp AppOptionTest.cpp CriteriaTableTest.cpp DupRulesTest.cpp
                      FastDupScanTest.cpp OutlookObjectsTest.cpp StartSequenceTest.cpp
                      DEPENDS kestrin_app kestrin_automation_objects
                      SKIP AppOptionTest.FirstSaveWritesTheSectionWithEveryKeyInOrder
                           AppOptionTest.ProfileAndPasswordAreNeverStored
                           AppOptionTest.UnknownKeysAndOtherSectionsAreLeftAlone
                           AppOptionTest.DataFolderIsMadeUnderTheUsersDataFolder
                           AppOptionTest.WithoutAnAbsoluteDataHomeTheHomeFolderIsUsed
                           AppOptionTest.DataFolderFailsWithoutHarm)

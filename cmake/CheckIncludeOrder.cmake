# Fails when a source file includes a project header from a room it may not reach: the order of
# docs/architecture.md, where data flows store -> format -> automation -> CDispCmd -> adapter ->
# records -> scan -> pages and no room reaches up or past its neighbours.
#
#   cmake -DROOT=<source folder> -P CheckIncludeOrder.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()

# What the system itself stands for on Windows: every layer above may include it.
set(system "platform/portable platform/posix platform/win32 platform/com")
set(standin platform/outlook)

# room: folders whose headers it may include, besides its own
set(rules
    "platform/portable: platform/com"
    "platform/posix: platform/portable"
    "platform/win32: platform/portable platform/posix"
    "platform/com: platform/portable"
    "${standin}/base: platform/portable platform/posix"
    "${standin}/format: ${system} ${standin}/base"
    "${standin}/backend: ${system} ${standin}/base ${standin}/format"
    "${standin}/store: ${system} ${standin}/base ${standin}/format ${standin}/backend"
    "${standin}/dav: ${system} ${standin}/base ${standin}/format ${standin}/backend ${standin}/store"
    "${standin}/eds: ${system} ${standin}/base ${standin}/format ${standin}/backend ${standin}/store ${standin}/dav"
    "${standin}/automation: ${system} ${standin}/base ${standin}/format ${standin}/backend ${standin}/store ${standin}/dav ${standin}/eds"
    "common/misc: ${system}"
    "common/records: ${system} common/misc"
    "common/outlook: ${system} common/misc common/records"
    "app: ${system} common resources"
    "app/logic: ${system} common"
    "app/windows: ${system} common resources app/logic"
    "launcher: ${system} common/misc resources"
    "tools/pimstore: ${system} ${standin}")
# The one place the cleaner meets the stand-in: the program registers it at start-up.
set(exceptions "app/OLKestro.cpp includes ${standin}/automation/OutlookStandin.h")

set(violations)
foreach(rule ${rules})
    string(REGEX REPLACE ":.*$" "" room "${rule}")
    string(REGEX REPLACE "^[^:]*: *" "" allowed "${rule}")
    separate_arguments(allowed UNIX_COMMAND "${allowed}")
    list(APPEND allowed ${room})
    file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${room}/*.h" "${ROOT}/${room}/*.cpp")
    foreach(source ${sources})
        file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
            # Only the project's own headers, named from the top of the tree, belong to a room.
            if(NOT header MATCHES "^(platform|common|app|launcher|tools|resources)/")
                continue()
            endif()
            set(ok FALSE)
            foreach(prefix ${allowed})
                string(LENGTH "${prefix}/" length)
                string(SUBSTRING "${header}" 0 ${length} head)
                if(head STREQUAL "${prefix}/")
                    set(ok TRUE)
                endif()
            endforeach()
            if(NOT ok AND "${source} includes ${header}" IN_LIST exceptions)
                set(ok TRUE)
            endif()
            if(NOT ok)
                list(APPEND violations "${source} includes ${header}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "includes that cross the rooms' order (docs/architecture.md):\n  ${text}")
endif()
message(STATUS "${ROOT}: every include keeps to the rooms' order")

# Fails the build when PROGRAM loads any shared library but the C library:
# a use of the C++ runtime that StandaloneRuntime.cpp does not stand in for.
# usage: cmake -DPROGRAM=... -DREADELF=... -P OnlyTheCLibrary.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
set(libraries "")
foreach(entry ${needed})
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
    list(APPEND libraries ${library})
endforeach()
if(NOT libraries STREQUAL "libc.so.6")
    message(FATAL_ERROR "${PROGRAM} loads ${libraries}, not the C library alone: "
                        "it calls something of the C++ runtime that "
                        "cli/StandaloneRuntime.cpp does not define")
endif()

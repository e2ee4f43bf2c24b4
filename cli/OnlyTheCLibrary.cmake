# Fails the build when PROGRAM loads any shared library but the C library:
# the C++ runtime linked in after all, or a new dependency that costs the
# tool its start.
# usage: cmake -DPROGRAM=... -DREADELF=... -P OnlyTheCLibrary.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
set(libraries "")
foreach(entry ${needed})
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
    list(APPEND libraries ${library})
endforeach()
# The dynamic loader, which the static runtime's unwinder asks for its
# thread-local storage and objects, is mapped for every program anyway.
list(FILTER libraries EXCLUDE REGEX "^ld-linux.*\\.so\\.[0-9]+$")
if(NOT libraries STREQUAL "libc.so.6")
    message(FATAL_ERROR "${PROGRAM} loads ${libraries}, not the C library alone: "
                        "is the C++ runtime linked in statically (-static-libstdc++)?")
endif()

# A plug-in module's dynamic symbols must be `main` alone (EXPORTS, empty for a test
# module without main).
#   cmake -DNM=<nm> -DMODULE=<NAME.so> -DEXPORTS=main -P CheckPluginExports.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${MODULE}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names)
foreach(line ${lines})
    string(REGEX REPLACE " .*" "" name "${line}")
    list(APPEND names ${name})
endforeach()
if(NOT "${names}" STREQUAL "${EXPORTS}")
    string(REPLACE ";" "\n  " shown "${names}")
    message(FATAL_ERROR "${MODULE} exports:\n  ${shown}")
endif()

# A module's dynamic symbols must be exactly EXPORTS (names separated by commas;
# empty for a module that exports nothing).
#   cmake -DNM=<nm> -DMODULE=<file.so> -DEXPORTS=main -P CheckExports.cmake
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
list(SORT names)
string(REPLACE "," ";" expected "${EXPORTS}")
list(SORT expected)
if(NOT "${names}" STREQUAL "${expected}")
    string(REPLACE ";" "\n  " shown "${names}")
    message(FATAL_ERROR "${MODULE} exports:\n  ${shown}")
endif()

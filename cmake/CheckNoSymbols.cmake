# A module must hold no symbol of the classes named (names separated by "|"): what it
# must not have been built from.
#   cmake -DNM=<nm> -DMODULE=<file.so> "-DCLASSES=A|B" -P CheckNoSymbols.cmake
execute_process(COMMAND ${NM} -C ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]*[^A-Za-z0-9_](${CLASSES})([^A-Za-z0-9_][^\n]*)?(\n|$)" found "${listing}")
if(found)
    message(FATAL_ERROR "${MODULE} holds:\n${found}")
endif()

# Writes the tolvexbox demo patch: TEMPLATE with the object arguments of each stored
# demo patch, coded with this build's keys by PATCHSTORE.
#   cmake -DPATCHSTORE=... -DKEY_FILE=... -DTEMPLATE=... -DOUTPUT=... -P DemoPatch.cmake
foreach(name tampura shruti)
    execute_process(COMMAND ${PATCHSTORE} arguments ${name} ${KEY_FILE}
        OUTPUT_VARIABLE arguments RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "patchstore arguments ${name} failed")
    endif()
    string(TOUPPER ${name} upper)
    set(${upper}_ARGUMENTS "${arguments}")
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

# Named objects, lists, tuning groups, generator interfaces, the output stage and
# meter, audio resources, the sound cache and the bundle lookup.
add_vindrasol_test(toolkit_gen_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ptr_list_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tuning_group_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/program_manager_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/output_stage_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/peak_meter_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/audio_resource_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/gen_identifier.cpp
    LIBRARIES vindrasol_toolkit vindrasol_testsupport)

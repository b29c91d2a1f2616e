# add_vindrasol_test(<target> SOURCES ... [LIBRARIES ...] [DEPENDS <targets the tests load>])
#
# A GoogleTest executable; every test case runs in a process of its own, so module
# state never leaks from one case into the next.
function(add_vindrasol_test target)
    cmake_parse_arguments(T "" "" "SOURCES;LIBRARIES;DEPENDS" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${target} PRIVATE
        VINDRASOL_BUNDLES_DIR="${VINDRASOL_BUNDLES_DIR}"
        VINDRASOL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(T_DEPENDS)
        add_dependencies(${target} ${T_DEPENDS})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# add_vindrasol_test(<target> [THREADED] SOURCES ... [LIBRARIES ...]
#                    [DEPENDS <targets the tests load>])
#
# A GoogleTest executable; every test case runs in a process of its own, so module
# state never leaks from one case into the next.
# THREADED: a test that drives the engines from several threads joins the ctest label
# "threaded", which make test-tsan runs under ThreadSanitizer.
function(add_vindrasol_test target)
    cmake_parse_arguments(T "THREADED" "" "SOURCES;LIBRARIES;DEPENDS" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${target} PRIVATE
        VINDRASOL_BUNDLES_DIR="${VINDRASOL_BUNDLES_DIR}"
        VINDRASOL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(T_DEPENDS)
        add_dependencies(${target} ${T_DEPENDS})
    endif()
    set(labels)
    if(T_THREADED)
        set(labels LABELS threaded)
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${labels})
endfunction()

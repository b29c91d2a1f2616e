# The rk~ perform routine, through the host layer, playing the shipped default taal;
# included by bench/CMakeLists.txt and run by `make bench`.
find_package(benchmark REQUIRED)
add_executable(bench_rk ${CMAKE_CURRENT_LIST_DIR}/rk_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Instructions.cpp)
target_link_libraries(bench_rk PRIVATE vindrasol_host vindrasol_testsupport benchmark::benchmark ${CMAKE_DL_LIBS})
target_compile_definitions(bench_rk PRIVATE VINDRASOL_BUNDLES_DIR="${VINDRASOL_BUNDLES_DIR}"
    ${BENCH_CALLGRIND})
# The plug-in's file opens reach the program's own, which count those of a vector.
set_target_properties(bench_rk PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(bench_rk rk_tilde)
add_dependencies(benchmarks bench_rk)

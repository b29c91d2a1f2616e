# The rk~ perform routine, through the host layer, playing the shipped default taal.
add_executable(bench_rk ${CMAKE_CURRENT_LIST_DIR}/rk_bench.cpp)
target_link_libraries(bench_rk PRIVATE vindrasol_host benchmark::benchmark)
target_compile_definitions(bench_rk PRIVATE VINDRASOL_BUNDLES_DIR="${VINDRASOL_BUNDLES_DIR}")
add_dependencies(bench_rk rk_tilde)
add_dependencies(benchmarks bench_rk)

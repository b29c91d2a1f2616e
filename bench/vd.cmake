# The vd~ perform routine, through the host layer, with five strings sounding.
add_executable(bench_vd ${CMAKE_CURRENT_LIST_DIR}/vd_bench.cpp)
target_link_libraries(bench_vd PRIVATE vindrasol_host benchmark::benchmark)
target_compile_definitions(bench_vd PRIVATE VINDRASOL_BUNDLES_DIR="${VINDRASOL_BUNDLES_DIR}")
add_dependencies(bench_vd vd_tilde)
add_dependencies(benchmarks bench_vd)

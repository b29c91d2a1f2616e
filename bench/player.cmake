# The string player against libsamplerate's converters and a plain copy.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_PLAYER_SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
add_executable(bench_player ${CMAKE_CURRENT_LIST_DIR}/player_bench.cpp)
target_link_libraries(bench_player PRIVATE vindrasol_toolkit benchmark::benchmark
    PkgConfig::BENCH_PLAYER_SAMPLERATE)
add_dependencies(benchmarks bench_player)

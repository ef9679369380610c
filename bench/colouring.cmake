# The colouring book's painting and frame benchmarks (headless GLES2).
find_package(benchmark REQUIRED)
add_executable(tw_colouring_bench ${CMAKE_CURRENT_LIST_DIR}/colouring_bench.cpp)
target_link_libraries(tw_colouring_bench PRIVATE tw_game tw_engine_platform benchmark::benchmark)
target_compile_definitions(tw_colouring_bench PRIVATE TW_ASSET_DIR="${TW_ASSET_DIR}")

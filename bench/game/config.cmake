brindle_bench(NAME bench_game_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigBench.cpp DEPS game_config)
target_compile_definitions(bench_game_config PRIVATE BRINDLE_BENCH_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")

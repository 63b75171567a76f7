brindle_bench(NAME bench_game_rider SOURCES ${CMAKE_CURRENT_LIST_DIR}/RiderBench.cpp DEPS game_run)
target_include_directories(bench_game_rider PRIVATE ${PROJECT_SOURCE_DIR})

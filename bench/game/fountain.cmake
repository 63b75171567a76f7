brindle_bench(NAME bench_game_fountain SOURCES ${CMAKE_CURRENT_LIST_DIR}/FountainBench.cpp DEPS game_economy engine_terrain)

brindle_bench(NAME bench_game_grass SOURCES ${CMAKE_CURRENT_LIST_DIR}/GrassBench.cpp DEPS game_world engine_jobs engine_terrain nlohmann_json::nlohmann_json)
target_compile_definitions(bench_game_grass PRIVATE BRINDLE_BENCH_SCENES_DIR="${CMAKE_BINARY_DIR}/content/scenes")
add_dependencies(bench_game_grass level_scenes)

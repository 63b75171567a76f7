brindle_bench(NAME bench_game_levels SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelLoadBench.cpp
  DEPS game_world game_levels engine_physics engine_render engine_terrain engine_spline engine_audio nlohmann_json::nlohmann_json)
target_compile_definitions(bench_game_levels PRIVATE BRINDLE_BENCH_SCENES_DIR="${CMAKE_BINARY_DIR}/content/scenes"
  BRINDLE_BENCH_EDGES_DIR="${CMAKE_BINARY_DIR}/content/physics")
add_dependencies(bench_game_levels level_scenes level_edges)
target_include_directories(bench_game_levels PRIVATE ${PROJECT_SOURCE_DIR}/tests)

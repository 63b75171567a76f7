# The grass and detail components' fields in downloaded level scenes.
brindle_fuzz(NAME fuzz_grass_scene
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GrassSceneFuzz.cpp
  DEPS game_world engine_jobs engine_terrain nlohmann_json::nlohmann_json)

# The content catalog and the saved pickups: the parsers are compiled into the target so that
# libFuzzer sees their coverage.
brindle_fuzz(NAME fuzz_levels_catalog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelsCatalogFuzz.cpp
    ${PROJECT_SOURCE_DIR}/engine/assets/AssetCatalog.cpp ${PROJECT_SOURCE_DIR}/game/levels/Collectables.cpp
  DEPS game_shell engine_core nlohmann_json::nlohmann_json)

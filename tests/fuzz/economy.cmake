# The economy's readers of remote data: the multiplier tiers and the upgrade price cells.
brindle_fuzz(NAME fuzz_economy_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EconomyDataFuzz.cpp ${PROJECT_SOURCE_DIR}/game/economy/TicketsMultiplierData.cpp
  DEPS game_shell nlohmann_json::nlohmann_json)

# The economy's readers of remote data: the multiplier tiers and the upgrade price cells.
brindle_fuzz(NAME fuzz_economy_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EconomyDataFuzz.cpp ${PROJECT_SOURCE_DIR}/game/economy/TicketsMultiplierData.cpp
  DEPS game_shell nlohmann_json::nlohmann_json)
# The stored queue of rewards waiting to be shown and granted.
brindle_fuzz(NAME fuzz_pending_rewards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PendingRewardsFuzz.cpp ${PROJECT_SOURCE_DIR}/game/economy/rewards/PendingRewardsStorage.cpp
  DEPS game_economy)
# The stored chest that was on the stage when the game stopped.
brindle_fuzz(NAME fuzz_pending_chest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PendingChestFuzz.cpp ${PROJECT_SOURCE_DIR}/game/economy/chests/PendingChest.cpp
  DEPS game_shell nlohmann_json::nlohmann_json)

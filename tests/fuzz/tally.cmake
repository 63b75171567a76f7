# The run reward a victory tally keeps waiting until it grants it.
brindle_fuzz(NAME fuzz_run_reward_ledger
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RunRewardLedgerFuzz.cpp ${PROJECT_SOURCE_DIR}/game/ui/tally/RunRewardLedger.cpp
  DEPS game_shell nlohmann_json::nlohmann_json)

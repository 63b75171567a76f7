# The fun of the run: air time and tricks, the booster, pickups and their records, collector and magnet.
brindle_test(NAME game_run_fun_tests
  SOURCES AirTimeAndTricksTests.cpp BoosterTests.cpp CollectablesTests.cpp CollectorAndMagnetTests.cpp LevelPickupsBridgeTests.cpp PickupKillTests.cpp
  DEPS game_run_fakes)
target_compile_definitions(game_run_fun_tests PRIVATE BRINDLE_TEST_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")

# The data set readers. Their sources are compiled into the targets so that libFuzzer sees their
# coverage (the game_config library itself is built without instrumentation).
set(BRINDLE_CONFIG_DIR ${PROJECT_SOURCE_DIR}/game/config)
brindle_fuzz(NAME fuzz_csv_dataset
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CsvDataSetFuzz.cpp
    ${BRINDLE_CONFIG_DIR}/DataCSV.cpp ${BRINDLE_CONFIG_DIR}/DataSetConfig.cpp
    ${BRINDLE_CONFIG_DIR}/DataSetConfigCSV.cpp ${BRINDLE_CONFIG_DIR}/TextFile.cpp
  DEPS engine_core engine_remoteconfig)
brindle_fuzz(NAME fuzz_json_dataset
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JsonDataSetFuzz.cpp
    ${BRINDLE_CONFIG_DIR}/DataSetConfig.cpp ${BRINDLE_CONFIG_DIR}/TextFile.cpp
  DEPS engine_core engine_remoteconfig nlohmann_json::nlohmann_json)

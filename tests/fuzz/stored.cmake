# The rest of the readers of stored and outside data: settings, record files, schedules, scenes,
# configs, analytics records, stored texts, markup and the level recipes. Each parser's source
# is compiled into its target so that libFuzzer sees its coverage.
set(BRINDLE_SRC ${PROJECT_SOURCE_DIR})
brindle_fuzz(NAME fuzz_services_json
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServicesJsonFuzz.cpp ${BRINDLE_SRC}/game/shell/composition/ServiceSettings.cpp
  DEPS game_composition)
brindle_fuzz(NAME fuzz_record_load
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordLoadFuzz.cpp ${BRINDLE_SRC}/game/shell/storage/Binary.cpp
    ${BRINDLE_SRC}/engine/storage/RecordFile.cpp ${BRINDLE_SRC}/engine/storage/BinaryReader.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_notifications_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotificationsFileFuzz.cpp ${BRINDLE_SRC}/engine/services/DesktopNotificationService.cpp
  DEPS engine_services)
brindle_fuzz(NAME fuzz_scene_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneFileFuzz.cpp ${BRINDLE_SRC}/engine/core/SceneManager.cpp
  DEPS engine_core)
brindle_fuzz(NAME fuzz_audio_config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioConfigFuzz.cpp ${BRINDLE_SRC}/game/shell/audio/AudioManagerConfig.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_data_manifest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ManifestFuzz.cpp ${BRINDLE_SRC}/game/config/DatabaseManifest.cpp
  DEPS game_config)
brindle_fuzz(NAME fuzz_analytics_batch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalyticsBatchFuzz.cpp ${BRINDLE_SRC}/game/analytics/VirtualCurrencyTransactionAnalyticsData.cpp
  DEPS game_analytics)
brindle_fuzz(NAME fuzz_prev_run_info
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrevRunInfoFuzz.cpp ${BRINDLE_SRC}/game/analytics/MetaAnalytics.cpp
  DEPS game_analytics)
brindle_fuzz(NAME fuzz_pickups_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PickupsStateFuzz.cpp ${BRINDLE_SRC}/game/levels/Collectables.cpp
  DEPS game_levels)
brindle_fuzz(NAME fuzz_stored_texts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoredTextsFuzz.cpp ${BRINDLE_SRC}/game/shell/storage/LocalStorage.cpp
    ${BRINDLE_SRC}/game/shell/clocks/DateTime.cpp ${BRINDLE_SRC}/game/shell/types/Version.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_daily_core_runs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DailyCoreRunsFuzz.cpp ${BRINDLE_SRC}/game/shell/counters/DailyCoreRunsService.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_rich_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichTextFuzz.cpp ${BRINDLE_SRC}/engine/ui/RichText.cpp
  DEPS engine_ui)
brindle_fuzz(NAME fuzz_level_recipe
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelRecipeFuzz.cpp
  DEPS nlohmann_json::nlohmann_json)
if(TARGET fuzz_level_recipe)
  target_include_directories(fuzz_level_recipe PRIVATE ${BRINDLE_SRC})
endif()

# Parsers of stored and remote data. The parser sources are compiled into each target so that
# libFuzzer sees their coverage; the rest comes from the libraries.
brindle_fuzz(NAME fuzz_binary_record
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BinaryRecordFuzz.cpp ${PROJECT_SOURCE_DIR}/engine/storage/BinaryReader.cpp
  DEPS engine_storage)
brindle_fuzz(NAME fuzz_timers_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TimersFileFuzz.cpp ${PROJECT_SOURCE_DIR}/game/shell/timers/TimersFile.cpp
    ${PROJECT_SOURCE_DIR}/engine/storage/BinaryReader.cpp ${PROJECT_SOURCE_DIR}/engine/storage/Crc32.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_server_time_body
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerTimeBodyFuzz.cpp ${PROJECT_SOURCE_DIR}/game/shell/clocks/DefaultServerTimeFetcher.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_stored_date
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoredDateFuzz.cpp ${PROJECT_SOURCE_DIR}/game/shell/clocks/CultureDateTime.cpp
    ${PROJECT_SOURCE_DIR}/game/shell/clocks/DateTime.cpp
  DEPS game_shell)
# Each input opens a database twice: fewer runs.
brindle_fuzz(NAME fuzz_journal_owner
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/JournalOwnerFuzz.cpp ${PROJECT_SOURCE_DIR}/engine/storage/KeyValueStore.cpp
  DEPS engine_storage
  RUNS 2000)

# The developer panel's reader of downloaded files and of the remote file map.
brindle_fuzz(NAME fuzz_devtools_remote_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DevToolsRemoteFileFuzz.cpp ${PROJECT_SOURCE_DIR}/game/devtools/RemoteFileReader.cpp
  DEPS engine_core nlohmann_json::nlohmann_json)

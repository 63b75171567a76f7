# The developer panel's reader of downloaded files and of the remote file map.
brindle_fuzz(NAME fuzz_devtools_remote_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DevToolsRemoteFileFuzz.cpp ${PROJECT_SOURCE_DIR}/game/devtools/RemoteFileReader.cpp
  DEPS nlohmann_json::nlohmann_json)
target_include_directories(fuzz_devtools_remote_file PRIVATE ${PROJECT_SOURCE_DIR})

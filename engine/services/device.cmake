list(APPEND ENGINE_SERVICES_SOURCES DeviceInfo.cpp)
list(APPEND ENGINE_SERVICES_PRIVATE_DEPS SDL2::SDL2)

# The build identifier is the commit at configure time; empty outside a git checkout.
find_package(Git QUIET)
set(BRINDLE_BUILD_ID "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE BRINDLE_BUILD_ID
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set_source_files_properties(DeviceInfo.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRINDLE_VERSION=\"${PROJECT_VERSION}\";BRINDLE_BUILD_ID=\"${BRINDLE_BUILD_ID}\"")

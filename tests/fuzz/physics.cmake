# The physics world's stored internal-edge data in the cache folder.
brindle_fuzz(NAME fuzz_edge_info
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EdgeInfoFuzz.cpp
  DEPS engine_physics PkgConfig::BULLET)

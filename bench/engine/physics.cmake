brindle_bench(NAME bench_engine_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhysicsBench.cpp DEPS engine_physics engine_terrain)
# Bullet's allocator hooks, so its own allocations are counted beside ours.
target_link_libraries(bench_engine_physics PRIVATE PkgConfig::BULLET)
# The counting operator new/delete pair malloc with free on purpose; GCC's check cannot see that.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(bench_engine_physics PRIVATE -Wno-mismatched-new-delete)
endif()

brindle_bench(NAME bench_engine_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhysicsBench.cpp DEPS engine_physics engine_terrain)

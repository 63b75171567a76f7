brindle_bench(NAME bench_engine_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp DEPS engine_render)

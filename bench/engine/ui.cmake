brindle_bench(NAME bench_engine_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp DEPS engine_ui)

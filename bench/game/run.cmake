brindle_bench(NAME bench_game_run SOURCES ${CMAKE_CURRENT_LIST_DIR}/RunBench.cpp DEPS game_run_fakes)
# The headless run harness is shared with the run's tests.
target_include_directories(bench_game_run PRIVATE ${PROJECT_SOURCE_DIR})

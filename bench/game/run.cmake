brindle_bench(NAME bench_game_run SOURCES ${CMAKE_CURRENT_LIST_DIR}/RunBench.cpp DEPS game_run_fakes)
# The headless run harness is shared with the run's tests.
target_include_directories(bench_game_run PRIVATE ${PROJECT_SOURCE_DIR})
# The counting operator new/delete pair malloc with free on purpose; GCC's check cannot see that.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(bench_game_run PRIVATE -Wno-mismatched-new-delete)
endif()

brindle_bench(NAME game_events_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventBusBench.cpp
  DEPS game_shell)

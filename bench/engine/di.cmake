brindle_bench(NAME engine_di_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiBench.cpp
  DEPS engine_di)

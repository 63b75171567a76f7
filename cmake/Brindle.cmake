# Shared build rules: warnings, ccache, and helpers that keep every target's CMake short.

find_program(BRINDLE_CCACHE ccache)
if(BRINDLE_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${BRINDLE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${BRINDLE_CCACHE})
endif()

add_library(brindle_warnings INTERFACE)
target_compile_options(brindle_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wimplicit-fallthrough)
# GCC 12's optimiser reports overlaps, overflows and unset temporaries inside libstdc++'s string
# and algorithm code and glm's constructors that cannot happen; optimised GCC builds leave these out.
target_compile_options(brindle_warnings INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict;-Wno-stringop-overflow;-Wno-maybe-uninitialized>)
if(BRINDLE_WERROR)
  target_compile_options(brindle_warnings INTERFACE -Werror)
endif()

# brindle_library(NAME <target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Headers are included by path from the repository root ("engine/core/GameObject.h").
function(brindle_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE brindle_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# brindle_test(NAME <target> SOURCES ... DEPS ... [LABELS ...])
function(brindle_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} brindle_testmain GTest::gtest GTest::gmock brindle_warnings)
  include(GoogleTest)
  set(props ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# brindle_bench(NAME <target> SOURCES ... DEPS ...)
function(brindle_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark brindle_warnings)
endfunction()

# brindle_fuzz(NAME <target> SOURCES ... DEPS ... [RUNS n]): built only with BRINDLE_BUILD_FUZZ and
# clang; the test runs n inputs (20000 unless a target whose inputs open files asks for fewer).
function(brindle_fuzz)
  cmake_parse_arguments(ARG "" "NAME;RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  if(NOT BRINDLE_BUILD_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} -runs=${ARG_RUNS} -max_len=4096)
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS fuzz)
endfunction()

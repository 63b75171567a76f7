# Writes the commit the build is made from into OUT ("build_sha.txt" beside the generated content),
# touching the file only when the commit changed. Run at every build, not only at configure time.
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE sha OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT sha)
  set(sha "unknown")
endif()
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  string(STRIP "${old}" old)
endif()
if(NOT old STREQUAL sha)
  file(WRITE ${OUT} "${sha}\n")
endif()

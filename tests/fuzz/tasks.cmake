# The tasks' readers of outside data: the expression language, the two saved records and the
# daily and weekly task documents.
set(BRINDLE_TASKS_SRC ${PROJECT_SOURCE_DIR}/game/tasks)
brindle_fuzz(NAME fuzz_task_expression
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TaskExpressionFuzz.cpp ${BRINDLE_TASKS_SRC}/TaskExpression.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_task_records
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TaskRecordsFuzz.cpp ${BRINDLE_TASKS_SRC}/TaskRecords.cpp ${BRINDLE_TASKS_SRC}/TaskModel.cpp
  DEPS game_shell)
brindle_fuzz(NAME fuzz_task_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TaskDataFuzz.cpp ${BRINDLE_TASKS_SRC}/TaskData.cpp
  DEPS game_economy)

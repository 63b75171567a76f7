# The local store's stored receipts.
brindle_fuzz(NAME fuzz_store_receipts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreReceiptsFuzz.cpp ${PROJECT_SOURCE_DIR}/engine/services/LocalTestStore.cpp
    ${PROJECT_SOURCE_DIR}/engine/services/StoreService.cpp
  DEPS engine_core)

# The local store's stored receipts.
brindle_fuzz(NAME fuzz_store_receipts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreReceiptsFuzz.cpp ${PROJECT_SOURCE_DIR}/engine/services/LocalTestStore.cpp
    ${PROJECT_SOURCE_DIR}/engine/services/StoreService.cpp
  DEPS engine_core)
# The conversion offers' records: the double booster's remote record and the stored repurchase offer.
brindle_fuzz(NAME fuzz_offer_records
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OfferRecordsFuzz.cpp ${PROJECT_SOURCE_DIR}/game/store/offers/OfferRecords.cpp
  DEPS game_shell nlohmann_json::nlohmann_json)

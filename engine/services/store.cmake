list(APPEND ENGINE_SERVICES_SOURCES StoreService.cpp LocalTestStore.cpp)

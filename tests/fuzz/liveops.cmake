# The schedules' cell parsers and the scheduled offers' stored record.
brindle_fuzz(NAME fuzz_schedules
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScheduleFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/schedules/Schedules.cpp
    ${PROJECT_SOURCE_DIR}/game/liveops/offers/ScheduledOffer.cpp
  DEPS game_liveops)
# The daily login reward's stored record.
brindle_fuzz(NAME fuzz_daily_login_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DailyLoginStateFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/daily/DailyLoginReward.cpp
  DEPS game_liveops)
# The event pass's and the festival gate's stored records.
brindle_fuzz(NAME fuzz_festival_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FestivalStateFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/festival/EventPass.cpp
    ${PROJECT_SOURCE_DIR}/game/liveops/festival/FarmFestV2.cpp ${PROJECT_SOURCE_DIR}/game/liveops/festival/EventPassController.cpp
  DEPS game_liveops_festival)

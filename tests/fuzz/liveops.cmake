# The schedules' cell parsers and the scheduled offers' stored record.
brindle_fuzz(NAME fuzz_schedules
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScheduleFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/schedules/Schedules.cpp
    ${PROJECT_SOURCE_DIR}/game/liveops/offers/ScheduledOffer.cpp
  DEPS game_liveops)
# The daily login reward's stored record.
brindle_fuzz(NAME fuzz_daily_login_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DailyLoginStateFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/daily/DailyLoginReward.cpp
  DEPS game_liveops)
# The chain offer's, the piggy bank's and Black Friday's stored records, and Black Friday's remote one.
brindle_fuzz(NAME fuzz_timed_offer_records
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TimedOfferRecordsFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/chain/ChainOffer.cpp
    ${PROJECT_SOURCE_DIR}/game/liveops/piggy/PiggyBank.cpp ${PROJECT_SOURCE_DIR}/game/liveops/blackfriday/BlackFriday.cpp
  DEPS game_liveops)
# The winter gift calendar's stored record and data set.
brindle_fuzz(NAME fuzz_winter_gift_trail
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WinterGiftTrailFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/winter/WinterGiftTrail.cpp
  DEPS game_liveops)
# The welcome-back gift's stored record and data set.
brindle_fuzz(NAME fuzz_welcome_back_gift
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WelcomeBackGiftFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/welcomeback/WelcomeBackGift.cpp
  DEPS game_liveops)
# The event pass's and the festival gate's stored records.
brindle_fuzz(NAME fuzz_festival_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FestivalStateFuzz.cpp ${PROJECT_SOURCE_DIR}/game/liveops/festival/EventPass.cpp
    ${PROJECT_SOURCE_DIR}/game/liveops/festival/FarmFestV2.cpp ${PROJECT_SOURCE_DIR}/game/liveops/festival/EventPassController.cpp
  DEPS game_liveops_festival)

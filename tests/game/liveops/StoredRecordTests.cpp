// Records as earlier builds of the game stored them: each reads back in full and is written back
// byte for byte, so an update neither loses a player's progress nor rewrites it.
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/daily/DailyLoginReward.h"
#include "game/liveops/welcomeback/WelcomeBackGift.h"
#include "game/liveops/winter/WinterGiftTrail.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace Frostmere::Runtime::Features;

// Parses the text and writes it out again through the static Parse and ToJson of one storage
// class. A text that Parse refuses gives nullopt, which equals no record text, so a refusal fails
// the test as well.
template <typename Storage>
std::optional<std::string> Rewritten(const std::string& text) {
    const auto state = Storage::Parse(text);
    return state ? std::optional(Storage::ToJson(*state)) : std::nullopt;
}

TEST(StoredRecords, OldRecordsReadInFullAndAreWrittenBackByteForByte) {
    // Each feature has two rows, a fuller record and a sparser or older one. They carry the
    // details most easily changed on the way: an empty array stays [], a null array stays null,
    // and empty dates stay empty strings. The second winter record has no ZoneOffsetMinutes, and
    // none may be added when it is written.
    const struct {
        const char* text;
        std::function<std::optional<std::string>(const std::string&)> rewrite;
    } records[] = {
        {R"({"WindowStartTicks":639000000000000000,"PopupShown":true,"TotalPurchases":2,"PurchaseCounts":[1,0,1]})",
         Rewritten<BlackFriday::BlackFridayLocalStorage>},
        {R"({"WindowStartTicks":0,"PopupShown":false,"TotalPurchases":0,"PurchaseCounts":[]})",
         Rewritten<BlackFriday::BlackFridayLocalStorage>},
        {R"({"CurrentDayIndex":3,"LastClaimTimestamp":"2026-03-02T10:00:00Z","FirstSessionTimestamp":"2026-03-01T10:00:00Z",)"
         R"("LastPopupShownDate":"2026-03-02","MilestoneProgress":5,"MilestonesCollected":[true,false]})",
         Rewritten<DailyLoginReward::DailyLoginRewardLocalStorage>},
        {R"({"CurrentDayIndex":0,"LastClaimTimestamp":"","FirstSessionTimestamp":"","LastPopupShownDate":"","MilestoneProgress":0,)"
         R"("MilestonesCollected":null})",
         Rewritten<DailyLoginReward::DailyLoginRewardLocalStorage>},
        {R"({"IsCycleActive":true,"CurrentDayIndex":2,"CycleStartDate":"2026-12-10T09:00:00Z","LastClaimDate":"2026-12-11T09:00:00Z",)"
         R"("LastCompletedDate":"","ClaimedDays":[true,true,false,false,false,false,false]})",
         Rewritten<WelcomeBackGift::WelcomeBackGiftLocalStorage>},
        {R"({"IsCycleActive":false,"CurrentDayIndex":0,"CycleStartDate":"","LastClaimDate":"","LastCompletedDate":"2026-11-02T08:30:00Z",)"
         R"("ClaimedDays":null})",
         Rewritten<WelcomeBackGift::WelcomeBackGiftLocalStorage>},
        {R"({"StartDate":"2026-12-01","Days":[3,1,2,0],"LastDayIndex":4,"LastAutoOpenedDay":3,"IntroSeen":true,"Day25Claimed":false,)"
         R"("CloseReason":0,"ZoneOffsetMinutes":-300})",
         Rewritten<WinterGiftTrail::WinterGiftTrailLocalStorage>},
        {R"({"StartDate":"2025-12-01","Days":[3,3,3],"LastDayIndex":26,"LastAutoOpenedDay":25,"IntroSeen":true,"Day25Claimed":true,)"
         R"("CloseReason":2})",
         Rewritten<WinterGiftTrail::WinterGiftTrailLocalStorage>},
    };
    // Comparing the text itself makes field order, spacing and number format count as well as the
    // values: a TotalPurchases of 2 must not come back as 2.0. A mismatch does not stop the loop,
    // so one run reports each record that differs.
    for (const auto& record : records) EXPECT_EQ(record.rewrite(record.text), record.text);
}

} // namespace

#pragma once
// Identifier formats that other features use as transaction reasons and button ids.
#include <fmt/format.h>

#include <string>

namespace Frostmere::Analytics::AnalyticsConstants {

namespace WeeklyTasks {
inline std::string MilestoneTierButtonId(int tierIndex) { return fmt::format("milestone_tier_{0}", tierIndex); }
} // namespace WeeklyTasks

namespace WelcomeBackGift {
inline std::string ClaimDayReason(int dayIndex) { return fmt::format("welcome_back_gift_day_{0}", dayIndex + 1); }
} // namespace WelcomeBackGift

namespace FarmFest {
inline std::string MilestoneReason(int tierIndex, bool premium) {
    return fmt::format("farmfest_milestone_{0}_{1}", tierIndex + 1, premium ? "premium" : "free");
}
inline std::string ClaimMilestoneButtonId(int tierIndex) { return fmt::format("claim_milestone_{0}", tierIndex + 1); }
} // namespace FarmFest

} // namespace Frostmere::Analytics::AnalyticsConstants

#pragma once
// Reads a date-time written in a culture's general form ("3/10/2024 8:00:00 PM" in en-US,
// "10.03.2024 20:00:00" in de-DE, "2024/03/10 20:00:00" in ja-JP), as older versions stored it.
#include "game/shell/clocks/DateTime.h"

#include <optional>
#include <string_view>

namespace Frostmere {

enum class CultureDateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The order of the short date's fields in a culture ("en-US"); the invariant culture (empty) is
// month first.
CultureDateOrder DateOrderOf(std::string_view culture);

// An unspecified date-time, or nullopt when the text is not a date in that form.
std::optional<DateTime> ParseCultureDateTime(std::string_view text, std::string_view culture);

} // namespace Frostmere

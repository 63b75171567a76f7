/*
 * Turns date-time text in a culture's general form into a DateTime in two passes. Split reduces
 * the text to digit runs, the separator after each and a morning or afternoon mark, knowing
 * nothing of the culture. ParseCultureDateTime then assigns the runs to fields in the culture's
 * order and checks their number and widths. Values outside the calendar end as nullopt, either in
 * its own range check or in DateTime::TryFromParts.
 */
#include "game/shell/clocks/CultureDateTime.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace Frostmere {
namespace {

std::string_view Language(std::string_view culture) { return culture.substr(0, culture.find('-')); }

// Uses the last dash, so "zh-Hant-TW" gives "TW". A culture without a dash has an empty region.
std::string_view RegionOf(std::string_view culture) {
    const auto dash = culture.rfind('-');
    return dash == std::string_view::npos ? std::string_view{} : culture.substr(dash + 1);
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> list) {
    for (auto item : list)
        if (value == item) return true;
    return false;
}

// Digit runs of the text and where the designators stand; anything else separates.
struct Tokens {
    std::vector<std::pair<long long, int>> numbers; // value, digit count
    std::vector<char> after;                        // the separator after each number
    int half = 0;                                   // 0 none, 1 morning, 2 afternoon
    // Set by a character that is no digit, designator or accepted separator; the parser then
    // rejects the whole text.
    bool stray = false;
};

// Only the text is lowered, so the word must be given in lower case. The index must not exceed the
// text's size, because the subtraction is unsigned.
bool StartsWithAt(std::string_view text, std::size_t i, std::string_view word) {
    if (text.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[i + k])) != word[k]) return false;
    return true;
}

Tokens Split(std::string_view text) {
    Tokens t;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            long long value = 0;
            int count = 0;
            // Ten digits at most keep the value well inside long long. A longer run simply
            // continues as a further number.
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && count < 10) {
                value = value * 10 + (text[i] - '0');
                ++count;
                ++i;
            }
            t.numbers.emplace_back(value, count);
            // Pushed together with the number, so both vectors share an index; '\0' marks a number
            // that ends the text.
            t.after.push_back(i < text.size() ? text[i] : '\0');
            continue;
        }
        constexpr std::array<std::pair<std::string_view, int>, 10> halves{{{"a.m.", 1},
                                                                           {"p.m.", 2},
                                                                           {"am", 1},
                                                                           {"pm", 2},
                                                                           {"\xE4\xB8\x8A\xE5\x8D\x88", 1},  // 上午
                                                                           {"\xE4\xB8\x8B\xE5\x8D\x88", 2},  // 下午
                                                                           {"\xE5\x8D\x88\xE5\x89\x8D", 1},  // 午前
                                                                           {"\xE5\x8D\x88\xE5\xBE\x8C", 2},  // 午後
                                                                           {"\xEC\x98\xA4\xEC\xA0\x84", 1},  // 오전
                                                                           {"\xEC\x98\xA4\xED\x9B\x84", 2}}}; // 오후
        bool matched = false;
        // Designators are tried before separators and at any position, so "PM 8:00" and "8:00 PM"
        // give the same tokens.
        for (const auto& [word, half] : halves)
            if (StartsWithAt(text, i, word)) {
                t.half = half;
                i += word.size();
                matched = true;
                break;
            }
        if (matched) continue;
        if (!IsOneOf(std::string_view(&text[i], 1), {"/", ".", "-", " ", ":", ",", "T"})) t.stray = true;
        ++i;
    }
    return t;
}

} // namespace

CultureDateOrder DateOrderOf(std::string_view culture) {
    if (culture.empty()) return CultureDateOrder::MonthDayYear;
    const auto language = Language(culture);
    const auto region = RegionOf(culture);
    // Language and full culture names are tested before the region, and day first is what remains:
    // "es-US" is month first through its region, "en-GB" falls through to day first.
    if (IsOneOf(language, {"ja", "zh", "ko", "hu", "lt", "sv", "mn", "eu", "si"}) ||
        IsOneOf(culture, {"en-ZA", "en-CA", "fr-CA"}))
        return CultureDateOrder::YearMonthDay;
    if (IsOneOf(region, {"US", "PH", "FM", "MH", "PW", "UM", "AS", "GU", "MP", "PR", "VI"}) || culture == "en")
        return CultureDateOrder::MonthDayYear;
    return CultureDateOrder::DayMonthYear;
}

std::optional<DateTime> ParseCultureDateTime(std::string_view text, std::string_view culture) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    const Tokens t = Split(text);
    // Three numbers make a date; seven are a date, hour, minute, second and fraction.
    if (t.stray || t.numbers.size() < 3 || t.numbers.size() > 7) return std::nullopt;
    // The order is the culture's, unless the text itself leads with a four-digit year.
    CultureDateOrder order = DateOrderOf(culture);
    if (t.numbers[0].second == 4) order = CultureDateOrder::YearMonthDay;
    long long year, month, day;
    const auto& n = t.numbers;
    switch (order) {
    case CultureDateOrder::YearMonthDay: year = n[0].first, month = n[1].first, day = n[2].first; break;
    case CultureDateOrder::MonthDayYear: month = n[0].first, day = n[1].first, year = n[2].first; break;
    default: day = n[0].first, month = n[1].first, year = n[2].first; break;
    }
    // The year's width is judged at the place the order gave it: "24" becomes 2024, "2024" stays,
    // and other widths are refused.
    const int yearDigits = order == CultureDateOrder::YearMonthDay ? n[0].second : n[2].second;
    if (yearDigits == 2) year += 2000;
    else if (yearDigits != 4) return std::nullopt;
    long long hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (n.size() >= 4) {
        if (n.size() < 5) return std::nullopt; // an hour needs its minutes
        hour = n[3].first;
        minute = n[4].first;
        if (n.size() >= 6) second = n[5].first;
        if (n.size() == 7) {
            // Fractions of a second, to seven digits.
            if (n[5].second > 2 || t.after[5] != '.' || n[6].second > 7) return std::nullopt;
            fraction = n[6].first;
            // Pads to seven digits, that is to units of 100 ns: ".25" arrives as 25 with two
            // digits and becomes 2,500,000.
            for (int k = n[6].second; k < 7; ++k) fraction *= 10;
        }
    }
    if (t.half != 0) {
        // A designator needs a 12-hour value. On a date without a time the hour is still 0, so
        // that is rejected here as well.
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 8 PM is 20.
        hour = hour % 12 + (t.half == 2 ? 12 : 0);
    }
    // Upper bounds are checked before the casts, since a ten-digit run may not fit an int. Zero
    // months or days and short months are left to TryFromParts.
    if (month > 12 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return DateTime::TryFromParts(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                                  static_cast<int>(minute), static_cast<int>(second), fraction, DateTimeKind::Unspecified);
}

} // namespace Frostmere

/*
 * Collects currency transactions into one batch and turns it into event parameters or into a
 * stored JSON text that can be read back. The batch is five parallel lists in which one index
 * describes one transaction, so they must grow together. AddTransaction shortens the reason and
 * either appends an entry or folds the amount into an earlier pickup entry. The lists are borrowed
 * from a shared pool at construction and go back in Dispose, after which the batch accepts nothing
 * more. ToJson and FromJson form the storage round trip, while the mapping class writes each list
 * as a JSON object with numbered keys.
 */
#include "game/analytics/VirtualCurrencyTransactionAnalyticsData.h"

#include "engine/core/Log.h"
#include "engine/services/AnalyticsParams.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

namespace Frostmere::Analytics {
namespace {

// Keeps emptied vectors for reuse, with one free list per element type, so names, amounts and
// reasons draw on the same string pool. Take passes ownership to the caller as a raw pointer, and
// Give takes it back. There is no locking, so the users of one element type must not run at the
// same time.
template <typename T>
class ListPool {
public:
    static std::vector<T>* Take() {
        auto& free = Free();
        if (free.empty()) return new std::vector<T>();
        std::vector<T>* list = free.back().release();
        free.pop_back();
        return list;
    }
    static void Give(std::vector<T>*& list) {
        if (!list) return;
        // Emptied before it is pooled, because Take hands lists out as they are. Clearing keeps
        // the capacity, which is what makes the reuse worthwhile.
        list->clear();
        Free().emplace_back(list);
        // Clearing the caller's pointer makes a repeated Give harmless; otherwise the same vector
        // would enter the pool twice and be deleted twice.
        list = nullptr;
    }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Free() {
        static std::vector<std::unique_ptr<std::vector<T>>> free;
        return free;
    }
};

struct ReasonEntry {
    std::string_view full;
    std::string_view shortened;
};
constexpr ReasonEntry CompressedReasons[] = {
    {"coins_pickup", "coinp"},   {"gems_pickup", "gemp"}, {"diamonds_pickup", "diap"},
    {"slingshot_launch", "sll"}, {"game_over", "go"},     {"game_over_rewarded_video", "gorv"},
};

// Tests the shortened form, so CompressReason has to run first. "giftp" has no entry in the table
// above and matches only when the caller passes it in that form. "diap" is not listed, so each
// diamond pickup keeps its own entry.
bool IsMergedReason(std::string_view reason) { return reason == "coinp" || reason == "gemp" || reason == "giftp"; }

bool ParseInt(std::string_view text, std::int64_t& out) {
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed, so "12a" fails. A number too large for 64 bits fails too,
    // while a leading minus is accepted.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "3_12" gives count 3 and sum 12; "5" gives count 1 and sum 5.
bool SplitAmount(std::string_view stored, std::int64_t& count, std::int64_t& sum) {
    const auto underscore = stored.find('_');
    if (underscore == std::string_view::npos) {
        count = 1;
        return ParseInt(stored, sum);
    }
    const std::string_view first = stored.substr(0, underscore);
    const std::string_view second = stored.substr(underscore + 1);
    // A second underscore is refused: "3_12_4" does not split.
    if (second.find('_') != std::string_view::npos) return false;
    return ParseInt(first, count) && ParseInt(second, sum);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII can be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Finds a member without regard to case, so "buttonid" is read as "ButtonID"; of several matches
// the first in iteration order wins. The caller must pass a JSON object, and the returned pointer
// is valid only while that object lives.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view name) {
    const std::string wanted = Lower(name);
    for (auto it = object.begin(); it != object.end(); ++it)
        if (Lower(it.key()) == wanted) return &it.value();
    return nullptr;
}

std::string TextOrEmpty(const nlohmann::json* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Writes a list as a JSON object with keys counted from 1: two balances 50 and 70 become
// {"1":50,"2":70}, and an empty list becomes {}. The write callback must return finished JSON,
// with quotes and escapes in place, as its result is inserted unchanged.
template <typename T, typename F>
std::string Indexed(const std::vector<T>& list, F write) {
    std::string out = "{";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        out += '"';
        out += std::to_string(i + 1);
        out += "\":";
        out += write(list[i]);
    }
    out += '}';
    return out;
}

} // namespace

VirtualCurrencyTransactionAnalyticsData::VirtualCurrencyTransactionAnalyticsData(std::string buttonID, std::string buttonName,
                                                                                 std::string location)
    : ButtonID(std::move(buttonID)), ButtonName(std::move(buttonName)), Location(std::move(location)),
      _currencyNames(ListPool<std::string>::Take()), _transactionTypes(ListPool<TransactionType>::Take()),
      _transactionAmounts(ListPool<std::string>::Take()), _currencyBalances(ListPool<std::int32_t>::Take()),
      _transactionReasons(ListPool<std::string>::Take()) {}

// Takes over the five lists and leaves null pointers behind, so the source's destructor returns
// nothing to the pool. Without that, both objects would give back the same vectors. The three
// texts are copied and stay readable in the source.
VirtualCurrencyTransactionAnalyticsData::VirtualCurrencyTransactionAnalyticsData(
    VirtualCurrencyTransactionAnalyticsData&& other) noexcept
    : ButtonID(other.ButtonID), ButtonName(other.ButtonName), Location(other.Location),
      _currencyNames(std::exchange(other._currencyNames, nullptr)),
      _transactionTypes(std::exchange(other._transactionTypes, nullptr)),
      _transactionAmounts(std::exchange(other._transactionAmounts, nullptr)),
      _currencyBalances(std::exchange(other._currencyBalances, nullptr)),
      _transactionReasons(std::exchange(other._transactionReasons, nullptr)) {}

VirtualCurrencyTransactionAnalyticsData::~VirtualCurrencyTransactionAnalyticsData() { Dispose(); }

void VirtualCurrencyTransactionAnalyticsData::Dispose() {
    ListPool<std::string>::Give(_currencyNames);
    ListPool<TransactionType>::Give(_transactionTypes);
    ListPool<std::string>::Give(_transactionAmounts);
    ListPool<std::int32_t>::Give(_currencyBalances);
    ListPool<std::string>::Give(_transactionReasons);
}

std::string_view VirtualCurrencyTransactionAnalyticsData::CompressReason(std::string_view reason) {
    for (const ReasonEntry& e : CompressedReasons)
        if (e.full == reason) return e.shortened;
    return reason;
}

// The one place where the lists grow, which keeps them equal in length. It does not check for
// null, so the lists must not have been disposed.
void VirtualCurrencyTransactionAnalyticsData::AppendEntry(std::string name, TransactionType type, std::string amount,
                                                          std::int32_t balance, std::string reason) {
    _currencyNames->push_back(std::move(name));
    _transactionTypes->push_back(type);
    _transactionAmounts->push_back(std::move(amount));
    _currencyBalances->push_back(balance);
    _transactionReasons->push_back(std::move(reason));
}

void VirtualCurrencyTransactionAnalyticsData::AddTransaction(TransactionType type, std::int32_t amount, Currency* currency,
                                                             std::string_view reason) {
    // Checking one list is enough to detect a disposed batch, since all five are taken and given
    // back together.
    if (!currency || !_currencyNames) return;
    const std::string shortened(CompressReason(reason));
    if (IsMergedReason(shortened)) {
        // Only the reason is compared, so a merged entry keeps the currency name and type of its
        // first transaction. Coin pickups of 5, 7 and 3 are stored as "5", then "2_12", then
        // "3_15": the number of pickups and their sum.
        const auto it = std::find(_transactionReasons->begin(), _transactionReasons->end(), shortened);
        if (it != _transactionReasons->end()) {
            const std::size_t i = static_cast<std::size_t>(it - _transactionReasons->begin());
            (*_currencyBalances)[i] = currency->Value();
            std::int64_t count = 0, sum = 0;
            if (SplitAmount((*_transactionAmounts)[i], count, sum)) {
                (*_transactionAmounts)[i] = fmt::format("{0}_{1}", count + 1, sum + amount);
            } else {
                // Can happen after FromJson, which checks that an amount is a string but not that
                // it splits. The unreadable text is then replaced by the newest amount alone.
                Engine::Log::Error("[VirtualCurrencyTransactionAnalyticsData] Cannot split the stored amount \"{}\"",
                                   (*_transactionAmounts)[i]);
                (*_transactionAmounts)[i] = fmt::format("{}", amount);
            }
            return;
        }
    }
    AppendEntry(currency->Name(), type, fmt::format("{}", amount), currency->Value(), shortened);
}

std::string VirtualCurrencyTransactionAnalyticsData::ToJson() const {
    nlohmann::json types = nlohmann::json::array();
    // Types are stored as numbers, the form FromJson expects, whereas the event parameters carry
    // their names.
    for (TransactionType t : TransactionTypes()) types.push_back(static_cast<std::int32_t>(t));
    nlohmann::json j = {{"CurrencyNames", CurrencyNames()},
                        {"TransactionTypes", types},
                        {"TransactionAmounts", TransactionAmounts()},
                        {"CurrencyBalances", CurrencyBalances()},
                        {"TransactionReasons", TransactionReasons()},
                        {"ButtonID", ButtonID},
                        {"ButtonName", ButtonName},
                        {"Location", Location}};
    // Written on one line. The replace handler puts a replacement character where a text holds
    // invalid UTF-8; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Rebuilds a batch from its stored text, or returns none and, if error is given, the reason. It is
// all or nothing: one bad entry rejects the batch, and the lists filled so far return to the pool
// when data is destroyed. On success error is left untouched.
std::optional<VirtualCurrencyTransactionAnalyticsData> VirtualCurrencyTransactionAnalyticsData::FromJson(std::string_view text,
                                                                                                         std::string* error) {
    const auto fail = [error](std::string why) -> std::optional<VirtualCurrencyTransactionAnalyticsData> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // With exceptions switched off, malformed text yields a discarded value, which the next check
    // catches.
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("the stored batch is not a JSON object");
    const auto array = [&](std::string_view name) -> const nlohmann::json* {
        const nlohmann::json* value = Member(j, name);
        return value && value->is_array() ? value : nullptr;
    };
    const nlohmann::json* names = array("CurrencyNames");
    const nlohmann::json* types = array("TransactionTypes");
    const nlohmann::json* amounts = array("TransactionAmounts");
    const nlohmann::json* balances = array("CurrencyBalances");
    const nlohmann::json* reasons = array("TransactionReasons");
    if (!names || !types || !amounts || !balances || !reasons) return fail("a list of the stored batch is missing");
    const std::size_t n = names->size();
    // Equal lengths are required because the loop below uses one index for all five lists.
    if (types->size() != n || amounts->size() != n || balances->size() != n || reasons->size() != n)
        return fail("the lists of the stored batch differ in length");
    // The texts are optional, unlike the lists: a missing or non-string member becomes an empty
    // string.
    VirtualCurrencyTransactionAnalyticsData data(TextOrEmpty(Member(j, "ButtonID")), TextOrEmpty(Member(j, "ButtonName")),
                                                 TextOrEmpty(Member(j, "Location")));
    for (std::size_t i = 0; i < n; ++i) {
        const auto& name = (*names)[i];
        const auto& type = (*types)[i];
        const auto& amount = (*amounts)[i];
        const auto& balance = (*balances)[i];
        const auto& reason = (*reasons)[i];
        // Kinds are checked before any get call, because get throws on a mismatch.
        if (!name.is_string() || !type.is_number_integer() || !amount.is_string() || !balance.is_number_integer() ||
            !reason.is_string())
            return fail("an entry of the stored batch has the wrong kind of value");
        const auto typeValue = type.get<std::int64_t>();
        if (typeValue < 0 || typeValue > 2) return fail("an entry of the stored batch has an unknown transaction type");
        const auto balanceValue = balance.get<std::int64_t>();
        // Read as 64 bits first, so that a number too large for the 32-bit field is refused here
        // and not cut down by the cast.
        if (balanceValue < INT32_MIN || balanceValue > INT32_MAX) return fail("a stored balance is out of range");
        // Appended directly, since the stored reasons are already shortened and AddTransaction
        // would merge entries and need a live currency.
        data.AppendEntry(name.get<std::string>(), static_cast<TransactionType>(typeValue), amount.get<std::string>(),
                         static_cast<std::int32_t>(balanceValue), reason.get<std::string>());
    }
    return data;
}

std::string VirtualCurrencyTransactionAnalyticsDataMapping::QuoteJson(std::string_view text) {
    std::string out = "\"";
    const auto unit = [&out](std::uint32_t u) { out += fmt::format("\\u{:04x}", u); };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 32 || c > 126) unit(c);
                else out += static_cast<char>(c);
            }
            continue;
        }
        // Characters beyond ASCII are written as their UTF-16 units; a broken sequence as U+FFFD.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        std::uint32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
        // The length is checked against the end of the text before the loop reads on, so a
        // sequence cut off at the end counts as broken.
        bool good = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0u) != 0x80u) good = false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!good || code > 0x10FFFF) {
            unit(0xFFFD);
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    out += '"';
    return out;
}

// Amounts go through here as well, so they appear as quoted text; a merged amount such as "2_12"
// would not be a JSON number.
std::string VirtualCurrencyTransactionAnalyticsDataMapping::ToIndexedJson(const std::vector<std::string>& list) {
    return Indexed(list, [](const std::string& s) { return QuoteJson(s); });
}

std::string VirtualCurrencyTransactionAnalyticsDataMapping::ToIndexedJson(const std::vector<std::int32_t>& list) {
    return Indexed(list, [](std::int32_t v) { return std::to_string(v); });
}

std::string VirtualCurrencyTransactionAnalyticsDataMapping::ToIndexedJson(const std::vector<TransactionType>& list) {
    return Indexed(list, [](TransactionType t) { return QuoteJson(ToString(t)); });
}

// Each list becomes one text parameter, and the same numbered key in all of them refers to the
// same transaction. The batch itself is not changed or disposed.
AnalyticsParams VirtualCurrencyTransactionAnalyticsDataMapping::ToCompleteAnalyticsParams(
    const VirtualCurrencyTransactionAnalyticsData& data) {
    AnalyticsParams map;
    map.Add("buttonID", data.ButtonID);
    map.Add("buttonName", data.ButtonName);
    map.Add("location", data.Location);
    map.Add("virtualTransactionType", ToIndexedJson(data.TransactionTypes()));
    map.Add("virtualCurrencyAmount", ToIndexedJson(data.TransactionAmounts()));
    map.Add("virtualCurrencyBalance", ToIndexedJson(data.CurrencyBalances()));
    map.Add("virtualCurrencyName", ToIndexedJson(data.CurrencyNames()));
    map.Add("virtualTrasnactionReason", ToIndexedJson(data.TransactionReasons()));
    return map;
}

} // namespace Frostmere::Analytics

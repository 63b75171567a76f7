#pragma once
// The parameters of one analytics event: text keys to small values, kept in insertion order so
// that every line we write reads the way the game built it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

using AnalyticsValue = std::variant<std::string, std::int32_t, std::int64_t, float, double, bool>;

class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsParams() = default;
    AnalyticsParams(std::initializer_list<Entry> entries);

    // Adding a key that is already there is a caller error: throws std::logic_error.
    AnalyticsParams& Add(std::string key, AnalyticsValue value);
    // Replaces the value in place, or appends the key when it is new.
    AnalyticsParams& Set(std::string key, AnalyticsValue value);
    bool Remove(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    const AnalyticsValue* Find(std::string_view key) const;

    std::size_t Size() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    bool operator==(const AnalyticsParams&) const = default;

    // Compact JSON, members in insertion order.
    std::string ToJson() const;
    // A value as the log prints it: texts bare, numbers in their shortest form, booleans as words.
    static std::string ToText(const AnalyticsValue& value);

private:
    std::vector<Entry> _entries;
};

} // namespace Engine

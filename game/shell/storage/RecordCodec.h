#pragma once
// One codec for the JSON records the features keep in the key-value store: a record type declares
// its fields once (name, type, bounds, default) and gets from that its writing, in declaration
// order, and its defensive reading. Leniently read, a stored value that is missing, of another
// type or out of its bounds reads as the field's default or its nearest bound; strictly read, a
// missing field keeps the record's default and a damaged one refuses the whole record (for
// records where a half-trusted value would pay twice). Text that is no JSON object is always
// refused. A codec past version 1 writes "Version", and a record from a newer version is refused
// rather than half read.
#include "game/shell/clocks/DateTime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {

template <typename T>
class RecordCodec {
public:
    using Json = nlohmann::json;
    using OrderedJson = nlohmann::ordered_json;
    static constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();
    static constexpr const char* VersionKey = "Version";

    enum class Reading { Lenient, Strict };
    explicit RecordCodec(int version = 1, Reading reading = Reading::Lenient)
        : _version(version), _strict(reading == Reading::Strict) {}

    // clang-format off
    // A whole number within [low, high]: beyond them it reads as the nearest bound; missing or not
    // a whole number it reads as `fallback` (low unless given).
    RecordCodec& Int(const char* name, std::int32_t T::*field, std::int32_t low = 0, std::int32_t high = IntMax,
                     std::optional<std::int32_t> fallback = std::nullopt) {
        const std::int32_t otherwise = fallback.value_or(low);
        return Field(name, [field](const T& r, OrderedJson& j, const char* n) { j[n] = r.*field; },
                     [field, low, high, otherwise](T& r, const Json* v, bool strict) -> const char* {
                         const auto value = Integer(v);
                         if (strict) {
                             if (!v) return nullptr;
                             if (!value || *value < low || *value > high) return "is not a whole number in its range";
                         }
                         r.*field = value ? static_cast<std::int32_t>(std::clamp<std::int64_t>(*value, low, high)) : otherwise;
                         return nullptr;
                     });
    }
    // An instant as calendar ticks; outside the calendar it reads as 0.
    RecordCodec& Ticks(const char* name, std::int64_t T::*field) {
        return Field(name, [field](const T& r, OrderedJson& j, const char* n) { j[n] = r.*field; },
                     [field](T& r, const Json* v, bool strict) -> const char* {
                         const auto value = Integer(v);
                         const bool valid = value && DateTime::IsValidTicks(*value);
                         if (strict && v && !valid) return "is outside the calendar";
                         if (strict && !v) return nullptr;
                         r.*field = valid ? *value : 0;
                         return nullptr;
                     });
    }
    RecordCodec& Flag(const char* name, bool T::*field) {
        return Field(name, [field](const T& r, OrderedJson& j, const char* n) { j[n] = r.*field; },
                     [field](T& r, const Json* v, bool strict) -> const char* {
                         if (strict && v && !v->is_boolean()) return "is not true or false";
                         if (strict && !v) return nullptr;
                         r.*field = v && v->is_boolean() && v->template get<bool>();
                         return nullptr;
                     });
    }
    // Text; one that `accept` refuses reads as empty.
    RecordCodec& Text(const char* name, std::string T::*field, bool (*accept)(std::string_view) = nullptr) {
        return Field(name, [field](const T& r, OrderedJson& j, const char* n) { j[n] = r.*field; },
                     [field, accept](T& r, const Json* v, bool strict) -> const char* {
                         const bool valid = v && v->is_string() && (!accept || accept(v->template get_ref<const std::string&>()));
                         if (strict && v && !valid) return "is not text of its form";
                         if (strict && !v) return nullptr;
                         r.*field = valid ? v->template get<std::string>() : std::string();
                         return nullptr;
                     });
    }
    // A number within [low, high], a fraction cut to its whole part: for records whose earlier
    // readers took any number. Missing or no number it reads as `fallback`.
    RecordCodec& Number(const char* name, std::int32_t T::*field, std::int32_t low, std::int32_t high, std::int32_t fallback) {
        return Field(name, [field](const T& r, OrderedJson& j, const char* n) { j[n] = r.*field; },
                     [field, low, high, fallback](T& r, const Json* v, bool strict) -> const char* {
                         if (strict && v && !v->is_number()) return "is not a number";
                         if (!v || !v->is_number()) {
                             if (!strict) r.*field = fallback;
                             return nullptr;
                         }
                         if (const auto whole = Integer(v)) {
                             r.*field = static_cast<std::int32_t>(std::clamp<std::int64_t>(*whole, low, high));
                         } else {
                             const double value = v->template get<double>();
                             r.*field = !(value >= low) ? low : value > high ? high : static_cast<std::int32_t>(value);
                         }
                         return nullptr;
                     });
    }
    // A whole number within [low, high] that may be absent: written only when present.
    RecordCodec& OptionalInt(const char* name, std::optional<std::int32_t> T::*field, std::int32_t low, std::int32_t high) {
        return Field(name,
                     [field](const T& r, OrderedJson& j, const char* n) {
                         if (r.*field) j[n] = *(r.*field);
                     },
                     [field, low, high](T& r, const Json* v, bool strict) -> const char* {
                         const auto value = Integer(v);
                         if (strict && v && !value) return "is not a whole number";
                         r.*field = value ? std::optional(static_cast<std::int32_t>(std::clamp<std::int64_t>(*value, low, high))) : std::nullopt;
                         return nullptr;
                     });
    }
    // A list of flags that may be absent (written as null): an item that is no flag reads as
    // false; at most maxItems.
    RecordCodec& Flags(const char* name, std::optional<std::vector<bool>> T::*field, std::size_t maxItems) {
        return Field(name,
                     [field](const T& r, OrderedJson& j, const char* n) {
                         if (r.*field) j[n] = *(r.*field);
                         else j[n] = nullptr;
                     },
                     [field, maxItems](T& r, const Json* v, bool) -> const char* {
                         r.*field = std::nullopt;
                         if (!v || !v->is_array()) return nullptr;
                         std::vector<bool> flags;
                         for (const auto& item : *v) {
                             if (flags.size() >= maxItems) break;
                             flags.push_back(item.is_boolean() && item.template get<bool>());
                         }
                         r.*field = std::move(flags);
                         return nullptr;
                     });
    }
    // A list of counts: each item within [low, high] (anything else reads as low), at most maxItems.
    // Strictly read, a field that is no list refuses the record, and a list with a damaged item or
    // too long reads as empty (its owner then starts the counts afresh).
    RecordCodec& Counts(const char* name, std::vector<std::int32_t> T::*field, std::int32_t low, std::int32_t high,
                        std::size_t maxItems) {
        return Field(name, [field](const T& r, OrderedJson& j, const char* n) { j[n] = r.*field; },
                     [field, low, high, maxItems](T& r, const Json* v, bool strict) -> const char* {
                         auto& list = r.*field;
                         list.clear();
                         if (strict && v && !v->is_null() && !v->is_array()) return "is not a list";
                         if (!v || !v->is_array()) return nullptr;
                         for (const auto& item : *v) {
                             const auto value = Integer(&item);
                             if (strict && (list.size() >= maxItems || !value || *value < low || *value > high)) {
                                 list.clear();
                                 break;
                             }
                             if (list.size() >= maxItems) break;
                             list.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(value.value_or(low), low, high)));
                         }
                         return nullptr;
                     });
    }
    // A list of indices below `limit`, each once, in stored order; anything else is left out.
    RecordCodec& Indices(const char* name, std::vector<std::int32_t> T::*field, std::int32_t limit, std::size_t maxItems) {
        return Field(name, [field](const T& r, OrderedJson& j, const char* n) { j[n] = r.*field; },
                     [field, limit, maxItems](T& r, const Json* v, bool) -> const char* {
                         auto& list = r.*field;
                         list.clear();
                         if (!v || !v->is_array()) return nullptr;
                         for (const auto& item : *v) {
                             if (list.size() >= maxItems) break;
                             if (!item.is_number_integer()) continue;
                             const auto value = Integer(&item);
                             if (!value || *value < 0 || *value >= limit) continue;
                             const auto index = static_cast<std::int32_t>(*value);
                             if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
                         }
                         return nullptr;
                     });
    }

    // A field of the record's own shape: `write` adds it to the object, `read` sets it from the
    // stored value (null when missing) and returns its problem when it refuses the record.
    using Writer = std::function<void(const T&, OrderedJson&, const char*)>;
    using Reader = std::function<const char*(T&, const Json*, bool strict)>;
    RecordCodec& Custom(const char* name, Writer write, Reader read) { return Field(name, std::move(write), std::move(read)); }
    // clang-format on
    // A whole number as stored, beyond the signed range its largest value; none when it is no
    // whole number.
    static std::optional<std::int64_t> Integer(const Json* v) {
        if (!v || !v->is_number_integer()) return std::nullopt;
        if (v->is_number_unsigned() &&
            v->template get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max();
        return v->template get<std::int64_t>();
    }

    std::string Write(const T& record) const {
        OrderedJson j;
        if (_version > 1) j[VersionKey] = _version;
        for (const auto& field : _fields) field.write(record, j, field.name);
        return j.dump();
    }
    // None when the text is no JSON object or comes from a newer version; `error` then says which.
    std::optional<T> Read(std::string_view text, std::string* error = nullptr) const {
        const auto j = Json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return Fail(error, "not a JSON object");
        if (const auto version = Integer(Find(j, VersionKey)); version && *version > _version)
            return Fail(error, "written by a newer version of the game");
        T record{};
        for (const auto& field : _fields)
            if (const char* problem = field.read(record, Find(j, field.name), _strict)) {
                if (error) *error = std::string(field.name) + " " + problem;
                return std::nullopt;
            }
        return record;
    }

private:
    struct FieldCodec {
        const char* name;
        Writer write;
        Reader read;
    };

    RecordCodec& Field(const char* name, Writer write, Reader read) {
        _fields.push_back({name, std::move(write), std::move(read)});
        return *this;
    }
    static const Json* Find(const Json& j, const char* name) {
        const auto it = j.find(name);
        return it == j.end() ? nullptr : &*it;
    }
    static std::optional<T> Fail(std::string* error, const char* why) {
        if (error) *error = why;
        return std::nullopt;
    }

    int _version;
    bool _strict;
    std::vector<FieldCodec> _fields;
};

} // namespace Frostmere

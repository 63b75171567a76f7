/*
 * Holds the parameters in a flat vector searched from the front, which keeps insertion order and
 * suits short lists. Add and Set both look for the key before appending, so a key occurs once and
 * Find and Remove may stop at the first match.
 */
#include "engine/services/AnalyticsParams.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Engine {

// Goes through Add, so a key given twice in the list throws.
AnalyticsParams::AnalyticsParams(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) Add(e.first, e.second);
}

AnalyticsParams& AnalyticsParams::Add(std::string key, AnalyticsValue value) {
    // Checked before anything changes: a throw leaves the entries as they were.
    if (Contains(key))
        throw std::logic_error("AnalyticsParams: the key \"" + key + "\" is already present; use Set to replace it");
    _entries.emplace_back(std::move(key), std::move(value));
    return *this;
}

AnalyticsParams& AnalyticsParams::Set(std::string key, AnalyticsValue value) {
    for (Entry& e : _entries)
        if (e.first == key) {
            // Keeps the entry's place; the new value may be of another type.
            e.second = std::move(value);
            return *this;
        }
    _entries.emplace_back(std::move(key), std::move(value));
    return *this;
}

bool AnalyticsParams::Remove(std::string_view key) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        if (it->first == key) {
            _entries.erase(it);
            return true;
        }
    return false;
}

// The pointer is good until the next Add, Set or Remove.
const AnalyticsValue* AnalyticsParams::Find(std::string_view key) const {
    for (const Entry& e : _entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

std::string AnalyticsParams::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : _entries) {
        const std::string& key = name; // lambdas cannot capture structured bindings on every compiler
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // A float goes through its shortest text so 0.1f is written as 0.1.
                if constexpr (std::is_same_v<V, float>) out[key] = std::stod(fmt::format("{}", v));
                else out[key] = v;
            },
            value);
    }
    // Invalid UTF-8 becomes the replacement character; the default handler would throw.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string AnalyticsParams::ToText(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // Bool has its own branch because fmt would write true, not True.
            if constexpr (std::is_same_v<V, std::string>) return v;
            else if constexpr (std::is_same_v<V, bool>) return v ? "True" : "False";
            else return fmt::format("{}", v);
        },
        value);
}

} // namespace Engine

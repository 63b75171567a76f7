#pragma once
// The record of a JSON data set whose feature has not registered its own record type yet: the
// document as it stands, members and all.
#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Database {

struct JsonDocument {
    static constexpr const char* TypeName = "JsonDocument";
    nlohmann::json Value = nlohmann::json::object();
};

inline void to_json(nlohmann::json& json, const JsonDocument& document) { json = document.Value; }
inline void from_json(const nlohmann::json& json, JsonDocument& document) {
    if (!json.is_object()) throw std::invalid_argument("the document is not a JSON object");
    document.Value = json;
}

} // namespace Frostmere::Runtime::Database

/*
 * Keeps collected ids in a list, which fixes the saved order, and in a lookup that detects
 * duplicates. The constructor and FromJson both fill them through Add, which keeps the two in
 * step. ToJson writes the ids as Base64, while FromJson also accepts GUID text, and a round trip
 * preserves the order.
 */
#include "game/run/collectables/LevelCollectablesState.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Features::Collectables {

namespace {

// Base64 of the 16 bytes, or GUID text; anything else is the empty GUID.
SerializableGuid ReadId(const nlohmann::json& element) {
    if (!element.is_string()) return {};
    const std::string& text = element.get_ref<const std::string&>();
    // The length check tells the two forms apart: 32 hex digits are valid Base64 too, but decode
    // to 24 bytes, so such text falls through to Parse.
    if (auto bytes = Base64Decode(text); bytes && bytes->size() == 16) {
        SerializableGuid::Bytes raw{};
        for (std::size_t i = 0; i < 16; ++i) raw[i] = static_cast<std::uint8_t>((*bytes)[i]);
        return SerializableGuid::FromBytes(raw);
    }
    if (auto guid = SerializableGuid::Parse(text)) return *guid;
    return {};
}

} // namespace

LevelCollectablesState::LevelCollectablesState(const std::vector<SerializableGuid>& ids) {
    for (const auto& id : ids) Add(id);
}

void LevelCollectablesState::Add(const SerializableGuid& id) {
    // The insert reports whether the id is new: adding A, B, A leaves the list as A, B.
    if (_lookup.insert(id).second) _collectedIds.push_back(id);
}

std::string LevelCollectablesState::ToJson() const {
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& id : _collectedIds) ids.push_back(id.ToBase64());
    nlohmann::json record = nlohmann::json::object();
    record["_collectedIds"] = std::move(ids);
    return record.dump();
}

std::optional<LevelCollectablesState> LevelCollectablesState::FromJson(std::string_view text) {
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    // Null, or an object without the list, is a valid record with nothing in it; a wrong type
    // gives nullopt, which Load reports as unreadable.
    if (json.is_null()) return LevelCollectablesState();
    if (!json.is_object()) return std::nullopt;
    const auto it = json.find("_collectedIds");
    if (it == json.end() || it->is_null()) return LevelCollectablesState();
    if (!it->is_array()) return std::nullopt;
    LevelCollectablesState state;
    // An element that does not read is added as the empty GUID, and several of them collapse into
    // one entry, so a bad id does not cost the others.
    for (const auto& element : *it) state.Add(ReadId(element));
    return state;
}

} // namespace Frostmere::Runtime::Features::Collectables

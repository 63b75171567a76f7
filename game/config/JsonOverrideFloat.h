#pragma once
// One number read by member name from a JSON data set's record. Records offer their numeric
// members through their JSON form: a member whose JSON value is a number (not a Boolean).
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Runtime::Utils::Database {

class JsonOverrideFloat {
public:
    // Maps a data set id to a record (in its JSON form); null when there is none.
    using LookUp = std::function<const nlohmann::json*(std::string_view datasetId)>;

    JsonOverrideFloat() = default;
    JsonOverrideFloat(bool enabled, std::string datasetId, std::string member)
        : _enabled(enabled), _datasetId(std::move(datasetId)), _member(std::move(member)) {}

    const std::string& DatasetId() const { return _datasetId; }
    const std::string& Member() const { return _member; }
    bool IsEnabled() const { return _enabled && !_datasetId.empty() && !_member.empty(); }

    bool TryGet(float& value) const;
    bool TryGet(const LookUp& lookUp, float& value) const;

    static bool TryRead(const nlohmann::json* data, std::string_view member, float& value);
    // The registry's built record of a JSON data set; null for a CSV data set, an unknown id or a
    // registry that is not initialised.
    static const nlohmann::json* LookUpInDatabase(std::string_view datasetId);
    // The member names TryRead accepts, for pickers.
    static std::vector<std::string> NumericMembers(const nlohmann::json& record);

private:
    bool _enabled = false;
    std::string _datasetId;
    std::string _member;
};

} // namespace Frostmere::Runtime::Utils::Database

#pragma once
// A data set whose content is one record of type T, shipped with the game and replaceable by a
// remote JSON document. T is default-constructible, names itself with a static `TypeName`, and
// reads/writes JSON through from_json/to_json where members missing from a document keep T's own
// initial values (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT does exactly that).
#include "engine/core/Log.h"
#include "game/config/DataJson.h"
#include "game/config/DataSetConfigJsonBase.h"
#include "game/config/DatabaseController.h"
#include "game/config/TextFile.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace Frostmere::Runtime::Database {

template <typename T>
class DataSetConfigJson : public DataSetConfigJsonBase {
public:
    DataSetConfigJson(std::string id, std::string remoteFileName, std::string remoteFeatureName, T serializedData)
        : DataSetConfigJsonBase(std::move(id), std::move(remoteFileName), std::move(remoteFeatureName)),
          _serializedData(std::move(serializedData)), _serializedJson(ToJson(_serializedData)) {}

    void OverrideFromRemoteFile(const std::string& path) override {
        std::string error;
        auto text = TextFile::Read(path, error);
        if (!text) {
            Engine::Log::Error("[DatabaseController] Cannot read the remote file of '{}': {}. Using the bundled data.", ID(),
                               error);
            _remoteJson.reset();
            return;
        }
        _remoteJson = std::move(*text);
    }

    void InitData(const Engine::IRemoteConfig* /*remoteConfig*/) override {
        if (auto remote = TryParseRemoteJson()) {
            _data = std::make_unique<DataJson<T>>(std::move(*remote));
        } else {
            _data = std::make_unique<DataJson<T>>(_serializedData);
        }
        _parsedJson = ToJson(_data->ParsedData());
        _remoteJson.reset();
    }

    const Data* GetData() const override { return _data.get(); }
    const nlohmann::json& SerializedDataBoxed() const override { return _serializedJson; }
    const nlohmann::json* ParsedDataBoxed() const override { return _data ? &_parsedJson : nullptr; }

    const T& SerializedData() const { return _serializedData; }

    // The record registered under this data set's id (which may be another data set's, a
    // developer variant), or the shipped record while there is none.
    const T& Get() const {
        if (const auto* data = DatabaseController::TryGetData<DataJson<T>>(ID())) return data->ParsedData();
        return _serializedData;
    }
    // The built record of the registered JSON data set `id` of record type T; null before the
    // registry is built or for any other id, so callers can fall back instead of crashing.
    static const T* Get(std::string_view id) {
        const auto* data = DatabaseController::TryGetData<DataJson<T>>(id);
        return data ? &data->ParsedData() : nullptr;
    }

    // Parses a document into a fresh T; nullopt when empty, JSON null or not readable as T (the
    // last with one error line naming the data set and the record type).
    static constexpr int MaximumDepth = 64;

    static std::optional<T> Parse(const std::string& id, std::string_view document) {
        if (document.empty()) return std::nullopt;
        try {
            // Records are shallow; a deeply nested document is refused before it can exhaust the stack.
            const nlohmann::json json = nlohmann::json::parse(
                document, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                    if (depth > MaximumDepth) throw std::length_error("the document is nested too deeply");
                    return true;
                });
            if (json.is_null()) return std::nullopt;
            T value = json.template get<T>();
            return value;
        } catch (const std::exception& e) {
            Engine::Log::Error("[DatabaseController] Failed to deserialize '{}' as {}: {}", id, T::TypeName, e.what());
            return std::nullopt;
        }
    }

private:
    std::optional<T> TryParseRemoteJson() const {
        if (!_remoteJson) return std::nullopt;
        return Parse(ID(), *_remoteJson);
    }

    static nlohmann::json ToJson(const T& record) {
        nlohmann::json json = record;
        return json;
    }

    T _serializedData;
    nlohmann::json _serializedJson;
    std::optional<std::string> _remoteJson;
    std::unique_ptr<DataJson<T>> _data;
    nlohmann::json _parsedJson;
};

} // namespace Frostmere::Runtime::Database

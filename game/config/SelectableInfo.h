#pragma once
// A value chosen by a key text held in a CSV cell. The first answer read with a complete path is
// kept for the object's life, even one read before the registry was built.
#include "game/config/DatabaseController.h"
#include "game/config/DatabasePath.h"

#include <string>
#include <vector>

namespace Frostmere::Editor::Utils::Database {

class SelectableInfoDrawable {};

template <typename T>
class SelectableInfo : public SelectableInfoDrawable {
public:
    struct Data {
        std::string _valueKey;
        T _value{};
        const std::string& ValueKey() const { return _valueKey; }
        const T& Value() const { return _value; }
    };

    SelectableInfo() = default;
    SelectableInfo(Runtime::Utils::Database::DatabasePath path, T defaultValue, std::vector<Data> mapping)
        : _databasePath(std::move(path)), _defaultValue(defaultValue), _mapping(std::move(mapping)) {}

    T Get() {
        if (_isCached) return _cachedValue;
        if (!_databasePath.IsComplete()) return _defaultValue;
        _cachedValue = _defaultValue;
        _isCached = true;
        const auto key = Runtime::Database::DatabaseController::GetString(_databasePath.File(), _databasePath.ID(),
                                                                          _databasePath.Property());
        if (!key || key->empty()) return _cachedValue;
        for (const auto& entry : _mapping) {
            if (entry.ValueKey() == *key) {
                _cachedValue = entry.Value();
                break;
            }
        }
        return _cachedValue;
    }

private:
    Runtime::Utils::Database::DatabasePath _databasePath;
    T _defaultValue{};
    std::vector<Data> _mapping;
    bool _isCached = false;
    T _cachedValue{};
};

using SelectableInfoInt = SelectableInfo<int>;
using SelectableInfoFloat = SelectableInfo<float>;

} // namespace Frostmere::Editor::Utils::Database

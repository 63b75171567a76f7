#pragma once
// The coordinates of one CSV cell: data set id, item id, property name.
#include <string>

namespace Frostmere::Runtime::Utils::Database {

struct DatabasePath {
    std::string _file;
    std::string _id;
    std::string _property;

    const std::string& File() const { return _file; }
    const std::string& ID() const { return _id; }
    const std::string& Property() const { return _property; }
    bool IsComplete() const { return !_file.empty() && !_id.empty() && !_property.empty(); }
    bool IsEmpty() const { return _file.empty() && _id.empty() && _property.empty(); }
};

} // namespace Frostmere::Runtime::Utils::Database

#pragma once
// A configured data set id, for components that need a data set only (the control-group test).
#include <string>

namespace Frostmere::Runtime::Utils::Database {

struct DatabaseFile {
    std::string _file;

    const std::string& File() const { return _file; }
    bool IsEmpty() const { return _file.empty(); }
};

} // namespace Frostmere::Runtime::Utils::Database

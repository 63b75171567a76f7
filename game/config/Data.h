#pragma once
// Base of a built data set's content (a CSV table or a JSON record).

namespace Frostmere::Runtime::Database {

class Data {
public:
    virtual ~Data() = default;
};

} // namespace Frostmere::Runtime::Database

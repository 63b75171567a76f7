#pragma once
// The four balances that analytics attaches to its events.
#include <string>
#include <utility>
#include <vector>

namespace Frostmere {

struct CurrenciesBalanceInfo {
    int Soft = 0;       // "_coins"
    int SecondSoft = 0; // "_diamonds"
    int Hard = 0;       // "_hard"
    int Tickets = 0;    // "_sledpass"

    using Dictionary = std::vector<std::pair<std::string, int>>;

    // A currency that cannot be found counts 0.
    static CurrenciesBalanceInfo Generate();
    static Dictionary GenerateDictionary() { return Generate().ToDictionary(); }
    Dictionary ToDictionary() const;
};

} // namespace Frostmere

/*
 * Gives economy tests the surroundings an upgrade needs: temporary storage, two currencies, one
 * shared group state and price tables read from nested maps. A test fills the tables, then takes
 * settings from the fixture. Those settings point back at the fixture's own currencies, so the
 * fixture must stay in place and outlive whatever uses them. The prices and the shared state are
 * not part of the settings.
 */
#pragma once
// A fresh store, a soft and a hard currency, and price tables held in memory.
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/shell/currencies/Currency.h"

#include "game/shell/ShellTestSupport.h"

#include <map>

namespace EconomyTest {

class PriceTables final : public Frostmere::IUpgradePriceTables {
public:
    // table[file][row][column]
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> table;
    int RowCount(const std::string& file) const override {
        auto it = table.find(file);
        return it == table.end() ? 0 : static_cast<int>(it->second.size());
    }
    // Looks up with find at each level, so a missing file, row or column gives nullopt and adds no
    // empty entry.
    std::optional<std::string> Cell(const std::string& file, const std::string& row, const std::string& column) const override {
        auto f = table.find(file);
        if (f == table.end()) return std::nullopt;
        auto r = f->second.find(row);
        if (r == f->second.end()) return std::nullopt;
        auto c = r->second.find(column);
        if (c == r->second.end()) return std::nullopt;
        return c->second;
    }
    // Rows 1..n of one column: price(level) for each.
    void Fill(const std::string& file, const std::string& column, int rows, std::function<int(int)> price) {
        // Row keys are the level as text, from "1" on; filling a second column extends the same
        // rows.
        for (int i = 1; i <= rows; ++i) table[file][std::to_string(i)][column] = std::to_string(price(i));
    }
};

struct Fixture {
    // Declared first, so it exists before the currencies and is destroyed after them.
    ShellTest::TempStorage storage;
    Frostmere::Currency coins{"_coins", "Coins"};
    Frostmere::Currency gems{"_diamonds", "Gems"};
    PriceTables prices;
    Frostmere::UpgradeGroupState shared;

    Frostmere::UpgradePrefsInt::Settings Soft(const std::string& name, Frostmere::UpgradeType type,
                                              const std::string& group = {}) {
        Frostmere::UpgradePrefsInt::Settings s;
        s.id = "upgrade_" + name;
        s.name = name;
        s.upgradeType = type;
        s.softCurrency = &coins;
        s.hardCurrency = &gems;
        s.upgradesConfig._file = "Upgrades";
        s.upgradesConfig._property = name;
        s.hardBasePrice = 20;
        s.upgradeGroup = group;
        return s;
    }
};

} // namespace EconomyTest

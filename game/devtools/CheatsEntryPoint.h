#pragma once
// Hands the game scene's pages to the panel when the scene starts and takes them back when it
// ends, calling each page's Begin and End.
#include "engine/di/EntryPoints.h"

#include <vector>

namespace Frostmere::Runtime::Cheats {

class CheatManager;
class ICheatCategory;

class CheatsEntryPoint final : public Engine::IStartable, public Engine::IDisposable {
public:
    CheatsEntryPoint(CheatManager& panel, std::vector<ICheatCategory*> categories)
        : _panel(panel), _categories(std::move(categories)) {}
    ~CheatsEntryPoint() override { Dispose(); }
    void Start() override;
    void Dispose() override;

private:
    CheatManager& _panel;
    std::vector<ICheatCategory*> _categories;
    bool _started = false;
};

} // namespace Frostmere::Runtime::Cheats

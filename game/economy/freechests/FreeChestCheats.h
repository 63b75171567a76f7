#pragma once
// The developer panel's page "Chests" (builds with the tools): the free chest's state and a
// button that makes it ready a second from now, so the card can be tried without waiting.
#include "game/devtools/ICheatCategory.h"
#include "game/shell/composition/GameFeature.h"

#include <string>

namespace Frostmere::Runtime::Features::FreeChests {
class FreeChestService;
}

namespace Frostmere::Runtime::Cheats {

class FreeChestCheats final : public ICheatCategory {
public:
    explicit FreeChestCheats(Features::FreeChests::FreeChestService& freeChest) : _freeChest(freeChest) {}
    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override;
    // The page's status line: "ready" or the time left.
    std::string Status() const;
    void MakeReady();

private:
    Features::FreeChests::FreeChestService& _freeChest;
    std::string _name = "Chests";
};

class ChestCheatsFeature final : public GameFeature {
public:
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Cheats

#pragma once
// The chests' part of the game scene: the opening stage with its world out of sight of the hill's
// cameras, the chests it opens and their fountains, and the builder of the chest screens and the
// free chest's card over the game's screens.
#include <filesystem>
#include <memory>

namespace Engine {
class GameObject;
class Time;
} // namespace Engine
namespace Frostmere {
class IAutoplayMenuStep;
}

namespace Frostmere::Runtime::Features::Chests {

class ChestOpeningService;
class ChestScreensBuilder;
class IChestCatalog;
struct ChestConfig;

struct ChestsScene {
    ChestOpeningService& service;
    IChestCatalog& catalog;
    ChestScreensBuilder& screens;
};

// Adds the stage, the chests and the screens' builder to root.
ChestsScene AddChestsScene(Engine::GameObject& root, std::filesystem::path content);
// The free chest's chest on the stage at root (the one without a video where videos are not offered).
const ChestConfig* FreeChestOf(Engine::GameObject& root, bool noVideo);
// The bot's hand on a chest that came on the stage.
std::unique_ptr<IAutoplayMenuStep> MakeChestAutoplay(ChestOpeningService& service, ChestScreensBuilder& screens,
                                                     const Engine::Time& time);

} // namespace Frostmere::Runtime::Features::Chests

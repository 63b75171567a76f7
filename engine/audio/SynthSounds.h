#pragma once
// The game's sound effects and music loops, made in code since no recorded audio ships. Each is
// registered by name and made the first time it is asked for.
#include <array>
#include <memory>
#include <string_view>

namespace Engine {

class AudioClip;
class AudioClipLibrary;

namespace SynthSounds {

inline constexpr std::array<std::string_view, 22> Names = {
    "slide_snow",   "slide_ice",    "land_thump", "coin",        "whoosh",        "cheer",       "click",     "booster",
    "booster_end",  "rope_stretch", "music_menu", "music_run",   "music_event",   "chime",       "propeller", "upgrade_begin",
    "upgrade_done", "shop_pick",    "shop_tab",   "shop_select", "shop_purchase", "music_winter"};

// Nothing for an unknown name.
std::shared_ptr<AudioClip> Make(std::string_view name);
void Register(AudioClipLibrary& library);

} // namespace SynthSounds
} // namespace Engine

#pragma once
// Puts the first runs' hints on the run HUD and the ice hint's window over the popups.
namespace Frostmere::UI {

class ScreenKit;
struct GameScreens;

void BuildRunHints(ScreenKit& kit, const GameScreens& screens);

} // namespace Frostmere::UI

/*
 * Registers every page before any page's Begin runs, and ends every page before any is
 * unregistered; the started flag makes a repeated Start or Dispose do nothing.
 */
#include "game/devtools/CheatsEntryPoint.h"

#include "game/devtools/CheatManager.h"

namespace Frostmere::Runtime::Cheats {

void CheatsEntryPoint::Start() {
    if (_started) return;
    _started = true;
    for (ICheatCategory* page : _categories) _panel.RegisterCategory(*page);
    for (ICheatCategory* page : _categories) page->Begin();
}

void CheatsEntryPoint::Dispose() {
    if (!_started) return;
    _started = false;
    for (ICheatCategory* page : _categories) page->End();
    for (ICheatCategory* page : _categories) _panel.UnregisterCategory(*page);
}

} // namespace Frostmere::Runtime::Cheats

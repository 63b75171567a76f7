/*
 * Forwards label reads and writes to a UI text through a Ref checked on each call.
 */
#include "game/shell/utility/UiTextLabel.h"

namespace Frostmere::Utility {

void UiTextLabel::SetText(std::string_view text) {
    if (auto* t = _text.Get()) t->SetText(std::string(text));
}

const std::string& UiTextLabel::GetText() const {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    auto* t = _text.Get();
    return t ? t->GetText() : empty;
}

} // namespace Frostmere::Utility

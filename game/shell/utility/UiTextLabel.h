#pragma once
// A countdown's label on a UI text.
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/ITextLabel.h"

namespace Frostmere::Utility {

class UiTextLabel final : public ITextLabel {
public:
    explicit UiTextLabel(Engine::Text& text) : _text(&text) {}
    // A text that has gone takes nothing and reads empty.
    void SetText(std::string_view text) override;
    const std::string& GetText() const override;

private:
    Engine::Ref<Engine::Text> _text;
};

} // namespace Frostmere::Utility

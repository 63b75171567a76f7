#pragma once
// The small markup texts use: <color=#rrggbb> or <color=#rrggbbaa>, <b>, <size=N> (canvas
// units) and <size=N%> (of the text's own size), each closed by its </tag>, and
// <sprite name=x> for an inline sprite. Tags nest. Anything that is not a well-formed tag
// (unknown names, bad values, a closing tag with nothing open) is shown as plain text.
// <sprite=N> names the Nth sprite of the text's own sprite set, <sprite=x> or
// <sprite name=x> a sprite of its atlas by name.
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct RichTextRun {
    std::string text;   // UTF-8; empty for a sprite
    std::string sprite; // the sprite's name for an inline sprite
    int spriteIndex = -1; // or its index in the text's sprite set
    std::optional<Color> color;
    bool bold = false;
    float size = 0;
    bool operator==(const RichTextRun&) const = default;
};

namespace RichText {
// Runs of text with one style each; neighbours with the same style are merged.
std::vector<RichTextRun> Parse(std::string_view text, float baseSize, bool baseBold);
// The text without markup (sprites become nothing), for measuring and tests.
std::string StripTags(std::string_view text);
// "#rrggbb" or "#rrggbbaa".
std::optional<Color> ParseHexColor(std::string_view value);
} // namespace RichText

} // namespace Engine

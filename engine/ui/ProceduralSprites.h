#pragma once
// The game's icons and panel shapes, drawn at start-up into one atlas from analytic shapes
// with anti-aliased edges: coins, gems, diamonds, tickets, chests, arrows, badges, stars,
// check marks, and rounded panels and buttons that nine-slice to any size.
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

class SpriteAtlas;

namespace ProceduralSprites {
// Starts painting the atlas on a worker, for a start-up that has other work to do meanwhile.
// A process that never shows a frame passes false: the sprites keep their places, sizes and
// borders (layout needs nothing else) and the texture stays transparent, unpainted.
void PaintAhead(bool shapes = true);
// An atlas over the painted texture (painted on the first call, or waited for).
std::unique_ptr<SpriteAtlas> Build();
// Every sprite name Build makes.
const std::vector<std::string_view>& Names();
} // namespace ProceduralSprites

} // namespace Engine

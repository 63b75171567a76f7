/*
 * Paints a set of icons and panel shapes in code and hands them out as sprite atlases over one
 * shared texture. Distance functions describe the shapes, Painter turns distances into soft-edged
 * pixels, and the table in Entries pairs each name with its size and drawing code. Paint packs the
 * cells, draws them in parallel and records the sprite rectangles. It runs once on its own thread,
 * started by the first call to PaintAhead or Build; Build waits for the result and copies the
 * sprite list into a new atlas.
 */
#include "engine/ui/ProceduralSprites.h"

#include "engine/core/ParallelFor.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>

namespace Engine::ProceduralSprites {

namespace {

using Sdf = std::function<float(Vector2)>; // signed distance in pixels, negative inside

float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }

float RoundedBox(Vector2 p, Vector2 c, Vector2 half, float r) {
    // The half size includes the rounding: the box is shrunk by r, measured, then grown by r. For
    // centre 32, half 31 and r 22, the point (63, 32) gives q = (22, -9), so the distance is 22 -
    // 22 = 0, right on the edge.
    Vector2 q = glm::abs(p - c) - half + Vector2(r);
    return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Convex polygon, points counter-clockwise in y-down pixels or clockwise: sign fixed by area.
float Polygon(Vector2 p, const std::vector<Vector2>& pts) {
    // Squared distances are compared through the loop, so one square root at the end is enough.
    // The list must not be empty, and neighbouring points must differ, because the squared edge
    // length is a divisor below.
    float d = glm::dot(p - pts[0], p - pts[0]);
    float s = 1;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i, ++i) {
        Vector2 e = pts[j] - pts[i], w = p - pts[i];
        // Clamping the projection to 0..1 keeps the nearest point on the edge itself, so beyond a
        // corner the distance is to the corner. The sign then flips at each edge that a sideways
        // ray from p crosses; an odd number of crossings leaves it negative, meaning inside.
        Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // clang-format off
        bool c1 = p.y >= pts[i].y, c2 = p.y < pts[j].y, c3 = e.x * w.y > e.y * w.x;
        // clang-format on
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A line with round ends of radius r. The two ends must differ, since their squared distance is a
// divisor.
float Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
    Vector2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Maps one sprite's cell onto the texture: shapes are given in cell pixels from 0 to size, and ox,
// oy move them to their place. Successive fills lie over each other, so the order of calls in a
// drawing function decides what is in front.
struct Painter {
    UiTexture& texture;
    int ox, oy, size;

    // Paints colour over the cell where the shape is, with a one-pixel soft edge.
    void Fill(const Sdf& sdf, Color c, float verticalShade = 0) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Distances are measured at the pixel's centre. A distance of -0.5 or less gives
                // full coverage, 0 gives half, and 0.5 or more gives none.
                Vector2 p{x + 0.5f, y + 0.5f};
                float coverage = std::clamp(0.5f - sdf(p), 0.0f, 1.0f);
                if (coverage <= 0) continue;
                // Brightens the rows near y = 0 and darkens the far ones: a shade of 0.2 runs from
                // about 1.1 down to 0.9. Blend clamps the result, so on pure white only the darker
                // half shows.
                float shade = 1 + verticalShade * (0.5f - p.y / size);
                Blend(ox + x, oy + y, {c.r * shade, c.g * shade, c.b * shade, c.a * coverage});
            }
    }
    void Blend(int x, int y, Color c) {
        std::uint8_t* px = texture.Pixel(x, y);
        float da = px[3] / 255.0f;
        float a = std::clamp(c.a, 0.0f, 1.0f);
        // Source-over blending with colours not multiplied by alpha. White at alpha 0.5 over a
        // clear pixel gives outA 0.5 and colour (1 * 0.5 + 0) / 0.5 = 1, so soft edges keep their
        // full colour. The test for zero avoids a division by zero where both are clear.
        float outA = a + da * (1 - a);
        auto channel = [&](int i, float src) {
            float dst = px[i] / 255.0f;
            float v = outA > 0 ? (std::clamp(src, 0.0f, 1.0f) * a + dst * da * (1 - a)) / outA : 0;
            px[i] = static_cast<std::uint8_t>(v * 255 + 0.5f);
        };
        channel(0, c.r);
        channel(1, c.g);
        channel(2, c.b);
        px[3] = static_cast<std::uint8_t>(outA * 255 + 0.5f);
    }
};

// Shifts the six-digit colour up a byte and fills the lowest byte with full alpha.
Color Hex(unsigned rgb) { return Color::FromRgba8((rgb << 8) | 0xFF); }

// One row of the sprite table. The drawing code mostly uses fixed coordinates for a cell of 64 or
// 128 pixels, so changing the cell count means redrawing the shape too.
struct Entry {
    std::string_view name;
    int cells; // square side in 64-pixel cells
    Vector4 border;
    std::function<void(Painter&)> draw;
};

std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points) {
    std::vector<Vector2> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up, as y runs down, and alternates outer and inner corners. Five points
        // give ten corners, 36 degrees apart.
        float a = -Math::Pi / 2 + i * Math::Pi / points;
        float r = i % 2 == 0 ? outer : inner;
        pts.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
    }
    return pts;
}

float StarSdf(Vector2 p, const std::vector<Vector2>& pts) {
    // A star is not convex; the polygon distance above handles any simple polygon.
    return Polygon(p, pts);
}

// Draws an arrow pointing right, turned about the cell's centre. Since y runs down, a positive
// angle turns clockwise: a quarter turn takes the tip from (0.36s, 0) to (0, 0.36s), pointing
// down. Sizes scale with the cell, unlike the fixed coordinates in the table.
void Arrow(Painter& p, float angle) {
    float s = static_cast<float>(p.size);
    Vector2 c{s / 2, s / 2};
    auto rot = [&](Vector2 v) {
        float ca = std::cos(angle), sa = std::sin(angle);
        return c + Vector2(v.x * ca - v.y * sa, v.x * sa + v.y * ca);
    };
    std::vector<Vector2> head{rot({s * 0.36f, 0}), rot({-s * 0.02f, -s * 0.3f}), rot({-s * 0.02f, s * 0.3f})};
    // The smaller of two distances joins head and shaft into one shape. The copied rot still
    // refers to locals of this function, so the shape must not be kept after it returns.
    Sdf shape = [=](Vector2 q) { return std::min(Polygon(q, head), Segment(q, rot({-s * 0.34f, 0}), rot({0, 0}), s * 0.1f)); };
    // Subtracting 3 grows the shape by three pixels; the white arrow painted next leaves that much
    // as a blue rim.
    p.Fill([=](Vector2 q) { return shape(q) - 3; }, Hex(0x2B5D8C));
    p.Fill(shape, Color(1, 1, 1, 1));
}

// The table is built on first use and then lives for the rest of the program, so pointers to its
// entries stay valid for the packing and for the kept painting function. Its order is the order of
// Names and settles ties in the packing.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"white", 1, {0, 0, 0, 0}, [](Painter& p) { p.Fill([](Vector2) { return -10.0f; }, Color(1, 1, 1, 1)); }},
        {"panel",
         1,
         {24, 24, 24, 24},
         [](Painter& p) { p.Fill([](Vector2 q) { return RoundedBox(q, {32, 32}, {31, 31}, 22); }, Color(1, 1, 1, 1)); }},
        {"panel_outline",
         1,
         {24, 24, 24, 24},
         [](Painter& p) {
             p.Fill(
                 [](Vector2 q) {
                     return std::max(RoundedBox(q, {32, 32}, {31, 31}, 22), -RoundedBox(q, {32, 32}, {26, 26}, 17));
                 },
                 Color(1, 1, 1, 1));
         }},
        {"button",
         1,
         {24, 24, 24, 24},
         [](Painter& p) {
             // A darker lip under a lighter face: the bright, chunky look of casual buttons.
             p.Fill([](Vector2 q) { return RoundedBox(q, {32, 33}, {31, 30}, 20); }, Color(0.72f, 0.72f, 0.72f, 1));
             // The face ends at y = 29 + 27 = 56 and the lip at 33 + 30 = 63, so 7 pixels of lip
             // show below it.
             p.Fill([](Vector2 q) { return RoundedBox(q, {32, 29}, {31, 27}, 19); }, Color(1, 1, 1, 1), 0.12f);
         }},
        {"pill",
         1,
         {30, 30, 30, 30},
         [](Painter& p) { p.Fill([](Vector2 q) { return RoundedBox(q, {32, 32}, {31, 31}, 31); }, Color(1, 1, 1, 1)); }},
        {"circle",
         1,
         {0, 0, 0, 0},
         [](Painter& p) { p.Fill([](Vector2 q) { return Circle(q, {32, 32}, 31); }, Color(1, 1, 1, 1)); }},
        {"coin",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             // The darker disc sits lower and is larger, reaching y = 124 against the face's 118,
             // which gives the coin its thickness.
             p.Fill([](Vector2 q) { return Circle(q, {64, 66}, 58); }, Hex(0xC8870E));
             p.Fill([](Vector2 q) { return Circle(q, {64, 62}, 56); }, Hex(0xFFC93C), 0.15f);
             // The discs of radius 42 and 38 leave a ring 4 pixels wide.
             p.Fill([](Vector2 q) { return Circle(q, {64, 62}, 42); }, Hex(0xF2A81D));
             p.Fill([](Vector2 q) { return Circle(q, {64, 62}, 38); }, Hex(0xFFD75E), 0.2f);
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 62}, {8, 24}, 6); }, Hex(0xE59A12));
             p.Fill([](Vector2 q) { return Segment(q, {40, 34}, {52, 26}, 5); }, Color(1, 1, 1, 0.7f));
         }},
        {"gem",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             std::vector<Vector2> hex;
             for (int i = 0; i < 6; ++i) {
                 // Starting at 30 degrees puts a corner at the top and the bottom and makes the
                 // left and right sides upright.
                 float a = Math::Pi / 6 + i * Math::Pi / 3;
                 hex.push_back(Vector2(64, 64) + Vector2(std::cos(a), std::sin(a)) * 58.0f);
             }
             std::vector<Vector2> inner;
             for (auto v : hex) inner.push_back(Vector2(64, 64) + (v - Vector2(64, 64)) * 0.55f);
             // Adding to a distance shrinks the shape: insets of 1 and 5 leave a dark rim 4 pixels
             // wide.
             p.Fill([=](Vector2 q) { return Polygon(q, hex) + 1; }, Hex(0x8E2BB8));
             p.Fill([=](Vector2 q) { return Polygon(q, hex) + 5; }, Hex(0xD35BF2), 0.25f);
             p.Fill([=](Vector2 q) { return Polygon(q, inner); }, Hex(0xF0A2FF));
             p.Fill([](Vector2 q) { return Segment(q, {40, 44}, {52, 36}, 5); }, Color(1, 1, 1, 0.75f));
         }},
        {"diamond",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             std::vector<Vector2> outline{{30, 22}, {98, 22}, {122, 50}, {64, 116}, {6, 50}};
             std::vector<Vector2> top{{30, 22}, {98, 22}, {122, 50}, {6, 50}};
             std::vector<Vector2> facet{{44, 50}, {84, 50}, {64, 110}};
             p.Fill([=](Vector2 q) { return Polygon(q, outline); }, Hex(0x1C7FD6));
             p.Fill([=](Vector2 q) { return Polygon(q, outline) + 4; }, Hex(0x44B4FF));
             // The same inset of 4 as the face keeps the light crown off the darker rim.
             p.Fill([=](Vector2 q) { return Polygon(q, top) + 4; }, Hex(0x9BDCFF));
             p.Fill([=](Vector2 q) { return Polygon(q, facet); }, Hex(0x6CC8FF));
             p.Fill([](Vector2 q) { return Segment(q, {34, 34}, {50, 30}, 4); }, Color(1, 1, 1, 0.85f));
         }},
        {"ticket",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             Sdf body = [](Vector2 q) {
                 float d = RoundedBox(q, {64, 64}, {58, 36}, 10);
                 // Cuts a half-round notch into each side: the circles are centred at x = 6 and
                 // 122, which are the body's own edges, 64 - 58 and 64 + 58.
                 d = std::max(d, -Circle(q, {6, 64}, 13));
                 return std::max(d, -Circle(q, {122, 64}, 13));
             };
             p.Fill(body, Hex(0xD9532B));
             p.Fill([=](Vector2 q) { return body(q) + 5; }, Hex(0xFF8A3D), 0.2f);
             for (int i = 0; i < 5; ++i) {
                 // The five dashes of the tear line are centred at y = 38, 51, 64, 77 and 90,
                 // within the body's 28 to 100.
                 float y = 38.0f + i * 13;
                 p.Fill([=](Vector2 q) { return RoundedBox(q, {86, y}, {2.5f, 4}, 1.5f); }, Color(1, 1, 1, 0.8f));
             }
             auto star = Star({52, 64}, 20, 9, 5);
             p.Fill([=](Vector2 q) { return StarSdf(q, star); }, Hex(0xFFF1C2));
         }},
        {"chest",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             // Each wooden part is a dark box with a lighter, smaller one over it; here 56 against
             // 51 leaves a rim of 5. The lid comes after the body because the two overlap between
             // y = 46 and 62, and the metal band then covers the lid's lower edge.
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 80}, {56, 34}, 8); }, Hex(0x6B3A1E));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 80}, {51, 29}, 5); }, Hex(0xA8622E), 0.2f);
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 40}, {56, 22}, 16); }, Hex(0x6B3A1E));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 42}, {51, 17}, 12); }, Hex(0xC07636), 0.2f);
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 62}, {58, 5}, 2); }, Hex(0xF2B53A));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 70}, {11, 14}, 4); }, Hex(0xF2B53A));
             p.Fill([](Vector2 q) { return Circle(q, {64, 68}, 4); }, Hex(0x6B3A1E));
         }},
        {"chest_open",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             // The lid thrown back, light pouring out.
             p.Fill([](Vector2 q) { return Circle(q, {64, 58}, 40); }, Color(1, 0.95f, 0.6f, 0.55f));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 22}, {52, 14}, 10); }, Hex(0x6B3A1E));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 23}, {47, 10}, 7); }, Hex(0xC07636), 0.2f);
             // The dark opening spans y = 52 to 68, but the body painted next starts at 58, so a
             // thin strip stays visible. The coins come last to stand in front of it.
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 60}, {50, 8}, 4); }, Hex(0x2E160A));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 88}, {56, 30}, 8); }, Hex(0x6B3A1E));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 88}, {51, 25}, 5); }, Hex(0xA8622E), 0.2f);
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 66}, {58, 5}, 2); }, Hex(0xF2B53A));
             p.Fill([](Vector2 q) { return Circle(q, {52, 54}, 9); }, Hex(0xFFC93C));
             p.Fill([](Vector2 q) { return Circle(q, {74, 50}, 8); }, Hex(0xFFD75E));
         }},
        // The chest's parts in greys, tinted per look by whoever draws them.
        {"chest_body",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             // Grey and white keep the parts neutral: multiplied by a tint, the white face takes
             // the tint itself and the 0.45 rim a darker version of it.
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 64}, {62, 46}, 10); }, Color(0.45f, 0.45f, 0.45f, 1));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 64}, {56, 40}, 6); }, Color(1, 1, 1, 1), 0.25f);
             for (float x : {30.0f, 64.0f, 98.0f})
                 p.Fill([=](Vector2 q) { return RoundedBox(q, {x, 64}, {1.5f, 36}, 1); }, Color(0.7f, 0.7f, 0.7f, 1));
         }},
        {"chest_lid",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 76}, {62, 34}, 26); }, Color(0.45f, 0.45f, 0.45f, 1));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 78}, {56, 28}, 21); }, Color(1, 1, 1, 1), 0.3f);
         }},
        {"glow",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             for (int i = 0; i < 8; ++i) {
                 // Radii go from 62 down to 13 in steps of 7. The centre lies under all eight
                 // discs, so its alpha builds up to about 1 - 0.84^8 = 0.75 while the outermost
                 // ring stays at 0.16.
                 const float r = 62.0f - i * 7;
                 p.Fill([=](Vector2 q) { return Circle(q, {64, 64}, r); }, Color(1, 1, 1, 0.16f));
             }
         }},
        {"snowflake",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             Sdf flake = [](Vector2 q) {
                 // Starts far away so that the first arm always replaces it; the running minimum
                 // then joins all the strokes into one shape.
                 float d = 1e9f;
                 const Vector2 c{64, 64};
                 for (int i = 0; i < 6; ++i) {
                     const float a = i * Math::Pi / 3;
                     const Vector2 dir{std::cos(a), std::sin(a)};
                     // The direction turned by a quarter, used with both signs to lay a pair of
                     // twigs evenly on either side of the arm.
                     const Vector2 side{-dir.y, dir.x};
                     d = std::min(d, Segment(q, c, c + dir * 54.0f, 6));
                     d = std::min(d, Segment(q, c + dir * 32.0f, c + dir * 46.0f + side * 14.0f, 4.5f));
                     d = std::min(d, Segment(q, c + dir * 32.0f, c + dir * 46.0f - side * 14.0f, 4.5f));
                 }
                 return d;
             };
             p.Fill([=](Vector2 q) { return flake(q) - 3; }, Hex(0x2B6CB0));
             p.Fill(flake, Hex(0xBDE7FF), 0.2f);
         }},
        {"triple_coins",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             // Three coins fanned out: every coin of a run counted three times.
             for (Vector2 c : {Vector2{34, 74}, Vector2{94, 74}, Vector2{64, 52}}) {
                 // Works as the single coin does, with a dark disc set 3 lower as the thickness.
                 // The upper middle coin is last in the list, so it overlaps the other two.
                 p.Fill([=](Vector2 q) { return Circle(q, c + Vector2(0, 3), 32); }, Hex(0xC8870E));
                 p.Fill([=](Vector2 q) { return Circle(q, c, 31); }, Hex(0xFFC93C), 0.15f);
                 p.Fill([=](Vector2 q) { return Circle(q, c, 22); }, Hex(0xF2A81D));
                 p.Fill([=](Vector2 q) { return RoundedBox(q, c, {4.5f, 13}, 3); }, Hex(0xFFE7A0));
             }
         }},
        {"rocket",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             std::vector<Vector2> body{{64, 8}, {88, 40}, {88, 92}, {40, 92}, {40, 40}};
             std::vector<Vector2> finL{{40, 66}, {40, 100}, {18, 112}, {22, 82}};
             std::vector<Vector2> finR{{88, 66}, {106, 82}, {110, 112}, {88, 100}};
             std::vector<Vector2> flame{{48, 96}, {80, 96}, {64, 126}};
             // Flame and fins go first so that the hull's edge lies over the joins at x = 40 and
             // 88.
             p.Fill([=](Vector2 q) { return Polygon(q, flame); }, Hex(0xFF8A3D));
             p.Fill([=](Vector2 q) { return Polygon(q, finL); }, Hex(0xD9352B));
             p.Fill([=](Vector2 q) { return Polygon(q, finR); }, Hex(0xD9352B));
             p.Fill([=](Vector2 q) { return Polygon(q, body); }, Hex(0xB8C4D6));
             p.Fill([=](Vector2 q) { return Polygon(q, body) + 4; }, Hex(0xEEF3FA), 0.25f);
             p.Fill([](Vector2 q) { return Circle(q, {64, 50}, 11); }, Hex(0x2B6CB0));
             p.Fill([](Vector2 q) { return Circle(q, {64, 50}, 7); }, Hex(0x9BDCFF));
         }},
        {"rider",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             // A rider in a bobble hat and scarf, shoulders up.
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 110}, {44, 22}, 18); }, Hex(0x2B6CB0));
             p.Fill([](Vector2 q) { return Circle(q, {64, 62}, 30); }, Hex(0xF6C9A0));
             // The scarf spans y = 83 to 97 and so covers the place where the head, ending at 92,
             // meets the shoulders, starting at 88. The hat and its white brim likewise go over
             // the top of the head.
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 90}, {34, 7}, 6); }, Hex(0xF2384A));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 40}, {33, 16}, 14); }, Hex(0xF2384A));
             p.Fill([](Vector2 q) { return RoundedBox(q, {64, 52}, {34, 5}, 4); }, Color(1, 1, 1, 1));
             p.Fill([](Vector2 q) { return Circle(q, {64, 18}, 10); }, Color(1, 1, 1, 1));
             p.Fill([](Vector2 q) { return Circle(q, {53, 66}, 3.5f); }, Hex(0x24324F));
             p.Fill([](Vector2 q) { return Circle(q, {75, 66}, 3.5f); }, Hex(0x24324F));
         }},
        {"badge",
         1,
         {0, 0, 0, 0},
         [](Painter& p) {
             p.Fill([](Vector2 q) { return Circle(q, {32, 32}, 30); }, Color(1, 1, 1, 1));
             p.Fill([](Vector2 q) { return Circle(q, {32, 32}, 25); }, Hex(0xF2384A), 0.2f);
         }},
        {"star",
         2,
         {0, 0, 0, 0},
         [](Painter& p) {
             // Centred below the middle because the star reaches 60 up but only about 49 down.
             auto star = Star({64, 68}, 60, 27, 5);
             p.Fill([=](Vector2 q) { return StarSdf(q, star) - 2; }, Hex(0xE08A00));
             p.Fill([=](Vector2 q) { return StarSdf(q, star) + 3; }, Hex(0xFFD23F), 0.25f);
         }},
        {"check",
         1,
         {0, 0, 0, 0},
         [](Painter& p) {
             // Both strokes share the point (27, 46), so their round ends make a smooth corner.
             Sdf mark = [](Vector2 q) { return std::min(Segment(q, {14, 32}, {27, 46}, 6), Segment(q, {27, 46}, {51, 18}, 6)); };
             p.Fill(mark, Color(1, 1, 1, 1));
         }},
        {"close",
         1,
         {0, 0, 0, 0},
         [](Painter& p) {
             Sdf cross = [](Vector2 q) { return std::min(Segment(q, {18, 18}, {46, 46}, 6), Segment(q, {46, 18}, {18, 46}, 6)); };
             p.Fill(cross, Color(1, 1, 1, 1));
         }},
        {"gear",
         1,
         {0, 0, 0, 0},
         [](Painter& p) {
             // Eight teeth round a ring with a hole.
             Sdf gear = [](Vector2 q) {
                 const Vector2 d = q - Vector2(32, 32);
                 const float r = glm::length(d);
                 // The cosine peaks eight times a turn, once per tooth, and the outer radius
                 // switches between 24 and 18. The threshold of 0.25 makes the teeth somewhat
                 // narrower than the gaps. Taking the larger with 8 - r cuts out the hole.
                 const float tooth = std::cos(8 * std::atan2(d.y, d.x)) > 0.25f ? 24.0f : 18.0f;
                 return std::max(r - tooth, 8.0f - r);
             };
             p.Fill(gear, Color(1, 1, 1, 1));
         }},
        {"arrow_right", 1, {0, 0, 0, 0}, [](Painter& p) { Arrow(p, 0); }},
        {"arrow_left", 1, {0, 0, 0, 0}, [](Painter& p) { Arrow(p, Math::Pi); }},
        {"arrow_up", 1, {0, 0, 0, 0}, [](Painter& p) { Arrow(p, -Math::Pi / 2); }},
        {"arrow_down", 1, {0, 0, 0, 0}, [](Painter& p) { Arrow(p, Math::Pi / 2); }},
    };
    return entries;
}

// Clear texels take the colour of their shape's edge, so that bilinear filtering on the GPU
// (which does not premultiply) shows no dark fringes around icons and panels.
void BleedColours(UiTexture& t) {
    // Each pass carries colour one texel further, so three passes reach three texels from a shape.
    for (int pass = 0; pass < 3; ++pass) {
        // Reading from a copy keeps colours written in this pass from spreading again within it,
        // and makes the result independent of the order of the rows.
        const std::vector<std::uint8_t> source = t.Pixels();
        auto at = [&](int x, int y) { return &source[(static_cast<std::size_t>(y) * t.Width() + x) * 4]; };
        // Each row reads the pass's copy and writes only itself.
        ParallelFor(static_cast<std::size_t>(t.Height()), [&](std::size_t row) {
            const int y = static_cast<int>(row);
            for (int x = 0; x < t.Width(); ++x) {
                // Skips texels that are part of a shape or were coloured by an earlier pass, so
                // existing colours are never overwritten.
                if (at(x, y)[3] != 0 || (at(x, y)[0] | at(x, y)[1] | at(x, y)[2]) != 0) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= t.Width() || ny >= t.Height()) continue;
                        const std::uint8_t* q = at(nx, ny);
                        // Neighbours with neither alpha nor colour are left out of the average, as
                        // they would darken it. Reds of 200 and 101 give 301 / 2 = 150.
                        if (q[3] == 0 && (q[0] | q[1] | q[2]) == 0) continue;
                        for (int k = 0; k < 3; ++k) sum[k] += q[k];
                        ++n;
                    }
                if (n == 0) continue;
                std::uint8_t* p = t.Pixel(x, y);
                // Alpha is left at zero, so the texel stays invisible and only lends its colour to
                // filtering.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(sum[k] / n);
            }
        });
    }
}

} // namespace

const std::vector<std::string_view>& Names() {
    // Follows the table's order, not the packed order. The views stay valid because the names are
    // string literals.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n;
        for (auto& e : Entries()) n.push_back(e.name);
        return n;
    }();
    return names;
}

namespace {
// The painted atlas, kept after the first build: every screen that asks gets its own atlas
// over the same texture, so the shapes are painted once and sit in memory (and on the GPU)
// once.
struct Painted {
    std::shared_ptr<UiTexture> texture;
    std::vector<Sprite> sprites;
};

std::unique_ptr<SpriteAtlas> Copy(const Painted& painted) {
    auto atlas = std::make_unique<SpriteAtlas>(painted.texture);
    // The sprites are copied for each atlas, while the texture is shared and lives as long as any
    // holder keeps it.
    for (const Sprite& sprite : painted.sprites) atlas->Add(sprite);
    return atlas;
}

bool g_paintShapes = true; // set once, before the painting starts

Painted Paint() {
    constexpr int Cell = 64, Gap = 2, Width = 512;
    // Shelf packing, largest first so that the 2×2 icons share rows; the texture is as tall as
    // the shelves need, since every texel costs start-up time to paint and bleed.
    std::vector<const Entry*> order;
    for (auto& e : Entries()) order.push_back(&e);
    // A stable sort keeps the table's order among equal sizes, so the layout is the same on every
    // run.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->cells > b->cells; });
    struct Placed {
        const Entry* entry;
        int x, y, size;
    };
    std::vector<Placed> placed;
    int x = Gap, y = Gap, rowHeight = 0;
    for (const Entry* e : order) {
        int size = e->cells * Cell;
        // Starts a new shelf when the cell and its gap do not fit. Cells of 128 start at x = 2,
        // 132 and 262; a fourth at 392 would need 522 of the 512, so it moves down. Smaller cells
        // that follow can still use the room left on a shelf.
        if (x + size + Gap > Width) {
            x = Gap;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        placed.push_back({e, x, y, size});
        x += size + Gap;
        rowHeight = std::max(rowHeight, size);
    }
    Painted painted;
    // Rounds the height up to a multiple of 8: 784 stays 784, and 785 would become 792.
    auto canvas = UiTexture::Create(Width, (y + rowHeight + Gap + 7) / 8 * 8, "icons");
    // The placements are captured by copy because this function is handed on below and may be
    // called after Paint has returned.
    auto paint = [placed](UiTexture& texture) {
        // With painting off, the texture is still created and the sprites keep their names and
        // rectangles; only the drawing is skipped.
        if (!g_paintShapes) return;
        // Every shape paints only its own cell.
        ParallelFor(placed.size(), [&](std::size_t i) {
            Painter painter{texture, placed[i].x, placed[i].y, placed[i].size};
            placed[i].entry->draw(painter);
        });
        // Has to follow all the shapes, since it fills what they left clear.
        BleedColours(texture);
    };
    paint(*canvas);
    for (const Placed& p : placed) {
        Sprite sprite;
        sprite.name = std::string(p.entry->name);
        float inset = p.entry->name == "white" ? 2.0f : 0.0f; // sample the middle of the white cell only
        sprite.pixelRect = {p.x + inset, p.y + inset, p.size - 2 * inset, p.size - 2 * inset};
        sprite.border = p.entry->border;
        painted.sprites.push_back(std::move(sprite));
    }
    canvas->MarkChanged();
    // The painting function is moved away here, after its direct use above, and the canvas on the
    // next line, after its last use.
    canvas->Seal(std::move(paint));
    painted.texture = std::move(canvas);
    return painted;
}

std::shared_future<Painted>& Painting() {
    // The first caller starts the thread, and later callers get the same future, even when they
    // arrive at the same time. A shared future can be read repeatedly; if Paint threw, each read
    // would throw that exception again.
    static std::shared_future<Painted> painting = std::async(std::launch::async, Paint).share();
    return painting;
}
} // namespace

void PaintAhead(bool shapes) {
    // The flag is written before the thread can start here. If Build came first, the painting is
    // already under way and may have read the old value.
    g_paintShapes = shapes;
    Painting();
}

// Blocks until the painting is done, and starts it if PaintAhead was not called.
std::unique_ptr<SpriteAtlas> Build() { return Copy(Painting().get()); }

} // namespace Engine::ProceduralSprites

/*
 * Builds the wipe as triangles in pixels on each LateUpdate and hands them to the renderer.
 * BuildTriangles turns the material values into a depth behind the slanted edge, clips the screen
 * rectangle into a fully covered part and a soft band, and takes each vertex's alpha from the same
 * depth. Nothing is submitted without a material or a renderer, or when no part is covered.
 */
#include "game/shell/overlays/WipeQuadGraphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {
namespace {

using Polygon = std::vector<Engine::Vector2>;

// The part of a convex polygon where f(p) = a.x * p.x + a.y * p.y + b is at least 0.
Polygon Clip(const Polygon& in, Engine::Vector2 a, float b) {
    // Walks the sides in order, keeps the corners inside and adds a point where a side crosses the
    // line. The result stays convex and in order, and is empty when the whole polygon lies
    // outside.
    Polygon out;
    const auto f = [&](const Engine::Vector2& p) { return a.x * p.x + a.y * p.y + b; };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Engine::Vector2& p = in[i];
        const Engine::Vector2& q = in[(i + 1) % in.size()];
        const float fp = f(p), fq = f(q);
        if (fp >= 0) out.push_back(p);
        // f is linear along the side, so values of 3 and -1 put the crossing 3/4 of the way from p
        // to q. The signs differ here, so the divisor is not 0.
        if ((fp >= 0) != (fq >= 0)) out.push_back(p + (q - p) * (fp / (fp - fq)));
    }
    return out;
}

} // namespace

std::vector<Engine::UiVertex> WipeQuadGraphic::BuildTriangles(const Engine::Material& material, float width, float height,
                                                              const Engine::Color& color) {
    std::vector<Engine::UiVertex> triangles;
    if (width <= 0 || height <= 0) return triangles;
    const auto& v = material.Values();
    const float rotation = v.GetFloat("_Rotation", 0);
    const float offsetX = v.GetFloat("_OffsetX", 1);
    const float offsetY = v.GetFloat("_OffsetY", -1);
    // The small addend keeps the divisor of the alpha above 0 when the width is 0.
    const float feather = 0.3f * std::clamp(v.GetFloat("_Width", 1), 0.0f, 1.0f) + 1e-4f;

    // u = nx + rotation * (ny - offsetY), with nx, ny in -1..1 across the screen.
    float uMin = 1e9f, uMax = -1e9f;
    for (float nx : {-1.0f, 1.0f})
        for (float ny : {-1.0f, 1.0f}) {
            const float u = nx + rotation * (ny - offsetY);
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
        }
    // Widening the range by the feather puts the soft band off the screen at both ends. With
    // rotation -0.5, offsetY -1 and a feather of 0.3, u spans -2 to 1 and the edge runs from 1.3
    // to -2.3.
    const float edge = uMin - feather + (uMax - uMin + 2 * feather) * (offsetX + 1) * 0.5f;
    const float side = rotation > 0 ? -1.0f : 1.0f;

    // d(px, py) = side * (u - edge), affine in pixels: nx = 2px / w - 1, ny = 1 - 2py / h.
    const Engine::Vector2 a{side * 2 / width, side * -rotation * 2 / height};
    const float b = side * (-1 + rotation * (1 - offsetY) - edge);
    const auto depth = [&](const Engine::Vector2& p) { return a.x * p.x + a.y * p.y + b; };

    const Polygon screen{{0, 0}, {width, 0}, {width, height}, {0, height}};
    const auto emit = [&](const Polygon& polygon) {
        // A fan from the first corner, which relies on the polygon being convex; fewer than three
        // corners give no triangles.
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
            for (const auto& p : {polygon[0], polygon[i], polygon[i + 1]}) {
                Engine::Color c = color;
                c.a *= std::clamp(depth(p) / feather, 0.0f, 1.0f);
                triangles.push_back({p, {0, 0}, c});
            }
    };
    // Split where the depth equals the feather, because alpha is interpolated between vertices:
    // this part is fully opaque in the given color, and the ramp stays within the band from depth
    // 0 to the feather.
    emit(Clip(screen, a, b - feather));                      // covered
    emit(Clip(Clip(screen, a, b), -a, feather - b));         // the soft edge
    return triangles;
}

bool WipeQuadGraphic::IsActive() const { return GetGameObject().ActiveSelf(); }

void WipeQuadGraphic::SetActive(bool active) { GetGameObject().SetActive(active); }

void WipeQuadGraphic::LateUpdate() {
    if (!_material) return;
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    if (!renderer) return;
    auto& window = renderer->GetWindow();
    auto triangles = BuildTriangles(*_material, static_cast<float>(window.Width()), static_cast<float>(window.Height()), color);
    if (!triangles.empty()) renderer->SubmitUi(std::move(triangles));
}

} // namespace Frostmere

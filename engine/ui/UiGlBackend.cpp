#include "engine/ui/UiGlBackend.h"

#include "engine/render/Renderer.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <array>
#include <span>

namespace Engine {

namespace {

struct ClipVertex {
    Vector2 position;
    Vector2 uv;
    Vector4 color;
    Vector2 extra;
};

ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t) {
    return {glm::mix(a.position, b.position, t), glm::mix(a.uv, b.uv, t), glm::mix(a.color, b.color, t),
            glm::mix(a.extra, b.extra, t)};
}

// A triangle cut by four edges has at most seven corners, by eight at most eleven.
struct Polygon {
    std::array<ClipVertex, 12> v;
    std::size_t n = 0;
};

// Sutherland-Hodgman against one edge: keep where sign * (p[axis] - limit) >= 0.
void ClipEdge(Polygon& poly, int axis, float limit, float sign) {
    Polygon out;
    for (std::size_t i = 0; i < poly.n; ++i) {
        const ClipVertex& a = poly.v[i];
        const ClipVertex& b = poly.v[(i + 1) % poly.n];
        float da = sign * (a.position[axis] - limit), db = sign * (b.position[axis] - limit);
        if (da >= 0) out.v[out.n++] = a;
        if ((da >= 0) != (db >= 0)) out.v[out.n++] = Mix(a, b, da / (da - db));
    }
    poly = out;
}

// The same against the line from a to b: keep the side the quad's inside lies on.
void ClipLine(Polygon& poly, Vector2 a, Vector2 b, float inside) {
    const Vector2 n{-(b.y - a.y), b.x - a.x};
    Polygon out;
    for (std::size_t i = 0; i < poly.n; ++i) {
        const ClipVertex& p = poly.v[i];
        const ClipVertex& q = poly.v[(i + 1) % poly.n];
        float dp = inside * glm::dot(p.position - a, n), dq = inside * glm::dot(q.position - a, n);
        if (dp >= 0 && out.n < out.v.size()) out.v[out.n++] = p;
        if ((dp >= 0) != (dq >= 0) && out.n < out.v.size()) out.v[out.n++] = Mix(p, q, dp / (dp - dq));
    }
    poly = out;
}

bool Inside(const Polygon& poly, const Rect& clip) {
    for (std::size_t i = 0; i < poly.n; ++i) {
        const Vector2 p = poly.v[i].position;
        if (!(p.x >= clip.x && p.x <= clip.XMax() && p.y >= clip.y && p.y <= clip.YMax())) return false;
    }
    return true;
}

void ClipQuad(Polygon& poly, const std::array<Vector2, 4>& quad) {
    const Vector2 centre = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
    for (std::size_t k = 0; k < 4 && poly.n > 0; ++k) {
        const Vector2 a = quad[k], b = quad[(k + 1) % 4];
        const float side = glm::dot(centre - a, Vector2{-(b.y - a.y), b.x - a.x});
        ClipLine(poly, a, b, side >= 0 ? 1.0f : -1.0f);
    }
}

} // namespace

std::shared_ptr<UiTexture> UiGlBackend::Wrap(TexturePtr texture) {
    if (!texture) return nullptr;
    auto ui = UiTexture::External(texture->Id(), texture->Width(), texture->Height(), "render texture");
    _external[texture->Id()] = std::move(texture);
    return ui;
}

TexturePtr UiGlBackend::TextureFor(const UiTexture* texture) {
    if (!texture) return nullptr;
    if (texture->IsExternal()) {
        auto it = _external.find(texture->ExternalHandle());
        return it == _external.end() ? nullptr : it->second;
    }
    // Runs of commands share a texture: the last one found is tried first.
    if (_lastMirror && _lastMirrorId == texture->Id() && _lastMirror->version == texture->Version()) return _lastMirror->texture;
    Mirror& mirror = _mirrors[texture->Id()];
    _lastMirror = &mirror;
    _lastMirrorId = texture->Id();
    if (!mirror.texture || mirror.version != texture->Version()) {
        const bool sameSize = mirror.texture && mirror.texture->Width() == texture->Width() &&
                              mirror.texture->Height() == texture->Height();
        int first = 0, last = 0;
        if (sameSize && mirror.texture->readable && texture->ChangedRowsSince(mirror.version, first, last)) {
            const std::size_t row = static_cast<std::size_t>(texture->Width()) * texture->Channels();
            std::copy(texture->Pixels().begin() + static_cast<std::ptrdiff_t>(first * row),
                      texture->Pixels().begin() + static_cast<std::ptrdiff_t>(last * row),
                      mirror.texture->Pixels().begin() + static_cast<std::ptrdiff_t>(first * row));
            mirror.texture->ApplyRows(first, last);
            mirror.version = texture->Version();
            return mirror.texture;
        }
        // A texture that changes once is likely to change again (a glyph atlas): its mirror
        // then keeps its pixels, so that later changes copy and send only their rows.
        const bool changing = mirror.texture != nullptr;
        if (!mirror.texture || mirror.texture->Width() != texture->Width() || mirror.texture->Height() != texture->Height()) {
            mirror.texture = std::make_shared<Texture>(
                texture->Width(), texture->Height(), texture->Channels() == 1 ? TextureFormat::Coverage8 : TextureFormat::Rgba8);
            mirror.texture->filter = TextureFilter::Linear;
            mirror.texture->wrap = TextureWrap::Clamp;
            mirror.texture->mipmaps = false;
            // The UI texture keeps the pixels; the GPU copy is refilled from it on change.
            mirror.texture->readable = false;
        }
        // Rows go across as they are: the UI's v = 0 (its top row) meets GL's t = 0.
        if (changing) mirror.texture->readable = true;
        mirror.texture->Pixels() = texture->TakePixels();
        mirror.texture->Apply();
        mirror.version = texture->Version();
    }
    return mirror.texture;
}

bool UiGlBackend::IsDrawing() const { return _renderer->IsDrawing(); }

void UiGlBackend::Draw(const UiDrawList& list) {
    float height = _screen.y > 0 ? _screen.y : list.screenSize.y;
    for (const UiDrawCommand& cmd : list.commands) {
        // Without a stencil the mask shape is drawn when it is shown and otherwise skipped;
        // its children are already clipped to its rectangle.
        if (cmd.kind == UiDrawCommand::Kind::StencilDecrement) continue;
        if (cmd.kind == UiDrawCommand::Kind::StencilIncrement && !cmd.writeColor) continue;
        _triangles.clear();
        _extra.clear();
        const bool occluded = cmd.occlusion.texture != nullptr;
        auto emit = [&](const ClipVertex& v) {
            _triangles.push_back({{v.position.x, height - v.position.y}, v.uv, {v.color.r, v.color.g, v.color.b, v.color.a}});
            if (occluded) _extra.push_back(v.extra);
        };
        for (std::uint32_t i = 0; i + 2 < cmd.indexCount; i += 3) {
            Polygon poly;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t index = list.indices[cmd.indexOffset + i + k];
                const UiDrawVertex& v = list.vertices[index];
                poly.v[poly.n++] = {v.position, v.uv, Vector4(v.color.r, v.color.g, v.color.b, v.color.a) / 255.0f,
                                    list.ExtraAt(index)};
            }
            if (cmd.quadClipEnabled) ClipQuad(poly, cmd.quadClip);
            // A triangle inside the rectangle would come out of the cuts as it went in.
            if (cmd.clipEnabled && !Inside(poly, cmd.clip)) {
                ClipEdge(poly, 0, cmd.clip.x, 1);
                ClipEdge(poly, 0, cmd.clip.XMax(), -1);
                ClipEdge(poly, 1, cmd.clip.y, 1);
                ClipEdge(poly, 1, cmd.clip.YMax(), -1);
            }
            for (std::size_t k = 1; k + 1 < poly.n; ++k) {
                emit(poly.v[0]);
                emit(poly.v[k]);
                emit(poly.v[k + 1]);
            }
        }
        if (_triangles.empty()) continue;
        if (occluded)
            _renderer->SubmitUi(
                std::span<const UiVertex>(_triangles), TextureFor(cmd.texture),
                UiOccluder{TextureFor(cmd.occlusion.texture), cmd.occlusion.uvRect, std::span<const Vector2>(_extra)});
        else _renderer->SubmitUi(std::span<const UiVertex>(_triangles), TextureFor(cmd.texture));
    }
}

} // namespace Engine

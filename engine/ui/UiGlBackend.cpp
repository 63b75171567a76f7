#include "engine/ui/UiGlBackend.h"

#include "engine/render/Renderer.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>

namespace Engine {

namespace {

struct ClipVertex {
    Vector2 position;
    Vector2 uv;
    Vector4 color;
};

ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, float t) {
    return {glm::mix(a.position, b.position, t), glm::mix(a.uv, b.uv, t), glm::mix(a.color, b.color, t)};
}

// Sutherland-Hodgman against one edge: keep where sign * (p[axis] - limit) >= 0.
void ClipEdge(std::vector<ClipVertex>& poly, int axis, float limit, float sign) {
    std::vector<ClipVertex> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const ClipVertex& a = poly[i];
        const ClipVertex& b = poly[(i + 1) % poly.size()];
        float da = sign * (a.position[axis] - limit), db = sign * (b.position[axis] - limit);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(Mix(a, b, da / (da - db)));
    }
    poly = std::move(out);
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
    Mirror& mirror = _mirrors[texture->Id()];
    if (!mirror.texture || mirror.version != texture->Version()) {
        if (!mirror.texture || mirror.texture->Width() != texture->Width() || mirror.texture->Height() != texture->Height()) {
            mirror.texture = std::make_shared<Texture>(texture->Width(), texture->Height());
            mirror.texture->filter = TextureFilter::Linear;
            mirror.texture->wrap = TextureWrap::Clamp;
            mirror.texture->mipmaps = false;
        }
        // Rows go across as they are: the UI's v = 0 (its top row) meets GL's t = 0.
        mirror.texture->Pixels() = texture->Pixels();
        mirror.texture->Apply();
        mirror.version = texture->Version();
    }
    return mirror.texture;
}

void UiGlBackend::Draw(const UiDrawList& list) {
    float height = _screen.y > 0 ? _screen.y : list.screenSize.y;
    for (const UiDrawCommand& cmd : list.commands) {
        // Without a stencil the mask shape is drawn when it is shown and otherwise skipped;
        // its children are already clipped to its rectangle.
        if (cmd.kind == UiDrawCommand::Kind::StencilDecrement) continue;
        if (cmd.kind == UiDrawCommand::Kind::StencilIncrement && !cmd.writeColor) continue;
        std::vector<UiVertex> triangles;
        triangles.reserve(cmd.indexCount);
        auto emit = [&](const ClipVertex& v) {
            triangles.push_back({{v.position.x, height - v.position.y}, v.uv, {v.color.r, v.color.g, v.color.b, v.color.a}});
        };
        for (std::uint32_t i = 0; i + 2 < cmd.indexCount; i += 3) {
            std::vector<ClipVertex> poly;
            for (int k = 0; k < 3; ++k) {
                const UiDrawVertex& v = list.vertices[list.indices[cmd.indexOffset + i + k]];
                poly.push_back({v.position, v.uv, Vector4(v.color.r, v.color.g, v.color.b, v.color.a) / 255.0f});
            }
            if (cmd.clipEnabled) {
                ClipEdge(poly, 0, cmd.clip.x, 1);
                ClipEdge(poly, 0, cmd.clip.XMax(), -1);
                ClipEdge(poly, 1, cmd.clip.y, 1);
                ClipEdge(poly, 1, cmd.clip.YMax(), -1);
            }
            for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
                emit(poly[0]);
                emit(poly[k]);
                emit(poly[k + 1]);
            }
        }
        if (!triangles.empty()) _renderer->SubmitUi(std::move(triangles), TextureFor(cmd.texture));
    }
}

} // namespace Engine

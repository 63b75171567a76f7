/*
 * Fills an RGBA image by testing pixels against each triangle of a draw list. BeginFrame sizes and
 * clears the colour and stencil buffers, Draw feeds the indexed triangles to Triangle, and that
 * applies clip, stencil, texture, occlusion and blending in turn. The stencil carries over from
 * one command to the next, so commands must run in list order. Positions come in with y up, while
 * the image and its readers have row 0 at the top.
 */
#include "engine/ui/UiSoftwareRasterizer.h"

#include "engine/ui/UiTexture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine {

namespace {

// Bilinear lookup that returns straight alpha. A missing texture, or one without pixels on the
// CPU, reads as opaque white, so the vertex colour alone shows.
Vector4 Sample(const UiTexture* t, Vector2 uv) {
    if (!t || t->IsExternal() || t->Pixels().empty()) return {1, 1, 1, 1};
    // Texel centres lie at half steps, so the shift puts them on whole numbers: u 0.5 in a texture
    // 4 wide gives 1.5, halfway between texels 1 and 2. Neighbours beyond the border are clamped
    // to the edge.
    float fx = uv.x * t->Width() - 0.5f, fy = uv.y * t->Height() - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, t->Width() - 1);
        y = std::clamp(y, 0, t->Height() - 1);
        const std::uint8_t* p = t->Pixel(x, y);
        if (t->Channels() == 1) return Vector4(p[0] / 255.0f); // white, premultiplied
        // Premultiplied while filtering, so transparent texels do not bleed their colour.
        float a = p[3] / 255.0f;
        return Vector4(p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a);
    };
    Vector4 v = glm::mix(glm::mix(texel(x0, y0), texel(x0 + 1, y0), tx), glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), tx),
                         ty);
    // Back to straight alpha, which the blend in Triangle expects; a fully clear sample stays 0
    // and skips the division.
    if (v.w > 0) {
        v.x /= v.w;
        v.y /= v.w;
        v.z /= v.w;
    }
    return v;
}

} // namespace

void UiSoftwareRasterizer::BeginFrame(Vector2 size) {
    // At least one pixel each way, so the buffers are never empty after this call.
    _width = std::max(1, static_cast<int>(size.x));
    _height = std::max(1, static_cast<int>(size.y));
    _pixels.assign(static_cast<std::size_t>(_width) * _height * 4, 0);
    _stencil.assign(static_cast<std::size_t>(_width) * _height, 0);
    Color32 c = Color32::From(_clear);
    for (std::size_t i = 0; i < _pixels.size(); i += 4) {
        _pixels[i] = c.r;
        _pixels[i + 1] = c.g;
        _pixels[i + 2] = c.b;
        _pixels[i + 3] = c.a;
    }
}

void UiSoftwareRasterizer::Draw(const UiDrawList& list) {
    // A list drawn before any BeginFrame sizes the image from its own screen size.
    if (_pixels.empty()) BeginFrame(list.screenSize);
    for (const UiDrawCommand& cmd : list.commands)
        for (std::uint32_t i = 0; i + 2 < cmd.indexCount; i += 3) {
            const std::uint32_t* idx = &list.indices[cmd.indexOffset + i];
            const std::array<Vector2, 3> extra{list.ExtraAt(idx[0]), list.ExtraAt(idx[1]), list.ExtraAt(idx[2])};
            Triangle(cmd, list.vertices[idx[0]], list.vertices[idx[1]], list.vertices[idx[2]], extra);
        }
}

void UiSoftwareRasterizer::Triangle(const UiDrawCommand& cmd, const UiDrawVertex& a, const UiDrawVertex& b, const UiDrawVertex& c,
                                    const std::array<Vector2, 3>& extra) {
    Vector2 p0 = a.position, p1 = b.position, p2 = c.position;
    // Twice the signed area. The weights below are divided by it, so both windings give positive
    // weights inside, and a triangle without area is dropped before that division.
    float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::abs(area) < 1e-8f) return;
    float minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
    float minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    if (cmd.clipEnabled) {
        minX = std::max(minX, cmd.clip.x);
        maxX = std::min(maxX, cmd.clip.XMax());
        minY = std::max(minY, cmd.clip.y);
        maxY = std::min(maxY, cmd.clip.YMax());
    }
    // Only the loop bounds are rounded outwards and cut to the image; the clip and weight tests
    // decide each pixel.
    int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(_width - 1, static_cast<int>(std::ceil(maxX)));
    int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(_height - 1, static_cast<int>(std::ceil(maxY)));
    auto toVec = [](Color32 k) { return Vector4(k.r, k.g, k.b, k.a) / 255.0f; };
    Vector4 ca = toVec(a.color), cb = toVec(b.color), cc = toVec(c.color);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Nudged off the centre so a pixel on an edge shared by two triangles lands in one.
            Vector2 p{x + 0.5f + 1.3e-4f, y + 0.5f + 2.1e-4f};
            if (cmd.clipEnabled && !cmd.clip.Contains(p)) continue;
            // Each weight is the share of the area facing that corner; one below zero means the
            // pixel lies outside.
            float w0 = ((p1.x - p.x) * (p2.y - p.y) - (p2.x - p.x) * (p1.y - p.y)) / area;
            float w1 = ((p2.x - p.x) * (p0.y - p.y) - (p0.x - p.x) * (p2.y - p.y)) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Flips y up into rows from the top: in an image 100 high, y 0 is row 99.
            int row = _height - 1 - y;
            std::size_t pixel = static_cast<std::size_t>(row) * _width + x;
            std::uint8_t& stencil = _stencil[pixel];
            if (cmd.kind == UiDrawCommand::Kind::StencilIncrement) {
                // A mask marks only pixels its parent mask has marked. One that this mask has
                // already raised fails the test too, so overlapping triangles raise it once.
                if (stencil != cmd.stencilRef - 1) continue;
            } else if (stencil != cmd.stencilRef) {
                continue;
            }
            Vector2 uv = a.uv * w0 + b.uv * w1 + c.uv * w2;
            Vector4 color = ca * w0 + cb * w1 + cc * w2;
            Vector4 src = Sample(cmd.texture, uv) * color;
            // The occluder's alpha is taken off the source's: 0.75 there leaves a quarter. Points
            // outside its 0 to 1 square are left as they are.
            if (const UiOcclusion& o = cmd.occlusion; o.texture) {
                Vector2 at = extra[0] * w0 + extra[1] * w1 + extra[2] * w2;
                if (at.x >= 0 && at.y >= 0 && at.x <= 1 && at.y <= 1)
                    src.w *= 1 -
                             Sample(o.texture, glm::mix(Vector2(o.uvRect.x, o.uvRect.y), Vector2(o.uvRect.z, o.uvRect.w), at)).w;
            }
            if (cmd.kind == UiDrawCommand::Kind::StencilIncrement) {
                // Texels that are all but clear do not count as part of the mask's shape.
                if (src.w < 0.02f) continue;
                stencil = static_cast<std::uint8_t>(cmd.stencilRef);
            } else if (cmd.kind == UiDrawCommand::Kind::StencilDecrement) {
                // Back to the parent's level. Pixels the increment skipped never reached this
                // reference, so the test above has already passed over them.
                stencil = static_cast<std::uint8_t>(cmd.stencilRef - 1);
            }
            // The stencil is already written here, so a mask with a hidden graphic still cuts its
            // children.
            if (!cmd.writeColor || src.w <= 0) continue;
            std::uint8_t* dst = &_pixels[pixel * 4];
            // Source over destination: a channel of 200 at alpha 0.5 over 100 gives 150.
            float sa = std::clamp(src.w, 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k)
                dst[k] = static_cast<std::uint8_t>(std::clamp(src[k] * sa * 255.0f + dst[k] * (1 - sa), 0.0f, 255.0f) + 0.5f);
            dst[3] = static_cast<std::uint8_t>(std::clamp(sa * 255.0f + dst[3] * (1 - sa), 0.0f, 255.0f));
        }
}

Color UiSoftwareRasterizer::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    const std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color UiSoftwareRasterizer::MeanColor(int x, int y, int w, int h) const {
    Vector4 sum{0};
    int n = 0;
    // The region is cut to the image, and only the pixels inside count in the mean; with none left
    // the result is clear black.
    for (int j = std::max(0, y); j < std::min(_height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(_width, x + w); ++i) {
            Color c = PixelAt(i, j);
            sum += Vector4(c.r, c.g, c.b, c.a);
            ++n;
        }
    if (n == 0) return {0, 0, 0, 0};
    sum /= static_cast<float>(n);
    return {sum.x, sum.y, sum.z, sum.w};
}

bool UiSoftwareRasterizer::WritePng(const std::filesystem::path& path) const {
    // False before the first frame as well as when the file can't be written.
    if (_pixels.empty()) return false;
    return stbi_write_png(path.string().c_str(), _width, _height, 4, _pixels.data(), _width * 4) != 0;
}

} // namespace Engine

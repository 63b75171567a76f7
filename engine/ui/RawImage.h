#pragma once
// A whole texture (or a part given in texture coordinates) drawn over the rectangle: a
// picture, or a render texture of a 3D preview. CPU textures keep rows top first; a texture
// the renderer drew bottom-up wants SetFlipVertical(true).
#include "engine/ui/Graphic.h"

#include <memory>

namespace Engine {

class UiTexture;

class RawImage : public Graphic {
public:
    void SetTexture(std::shared_ptr<UiTexture> texture) {
        _texture = std::move(texture);
        SetVerticesDirty();
    }
    const UiTexture* Texture() const { return _texture.get(); }
    void SetUvRect(const Rect& uv) {
        _uvRect = uv;
        SetVerticesDirty();
    }
    void SetFlipVertical(bool v) {
        _flip = v;
        SetVerticesDirty();
    }

protected:
    void PopulateMesh(UiMesh& mesh, const Rect& rect, float scaleFactor) override;

private:
    std::shared_ptr<UiTexture> _texture;
    Rect _uvRect{0, 0, 1, 1};
    bool _flip = false;
};

} // namespace Engine

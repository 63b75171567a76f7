#pragma once
// What the renderer implements to show the UI. Textures arrive with every draw list: upload
// a CPU texture when its Id is new or its Version moved; bind an external one by its handle.
#include "engine/ui/UiDrawList.h"

namespace Engine {

class IUiRenderBackend {
public:
    virtual ~IUiRenderBackend() = default;
    // False while nobody looks at the frames (headless without a screenshot): nothing is handed over.
    virtual bool IsDrawing() const { return true; }
    virtual void BeginFrame(Vector2 /*screenSize*/) {}
    // Lists arrive in drawing order (layer, then sort order).
    virtual void Draw(const UiDrawList& list) = 0;
    virtual void EndFrame() {}
};

} // namespace Engine

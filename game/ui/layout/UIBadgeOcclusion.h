#pragma once
// Cuts an image where a badge covers it: each vertex of the image gets its place in the badge's
// unit square ((0, 0) at the badge's lower-left, (1, 1) at its upper-right) in the mesh's extra
// channel, and the image draws with the badge picture as its occluder.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTypes.h"

#include <optional>

namespace Frostmere::Runtime::UI {

class UIBadgeOcclusion final : public Engine::Component, public Engine::IMeshModifier {
public:
    const char* TypeName() const override { return "UIBadgeOcclusion"; }

    Engine::Image* Badge() const { return _badge.Get(); }
    // A different badge drops the mapping and rebuilds the image; the same one changes nothing.
    void SetBadge(Engine::Image* badge);
    bool HasMapping() const { return _hasMapping; }
    const Engine::Matrix4& ImageToBadge() const { return _imageToBadge; }

    // From this image's local space to the badge's unit square; none when the badge is empty.
    std::optional<Engine::Matrix4> Mapping() const;

    void ModifyMesh(Engine::UiMesh& mesh) override;
    // Brings the image's occluder and, when the badge moved, its coordinates up to date.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { Refresh(); }

private:
    bool CanOcclude() const;
    void ApplyOcclusion();

    Engine::Ref<Engine::Image> _badge, _image;
    Engine::Matrix4 _imageToBadge{1};
    bool _hasMapping = false;
};

} // namespace Frostmere::Runtime::UI

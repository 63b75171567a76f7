#pragma once
// Put beside a UI image that lives in a pool (the currencies' flying icons).
#include "engine/core/Component.h"
#include "game/shell/overlays/IPoolable.h"

namespace Frostmere {

class ImagePoolable final : public Engine::Component, public IPoolable {
public:
    const char* TypeName() const override { return "ImagePoolable"; }

    CallbackList<>& OnPooled() override { return _onPooled; }
    void Pool() override {
        if (!_onPooled.Empty()) _onPooled();
    }

private:
    CallbackList<> _onPooled;
};

} // namespace Frostmere

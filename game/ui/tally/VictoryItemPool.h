#pragma once
// Reused pieces of the tally's screen: a pool of components made by a factory (cards, chips,
// sparks, rings, stamps) and the slot that holds one of the two triple buttons.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutElement.h"
#include "game/ui/TweenButton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Frostmere::Runtime::UI::GameOver {

// Copies are made under the parent and kept there; the pool never destroys one.
template <typename T>
class VictoryItemPool {
public:
    using Factory = std::function<T&(Engine::GameObject& parent)>;
    VictoryItemPool(Factory make, Engine::GameObject& parent) : _make(std::move(make)), _parent(&parent) {}

    // The item released last, or a new copy; null once the parent is gone.
    T* Get() {
        T* item = nullptr;
        while (!item && !_free.empty()) {
            item = _free.back().Get();
            _free.pop_back();
        }
        if (!item) {
            Engine::GameObject* parent = _parent.Get();
            if (!parent) return nullptr;
            item = &_make(*parent);
        }
        item->GetGameObject().SetActive(true);
        _active.emplace_back(item);
        return item;
    }
    void Release(T* item) {
        if (!item) return;
        std::erase_if(_active, [item](const Engine::Ref<T>& r) { return r.Get() == item; });
        item->GetGameObject().SetActive(false);
        _free.emplace_back(item);
    }
    void ReleaseAll(const std::function<void(T&)>& beforeRelease = {}) {
        auto active = std::move(_active);
        _active.clear();
        for (auto& ref : active) {
            T* item = ref.Get();
            if (!item) continue;
            if (beforeRelease) beforeRelease(*item);
            item->GetGameObject().SetActive(false);
            _free.push_back(ref);
        }
    }
    std::vector<T*> Active() const {
        std::vector<T*> items;
        for (auto& ref : _active)
            if (T* item = ref.Get()) items.push_back(item);
        return items;
    }
    std::size_t FreeCount() const { return _free.size(); }

private:
    Factory _make;
    Engine::Ref<Engine::GameObject> _parent;
    std::vector<Engine::Ref<T>> _active;
    std::vector<Engine::Ref<T>> _free;
};

// The triple slot: the plain button, or the one with a bonus multiplier that may animate itself.
class VictoryTripleButtonSlot {
public:
    VictoryTripleButtonSlot(Engine::LayoutElement* layout, Engine::CanvasGroup& group, Frostmere::UI::TweenButton* normalButton,
                            Frostmere::UI::TweenButton* bonusButton, bool bonusAnimates);
    bool IsVisible() const;
    void Reset();
    void Show(bool useBonusButton);
    void Hide();
    void Lock();
    Engine::Tween Collapse(Engine::TweenManager* tweens, float duration);
    Engine::Tween Fade(Engine::TweenManager* tweens, float duration);
    bool AnimatesItself() const;
    Engine::GameObject* ActiveTransform() const;
    Frostmere::UI::TweenButton* ActiveButton() const { return _active.Get(); }
    void RestoreVisuals();
    void ResetActiveTransform();

private:
    void SetHeights(float factor);

    Engine::Ref<Engine::LayoutElement> _layout;
    Engine::Ref<Engine::CanvasGroup> _group;
    Engine::Ref<Frostmere::UI::TweenButton> _normal, _bonus, _active;
    bool _bonusAnimates;
    float _preferredHeight = 0, _minHeight = 0;
};

} // namespace Frostmere::Runtime::UI::GameOver

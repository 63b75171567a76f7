#include "engine/ui/UiNavigator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

bool Pressable(const GameObject& object) {
    for (auto& c : object.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<ISubmitHandler*>(c.get())) return true;
    return false;
}

// The first object from the hit upwards that a submit would go to.
const GameObject* PressTarget(const GameObject* hit) {
    for (const GameObject* o = hit; o; o = o->Parent())
        if (o->ActiveInHierarchy() && Pressable(*o)) return o;
    return nullptr;
}

// Where the masks above an object let it show, and the nearest scroll view above it.
Rect ClipOf(const GameObject& object, ScrollRect*& scroll, const Rect& screen) {
    Rect clip = screen;
    scroll = nullptr;
    for (const GameObject* o = object.Parent(); o; o = o->Parent()) {
        auto* rect = RectTransform::Of(*o);
        if (!rect) continue;
        const auto& parts = rect->GetParts();
        if ((parts.mask && parts.mask->IsActiveAndEnabled()) || (parts.rectMask && parts.rectMask->IsActiveAndEnabled()))
            clip = clip.Intersect(rect->WorldRect());
        if (!scroll)
            if (auto* s = o->GetComponent<ScrollRect>(); s && s->IsActiveAndEnabled() && s->Content()) scroll = s;
    }
    return clip;
}

} // namespace

bool UiNavigator::Reach(Selectable& control, Candidate& out) const {
    GameObject& object = control.GetGameObject();
    if (!control.IsActiveAndEnabled() || !control.IsInteractable() || !control.Navigable() || !Pressable(object)) return false;
    auto* own = RectTransform::Of(object);
    if (!own) return false;
    const Rect screen{0, 0, _ui->ScreenSize().x, _ui->ScreenSize().y};
    const Rect r = own->WorldRect();
    if (r.width < 2 || r.height < 2) return false;
    ScrollRect* scroll = nullptr;
    const Rect shown = r.Intersect(ClipOf(object, scroll, screen));
    out = {&control, r, nullptr, scroll};
    if (shown.width >= 2 && shown.height >= 2) {
        // The middle, or a corner's worth in, when a badge sits on the middle.
        const Vector2 c = shown.Center(), q = shown.Size() * 0.3f;
        for (Vector2 p : {c, c + Vector2(-q.x, q.y), c + q, c - q, c + Vector2(q.x, -q.y)})
            if (PressTarget(_ui->Raycast(p)) == &object) {
                // Cut by its list's edge: the focus scrolls it into full view.
                if (shown.width < r.width - 1 || shown.height < r.height - 1) out.scroll = scroll;
                return true;
            }
    }
    // Scrolled out of sight: reachable when the scroll view itself is.
    if (!scroll) return false;
    auto* view = RectTransform::Of(scroll->GetGameObject());
    const GameObject* hit = view ? _ui->Raycast(view->WorldRect().Intersect(screen).Center()) : nullptr;
    if (!hit || (hit != &scroll->GetGameObject() && !hit->IsChildOf(scroll->GetGameObject()))) return false;
    out.scroll = scroll;
    return true;
}

std::vector<UiNavigator::Candidate> UiNavigator::Candidates() const {
    std::vector<Candidate> out;
    std::vector<Selectable*> controls;
    SceneManager& scenes = _ui->Runtime().Scenes();
    for (std::size_t s = 0; s < scenes.SceneCount(); ++s) {
        Scene& scene = scenes.SceneAt(s);
        if (!scene.IsLoaded()) continue;
        for (auto& root : scene.RootObjects()) {
            auto* rect = RectTransform::Of(*root);
            if (!root->ActiveInHierarchy() || !rect || !rect->GetParts().canvas) continue;
            controls.clear();
            root->GetComponentsInChildren(controls);
            for (Selectable* control : controls)
                if (Candidate c; Reach(*control, c)) out.push_back(c);
        }
    }
    // Reading order: rows by their top edge (within 40 pixels), then left to right. A list's
    // controls stand where the list does, ordered by their place in its content, so scrolling
    // the list does not move them among the rest.
    struct Key {
        Rect at, inList;
    };
    auto keyOf = [](const Candidate& c) {
        auto* view = c.list ? RectTransform::Of(c.list->GetGameObject()) : nullptr;
        if (!view) return Key{c.rect, {}};
        const Rect content = c.list->Content()->WorldRect();
        return Key{view->WorldRect(), {c.rect.x - content.x, c.rect.y - content.YMax(), c.rect.width, c.rect.height}};
    };
    auto row = [](const Rect& r) { return std::floor(-(r.YMax()) / 40.0f); };
    auto before = [&row](const Rect& a, const Rect& b) {
        if (row(a) != row(b)) return row(a) < row(b);
        return a.x < b.x;
    };
    std::vector<std::pair<Key, Candidate>> keyed;
    keyed.reserve(out.size());
    for (const Candidate& c : out) keyed.emplace_back(keyOf(c), c);
    std::stable_sort(keyed.begin(), keyed.end(), [&before](const auto& a, const auto& b) {
        if (before(a.first.at, b.first.at)) return true;
        if (before(b.first.at, a.first.at)) return false;
        return before(a.first.inList, b.first.inList);
    });
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
    return out;
}

const UiNavigator::Candidate* UiNavigator::Current(const std::vector<Candidate>& all) const {
    GameObject* selected = _ui->Events().Selected();
    for (const Candidate& c : all)
        if (&c.control->GetGameObject() == selected) return &c;
    return nullptr;
}

void UiNavigator::Focus(const Candidate& candidate) {
    if (candidate.scroll) candidate.scroll->ScrollIntoView(candidate.rect);
    _ui->Events().SetSelected(&candidate.control->GetGameObject());
}

std::vector<const UiNavigator::Candidate*> UiNavigator::TabOrder(const std::vector<Candidate>& all) {
    std::vector<const Candidate*> ordered;
    ordered.reserve(all.size());
    bool same = _tabOrder.size() == all.size();
    for (std::size_t i = 0; same && i < _tabOrder.size(); ++i) {
        const Object* control = _tabOrder[i].Get();
        auto it = std::find_if(all.begin(), all.end(),
                               [control](const Candidate& c) { return static_cast<Object*>(c.control) == control; });
        if (!control || it == all.end()) same = false;
        else ordered.push_back(&*it);
    }
    if (same) return ordered;
    // Other controls came or went: the order is taken afresh from what shows.
    ordered.clear();
    _tabOrder.clear();
    for (const Candidate& c : all) {
        ordered.push_back(&c);
        _tabOrder.emplace_back(static_cast<Object*>(c.control));
    }
    return ordered;
}

void UiNavigator::Update() {
    if (!_visible) return;
    GameObject* selected = _ui->Events().Selected();
    auto* control = selected ? selected->GetComponent<Selectable>() : nullptr;
    if (Candidate c; control && Reach(*control, c)) {
        // A focus the keys never moved follows the screen's main action as it comes into reach
        // (a CONTINUE that fades in after the offer beside it).
        if (!_defaultFocus || control->FocusFirst()) return;
        const std::vector<Candidate> all = Candidates();
        if (!all.empty() && Default(all).control->FocusFirst()) Focus(Default(all));
        return;
    }
    // The focused control went away or under a popup: the focus moves to what shows now.
    const std::vector<Candidate> all = Candidates();
    _ui->Events().SetSelected(nullptr);
    _defaultFocus = true;
    if (!all.empty()) Focus(Default(all));
}

const UiNavigator::Candidate& UiNavigator::Default(const std::vector<Candidate>& all) {
    // The control marked as the screen's main action, else the biggest one.
    return *std::max_element(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        if (a.control->FocusFirst() != b.control->FocusFirst()) return b.control->FocusFirst();
        return a.rect.width * a.rect.height < b.rect.width * b.rect.height;
    });
}

GameObject* UiNavigator::VisibleFocus() const {
    if (!_visible) return nullptr;
    GameObject* selected = _ui->Events().Selected();
    return selected && selected->ActiveInHierarchy() ? selected : nullptr;
}

void UiNavigator::Handle(const NavigationInput& input) {
    using Move = NavigationInput::Move;
    if (input.sharedWithPlay && !_sharedKeys) return;
    if (_ui->Events().IsBlocked()) return;
    const std::vector<Candidate> all = Candidates();
    const bool wasVisible = _visible;
    _visible = true;
    if (all.empty()) return;
    const Candidate* current = Current(all);
    if (!current) {
        // Nothing focused here yet: the first key shows where the focus starts and presses nothing.
        Focus(Default(all));
        _defaultFocus = true;
        return;
    }
    if (input.move == Move::Submit) {
        // A focus the player cannot see is not pressed: the key shows it first.
        if (wasVisible) _ui->Events().Submit();
        return;
    }
    _defaultFocus = false;
    if (input.move == Move::Next || input.move == Move::Previous) {
        const std::vector<const Candidate*> order = TabOrder(all);
        const auto index = static_cast<std::size_t>(std::find(order.begin(), order.end(), current) - order.begin());
        const std::size_t n = order.size();
        Focus(*order[input.move == Move::Next ? (index + 1) % n : (index + n - 1) % n]);
        return;
    }
    const Vector2 direction = input.move == Move::Up     ? Vector2(0, 1)
                              : input.move == Move::Down ? Vector2(0, -1)
                              : input.move == Move::Left ? Vector2(-1, 0)
                                                         : Vector2(1, 0);
    const Vector2 from = current->rect.Center();
    const Candidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& c : all) {
        if (&c == current) continue;
        const Vector2 d = c.rect.Center() - from;
        const float along = glm::dot(d, direction);
        if (along <= 1) continue;
        // Straight ahead beats a nearer control off to the side.
        const float across = std::abs(direction.x * d.y - direction.y * d.x);
        const float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = &c;
    }
    if (best) Focus(*best);
}

} // namespace Engine

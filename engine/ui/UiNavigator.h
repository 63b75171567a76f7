#pragma once
// Keyboard and gamepad focus over whatever the screen shows: arrows and the d-pad move it to the
// nearest control in that direction, Tab and Shift+Tab step through the controls in reading
// order, Enter, Space and the south button press the focused one. Only controls a tap would
// reach are candidates, so a popup's backdrop keeps the focus inside the popup; controls of a
// scroll view that are scrolled out of sight are candidates too, and the view scrolls to them.
// The focus shows as a ring once a key has been used and hides again at the next tap. The order
// Tab follows is kept while the same controls stay reachable, so what a focus sets moving (a list
// scrolled to it, a highlight that grows) never reshuffles it; a list's controls come one after
// another, in their order in the list, wherever it is scrolled.
#include "engine/core/Ref.h"
#include "engine/ui/IPointerSource.h"
#include "engine/ui/UiTypes.h"

#include <vector>

namespace Engine {

class GameObject;
class ScrollRect;
class Selectable;
class UiSystem;

class UiNavigator {
public:
    explicit UiNavigator(UiSystem& ui) : _ui(&ui) {}

    // Off during a run: arrows, Space, the d-pad and the south button steer and launch; Tab and
    // Enter still move and press.
    void SetSharedKeysNavigate(bool on) { _sharedKeys = on; }
    bool SharedKeysNavigate() const { return _sharedKeys; }

    void Handle(const NavigationInput& input);
    // Once a frame while the ring shows: a focus that went out of reach moves to what shows now.
    void Update();
    // A tap or click: the ring hides until the next key.
    void PointerPressed() { _visible = false; }

    // The focused control while the ring shows; null otherwise.
    GameObject* VisibleFocus() const;
    bool FocusVisible() const { return _visible; }

    struct Candidate {
        Selectable* control = nullptr;
        Rect rect;                   // screen pixels, y up
        ScrollRect* scroll = nullptr; // set when scrolling is needed to show it whole
        ScrollRect* list = nullptr;   // the scroll view it lies in, if any
    };
    // The controls a player can reach now, in reading order (top to bottom, left to right).
    std::vector<Candidate> Candidates() const;

private:
    bool Reach(Selectable& control, Candidate& out) const;
    static const Candidate& Default(const std::vector<Candidate>& all);
    const Candidate* Current(const std::vector<Candidate>& all) const;
    void Focus(const Candidate& candidate);
    std::vector<const Candidate*> TabOrder(const std::vector<Candidate>& all);

    UiSystem* _ui;
    bool _sharedKeys = true;
    bool _visible = false;
    bool _defaultFocus = false; // placed where the screen starts it, not moved by a key
    std::vector<Ref<Object>> _tabOrder; // the controls in the order Tab steps through them
};

} // namespace Engine

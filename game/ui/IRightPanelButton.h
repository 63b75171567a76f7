#pragma once
// A feature's button on the main menu's right panel. Setting RequestShow or RequestHide to true
// when it was false raises ArrangeRequested; the menu arranges once at the end of the frame.
#include "game/shell/storage/CallbackList.h"

namespace Frostmere {

class IRightPanelButton {
public:
    virtual ~IRightPanelButton() = default;
    virtual int Prio() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool RequestShow() const = 0;
    virtual void SetRequestShow(bool value) = 0;
    virtual bool RequestHide() const = 0;
    virtual void SetRequestHide(bool value) = 0;
    virtual CallbackList<>& ArrangeRequested() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace Frostmere

/*
 * Declares a popup that adds only its names to what PopupBase does, and a separate component that
 * swaps a picture, a text and colours between two states. The component is driven by its own
 * enabling and disabling and by the currency's updates, not by calls from the popup class.
 */
#pragma once
// The out-of-tickets popup and its panel, which turns from sad to happy when the tickets
// balance rises above the balance at opening.
#include "engine/core/Connection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupBase.h"
#include "game/ui/TweenTranslate.h"

#include <string>

namespace Engine {
struct Sprite;
}

namespace Frostmere::UI {

class OutOfTicketsPopup final : public PopupBaseOf<OutOfTicketsPopup> {
public:
    const char* TypeName() const override { return "OutOfTicketsPopup"; }
    // Sent in place of the popup id when the manager raises PopupShownEvent.
    std::string AnalyticsName() const override { return "out_of_tickets_offer"; }
};

class OutOfTicketsUI final : public Engine::Component {
public:
    const char* TypeName() const override { return "OutOfTicketsUI"; }

    // Either sprite may stay null; the image then keeps the one it has.
    const Engine::Sprite* _happyPenguin = nullptr;
    const Engine::Sprite* _sadPenguin = nullptr;
    std::string _positiveText = "LET'S SLIDE!";
    std::string _negativeText = "OUT OF TICKETS!";
    Engine::Color _defaultColourUI{1, 1, 1, 1}, _targetColourUI{1, 1, 1, 1};
    Engine::Color _defaultColourText{1, 1, 1, 1}, _targetColourText{1, 1, 1, 1};
    // When null, OnEnable looks the currency up through CurrencyManager instead.
    Currency* _ticketsCurrency = nullptr;
    // Punched when the panel turns happy.
    PunchScale* _happyPunch = nullptr;
    void SetParts(Engine::Image* penguin, Engine::Text* message, Engine::Image* outlineMain, Engine::Image* outlineTriangle);
    bool IsHappy() const { return _happy; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowState(bool happy);

    Engine::Ref<Engine::Image> _penguinImage, _outlineMainImage, _outlineTriangleImage;
    Engine::Ref<Engine::Text> _messageText;
    Currency* _subscribed = nullptr;
    // Held from OnEnable to OnDisable; its handler captures this, so it must not outlive the
    // panel.
    Engine::Connection _subscription;
    int _ticketsAtOpen = 0;
    bool _happy = false;
};

} // namespace Frostmere::UI

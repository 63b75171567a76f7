/*
 * Follows the tickets balance while the panel is enabled. OnEnable records the balance, subscribes
 * to its updates and shows the sad state; an update above the recorded balance turns the panel
 * happy through ShowState. OnDisable releases the subscription, and the next opening records a new
 * balance.
 */
#include "game/ui/OutOfTicketsPopup.h"

#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/CurrencyManager.h"

namespace Frostmere::UI {

void OutOfTicketsUI::SetParts(Engine::Image* penguin, Engine::Text* message, Engine::Image* outlineMain,
                              Engine::Image* outlineTriangle) {
    _penguinImage = penguin;
    _messageText = message;
    _outlineMainImage = outlineMain;
    _outlineTriangleImage = outlineTriangle;
}

void OutOfTicketsUI::OnEnable() {
    Currency* tickets = _ticketsCurrency;
    if (!tickets) CurrencyManager::TryGet("_sledpass", tickets);
    if (!tickets) return;
    _ticketsAtOpen = tickets->Value();
    _subscribed = tickets;
    _subscription = tickets->OnUpdated.Add([this](int value, bool) {
        // Opened at 0, an update to 1 turns the panel happy, and a later drop back to 0 leaves it
        // happy until the next opening.
        if (value > _ticketsAtOpen) ShowState(true);
    });
    ShowState(false);
}

void OutOfTicketsUI::OnDisable() {
    _subscription.Release();
    _subscribed = nullptr;
}

void OutOfTicketsUI::ShowState(bool happy) {
    // Punches only on the change from sad to happy, so further rises do not repeat it.
    if (happy && !_happy && _happyPunch) _happyPunch->Apply();
    _happy = happy;
    if (auto* image = _penguinImage.Get(); image && (happy ? _happyPenguin : _sadPenguin))
        image->SetSprite(happy ? _happyPenguin : _sadPenguin);
    if (auto* text = _messageText.Get()) {
        text->SetText(happy ? _positiveText : _negativeText);
        text->SetColor(happy ? _targetColourText : _defaultColourText);
    }
    for (auto* outline : {_outlineMainImage.Get(), _outlineTriangleImage.Get()})
        if (outline) outline->SetColor(happy ? _targetColourUI : _defaultColourUI);
}

} // namespace Frostmere::UI

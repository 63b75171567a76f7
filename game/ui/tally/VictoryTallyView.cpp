#include "game/ui/tally/VictoryTallyView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/tally/VictoryTallyWindow.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::UI::GameOver {

using Frostmere::UI::Palette::Blue;
using Frostmere::UI::Palette::Gold;
using Frostmere::UI::Palette::Ink;
using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;

namespace {
constexpr int CardSlots = 3; // a triple, the tickets and the air time at most
constexpr float CardWidth = 190, CardGap = 16;
const Engine::Vector2 Center{0.5f, 0.5f}, Top{0.5f, 1}, Bottom{0.5f, 0};
} // namespace

BonusCardView::BonusCardView(Engine::GameObject& root, Engine::Text& label, Engine::Text& value)
    : _root(&root), _label(&label), _value(&value) {}

void BonusCardView::Assign(const VictoryBonusConfig& config, const VictoryBonusStep& step, const std::optional<std::string>& label) {
    _id = step.BonusId;
    _style = config.RevealStyle();
    _lifted = _done = false;
    if (auto* t = _label.Get()) {
        t->SetText(label ? *label : config.DisplayName());
        t->SetColor(config.LabelColor() == Engine::Color(1, 1, 1, 1) ? Ink : config.LabelColor());
    }
    if (auto* v = _value.Get())
        v->SetText(step.IsFlat() ? "+" + Extensions::FormatIdleNumber(step.CoinDelta) : "x" + VictoryFormat::Multiplier(step.Multiplier));
    if (auto* r = _root.Get()) {
        r->SetActive(true);
        r->GetTransform().SetLocalScale({1, 1, 1});
    }
}

void BonusCardView::Clear() {
    _id.clear();
    if (auto* r = _root.Get()) r->SetActive(false);
}

void BonusCardView::PlayReveal(float, float, float) {}
void BonusCardView::PlaySlam(float, float) {}
void BonusCardView::CompleteAnimations() {}

void BonusCardView::ShowTimer(std::chrono::seconds timeLeft) {
    if (auto* v = _value.Get()) {
        const auto s = timeLeft.count();
        v->SetText(fmt::format("{:02}:{:02}", s / 60, s % 60));
    }
}

void BonusCardView::SetLifted(bool lifted) {
    _lifted = lifted;
    if (auto* r = _root.Get()) r->GetTransform().SetLocalScale(lifted ? Engine::Vector3(1.12f, 1.12f, 1) : Engine::Vector3(1, 1, 1));
}

void BonusCardView::MarkDone() {
    _done = true;
    SetLifted(false);
    if (auto* t = _label.Get()) t->SetColor(Palette::GreenShade);
}

VictoryTallyView& VictoryTallyView::Build(ScreenKit& kit, Engine::GameObject& windowObject, VictoryTallyWindow& window) {
    auto& view = windowObject.AddComponent<VictoryTallyView>();
    // Taps anywhere hurry the running step; the buttons sit above it.
    auto& tap = kit.Builder().CreateImage(windowObject, "TapCatcher", "white", {0, 0, 0, 0});
    tap.GetRectTransform()->Stretch({0, 0, 0, 0});
    auto& tapButton = tap.GetGameObject().AddComponent<Engine::Button>();
    tapButton.SetTransition(Engine::Selectable::Transition::None);
    tapButton.OnClick.AddPersistentListener([&window] { window.OnTap(); });

    auto& panel = kit.Panel(windowObject, "Panel", {760, 600}, "", Blue);
    ScreenKit::Place(panel, Center, {0, -20}, {760, 600});
    auto& title = kit.Label(panel, "Title", "YOU EARNED", 56, Gold);
    ScreenKit::Place(title.GetGameObject(), Top, {0, -14}, {700, 80}, {0.5f, 1});
    view._title = &title;

    auto box = [&](const char* name, const char* sprite, float x) -> Engine::Text& {
        auto& pill = kit.Pill(panel, name, {300, 96});
        ScreenKit::Place(pill, Top, {x, -120}, {300, 96}, {0.5f, 1});
        auto& icon = kit.Icon(pill, "Icon", sprite, {72, 72});
        ScreenKit::Place(icon.GetGameObject(), {0, 0.5f}, {52, 0}, {72, 72});
        auto& value = kit.Label(pill, "Value", "0", 52, Palette::Paper);
        ScreenKit::Place(value.GetGameObject(), Center, {36, 0}, {200, 80});
        return value;
    };
    view._coinText = &box("CoinBox", "coin", -165);
    view._gemText = &box("GemBox", "gem", 165);

    auto& bonusLabel = kit.Label(panel, "BonusLabel", "Bonuses", 34, Ink, true, false);
    ScreenKit::Place(bonusLabel.GetGameObject(), Top, {0, -236}, {600, 48}, {0.5f, 1});
    view._bonusLabel = &bonusLabel;
    auto& row = kit.Rect(panel, "BonusRow");
    ScreenKit::Place(row, Top, {0, -290}, {3 * CardWidth + 2 * CardGap, 150}, {0.5f, 1});
    view._row = &row;
    for (int i = 0; i < CardSlots; ++i) {
        auto& card = kit.Panel(row, "Card" + std::to_string(i), {CardWidth, 150}, "", Palette::Orange);
        ScreenKit::Place(card, Center, {0, 0}, {CardWidth, 150});
        auto& label = kit.Label(card, "Label", "", 26, Ink, true, false);
        ScreenKit::Place(label.GetGameObject(), Top, {0, -16}, {CardWidth - 16, 40}, {0.5f, 1});
        auto& value = kit.Label(card, "Value", "", 48, Palette::OrangeShade, true, false);
        ScreenKit::Place(value.GetGameObject(), Center, {0, -16}, {CardWidth - 16, 70});
        card.SetActive(false);
        view._cards.push_back(std::make_unique<BonusCardView>(card, label, value));
    }

    auto& triple = kit.Button(panel, "Triple", "x3 WATCH", Palette::Orange, Palette::OrangeShade, {320, 100}, 40);
    ScreenKit::Place(triple.GetGameObject(), Bottom, {-175, 36}, {320, 100}, {0.5f, 0});
    triple._onClick.AddPersistentListener([&window] { window.OnClickTripleIt(); });
    view._triple = &triple;
    auto& cont = kit.Button(panel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade, {320, 100}, 40);
    ScreenKit::Place(cont.GetGameObject(), Bottom, {175, 36}, {320, 100}, {0.5f, 0});
    cont._onClick.AddPersistentListener([&window] { window.OnClickContinue(); });
    view._continue = &cont;
    auto& hint = kit.Label(panel, "SkipHint", "TAP TO SKIP", 30, Palette::BlueShade, true, false);
    ScreenKit::Place(hint.GetGameObject(), Bottom, {0, 60}, {500, 50}, {0.5f, 0});
    hint.GetGameObject().SetActive(false);
    view._skipHint = &hint;
    window.SetView(&view);
    return view;
}

void VictoryTallyView::ResetToOffer(Currency*, Currency*, const VictoryTallyInput& input, const VictoryTallyOffer& offer) {
    for (auto& card : _cards) card->Clear();
    _order.clear();
    _tripleLocked = false;
    if (auto* t = _title.Get()) t->SetText("YOU EARNED");
    if (auto* t = _bonusLabel.Get()) t->SetText("Bonuses on offer");
    SetCoinValue(input.BaseCoins);
    SetGemValue(input.BaseGems);
    SetSkipHintVisible(false);
    if (_triple) {
        _triple->GetGameObject().SetActive(offer.TripleOffered);
        _triple->SetInteractable(true);
        if (auto* caption = _triple->GetGameObject().GetComponentInChildren<Engine::Text>())
            caption->SetText(offer.TripleBonusMultiplier >= 2 ? "x" + std::to_string(3 * offer.TripleBonusMultiplier) + " ALL" : "x3 WATCH");
    }
    if (_continue) _continue->GetGameObject().SetActive(true);
}

void VictoryTallyView::SetBonusRowVisible(bool visible) {
    if (auto* r = _row.Get()) r->SetActive(visible);
    if (auto* l = _bonusLabel.Get()) l->GetGameObject().SetActive(visible);
}

IVictoryBonusCard* VictoryTallyView::AddCard(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool inFront,
                                             const std::optional<std::string>& label) {
    for (auto& card : _cards) {
        if (!card->BonusId().empty()) continue;
        card->Assign(config, step, label);
        if (inFront) _order.insert(_order.begin(), card.get());
        else _order.push_back(card.get());
        Layout();
        return card.get();
    }
    return nullptr;
}

void VictoryTallyView::Layout() {
    const float total = static_cast<float>(_order.size()) * CardWidth + static_cast<float>(_order.size() > 0 ? _order.size() - 1 : 0) * CardGap;
    float x = -total / 2 + CardWidth / 2;
    for (auto* card : _order) {
        if (auto* rect = Engine::RectTransform::Of(card->Root())) rect->SetAnchoredPosition({x, 0});
        x += CardWidth + CardGap;
    }
}

void VictoryTallyView::RefreshBonusRow(bool) { Layout(); }

IVictoryBonusCard* VictoryTallyView::CardFor(const std::string& bonusId) {
    for (auto* card : _order)
        if (card->BonusId() == bonusId) return card;
    return nullptr;
}

void VictoryTallyView::PlayOpeningReveal(const VictoryTallyTimings&, std::int32_t baseCoins, std::int32_t baseGems,
                                         bool tripleVisible, bool bonusRowVisible) {
    SetCoinValue(baseCoins);
    SetGemValue(baseGems);
    if (_triple) _triple->GetGameObject().SetActive(tripleVisible);
    SetBonusRowVisible(bonusRowVisible);
}

void VictoryTallyView::HideContinueNow() {
    if (_continue) _continue->GetGameObject().SetActive(false);
}

void VictoryTallyView::LockTripleButton() {
    _tripleLocked = true;
    if (_triple) _triple->SetInteractable(false);
}

void VictoryTallyView::RestoreOfferButtons(bool tripleOffered) {
    _tripleLocked = false;
    if (_triple) {
        _triple->GetGameObject().SetActive(tripleOffered);
        _triple->SetInteractable(true);
    }
    if (_continue) _continue->GetGameObject().SetActive(true);
}

float VictoryTallyView::CollapseTripleButton(float duration) {
    HideTripleNow();
    return duration;
}

void VictoryTallyView::HideTripleNow() {
    if (_triple) _triple->GetGameObject().SetActive(false);
}

bool VictoryTallyView::IsTripleButtonVisible() const { return _triple && _triple->GetGameObject().ActiveSelf(); }

float VictoryTallyView::FadeTripleButton(float duration) {
    HideTripleNow();
    return duration;
}

void VictoryTallyView::SetSkipHintVisible(bool visible) {
    if (auto* h = _skipHint.Get()) h->GetGameObject().SetActive(visible);
}

void VictoryTallyView::SetTitle(const std::string& title, float, float) {
    if (auto* t = _title.Get()) t->SetText(title);
}

void VictoryTallyView::SetBonusLabel(const std::string& label) {
    if (auto* t = _bonusLabel.Get()) t->SetText(label);
}

void VictoryTallyView::SetCoinValue(std::int32_t value) {
    if (auto* t = _coinText.Get()) t->SetText(Extensions::FormatIdleNumber(value));
}

void VictoryTallyView::SetGemValue(std::int32_t value) {
    if (auto* t = _gemText.Get()) t->SetText(Extensions::FormatIdleNumber(value));
}

} // namespace Frostmere::Runtime::UI::GameOver

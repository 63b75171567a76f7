/*
 * Builds the settings panel, and the menu button that opens it, from ScreenKit widgets at fixed
 * positions. The option and link buttons hold no logic: a click goes through a small lambda to the
 * SettingsUI component on the panel, which acts on it and redraws the widgets it was given. Those
 * widgets are collected in Parts while the panel is laid out and handed over in one SetParts call.
 * The popup and the gear button are tied together by SettingsPopup::Id, and the caller gets back
 * plain, non-owning pointers.
 */
#include "game/ui/settings/SettingsScreen.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupButton.h"
#include "game/ui/PrefsIntLabel.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WidgetAnimations.h"
#include "game/ui/WidgetKitExtras.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/settings/SettingsUI.h"

#include <functional>

namespace Frostmere::UI {

namespace {

using Engine::Vector2;
// Fractions of the parent with y growing upwards, so offsets from a top anchor are negative: {40,
// -120} is 40 right of and 120 below the top left corner.
constexpr Vector2 TopLeft{0, 1}, TopRight{1, 1}, BottomLeft{0, 0};
const Engine::Color Off{0.62f, 0.67f, 0.75f, 1}, OffShade{0.45f, 0.50f, 0.58f, 1};

void OnClick(TweenButton& button, std::function<void()> action) { button._onClick.AddPersistentListener(std::move(action)); }

// A labelled switch: the name on the left, an ON or an OFF face on the right.
ImageToggle& Switch(ScreenKit& kit, Engine::GameObject& panel, const char* name, const char* caption, Vector2 at,
                    std::function<void()> click) {
    // Rows are 330 wide, so the columns at 40 and 390 cover 40 to 370 and 390 to 720, leaving a
    // margin of 40 on both sides of the 760 wide panel. Rows are 76 high in steps of 90, which
    // leaves 14 between them.
    auto& row = kit.Rect(panel, name);
    ScreenKit::Place(row, TopLeft, at, {330, 76}, {0, 1});
    auto& label = kit.Label(row, "Label", caption, 34, Palette::Ink, true, false);
    label.SetAlignment(Engine::TextAnchor::MiddleLeft);
    ScreenKit::Place(label.GetGameObject(), TopLeft, {0, 0}, {190, 76}, {0, 1});
    auto& on = kit.Button(row, "On", "ON", Palette::Green, Palette::GreenShade, {130, 70}, 34);
    ScreenKit::Place(on.GetGameObject(), TopRight, {0, -2}, {130, 70}, {1, 1});
    auto& off = kit.Button(row, "Off", "OFF", Off, OffShade, {130, 70}, 34);
    ScreenKit::Place(off.GetGameObject(), TopRight, {0, -2}, {130, 70}, {1, 1});
    // Both faces run the same action because it flips the option instead of setting it. It is
    // copied here, not moved, since it is used twice.
    OnClick(on, click);
    OnClick(off, click);
    auto& toggle = row.AddComponent<ImageToggle>();
    toggle.Setup(&on.GetGameObject(), &off.GetGameObject());
    // The option's value as a toggle: switching it on is felt, and a lamp beside the name fades
    // in and out with it. The faces take the clicks, so the toggle itself takes none.
    auto& value = row.AddComponent<HapticToggle>();
    value.SetInteractable(false);
    toggle.SetToggle(&value);
    auto& lamp = kit.Icon(row, "Lamp", "circle", {16, 16}, Palette::Green);
    ScreenKit::Place(lamp.GetGameObject(), {0, 0.5f}, {-22, 0}, {16, 16}, {0, 0.5f});
    lamp.SetRaycastTarget(false);
    auto& fade = lamp.GetGameObject().AddComponent<ToggleEffect>();
    fade._duration = 0.2f;
    // The capture refers to the ToggleEffect component, not to the local name, so the listener
    // stays valid after this function returns, for as long as the lamp lives.
    value.OnValueChanged.AddPersistentListener([&fade](bool isOn) { fade.OnToggle(isOn); });
    return toggle;
}

TweenButton& LinkButton(ScreenKit& kit, Engine::GameObject& panel, const char* name, const char* caption, Vector2 at,
                        std::function<void()> click) {
    auto& button = kit.Button(panel, name, caption, Palette::Blue, Palette::BlueShade, {300, 72}, 30);
    // Anchored at the bottom, unlike the switches, so the y in the position counts upwards from
    // the panel's lower edge.
    ScreenKit::Place(button.GetGameObject(), BottomLeft, at, {300, 72}, {0, 0});
    OnClick(button, std::move(click));
    return button;
}

} // namespace

SettingsScreen BuildSettingsScreen(ScreenKit& kit, Engine::GameObject& popups, Engine::GameObject& menu) {
    SettingsScreen s;
    auto& panel = kit.Panel(popups, "Settings", {760, 710}, "SETTINGS", Palette::Blue);
    auto& popup = panel.AddComponent<SettingsPopup>();
    popup.SetPopupId(SettingsPopup::Id);
    popup.SetHiddenScale({0.7f, 0.7f});
    // Nothing here costs anything: the currency bar steps aside, off the title and the close button.
    popup.SetCurrencyOverride({});
    s.popup = &popup;
    auto& view = panel.AddComponent<SettingsUI>();
    s.view = &view;

    // SettingsUI tests these pointers for null before using them, so a control can be left out
    // here without a change there.
    SettingsUI::Parts parts;
    parts.sfx = &Switch(kit, panel, "Sound", "SOUND", {40, -120}, [&view] { view.onClickSfx(); });
    parts.music = &Switch(kit, panel, "Music", "MUSIC", {390, -120}, [&view] { view.onClickMusic(); });
    parts.haptic = &Switch(kit, panel, "Haptics", "HAPTICS", {40, -210}, [&view] { view.onClickHaptic(); });
    parts.batterySaver = &Switch(kit, panel, "BatterySaver", "SAVER", {390, -210}, [&view] { view.onClickBatterySaver(); });
    parts.fullscreen = &Switch(kit, panel, "Fullscreen", "FULL SCREEN", {40, -300}, [&view] { view.onClickFullscreen(); });

    parts.adverts = &Switch(kit, panel, "Adverts", "ADVERTS", {40, -390}, [&view] { view.onClickAdverts(); });

    // The window size steps through the offered sizes.
    auto& window = kit.Rect(panel, "Window");
    ScreenKit::Place(window, TopLeft, {390, -300}, {330, 76}, {0, 1});
    auto& windowLabel = kit.Label(window, "Label", "WINDOW", 34, Palette::Ink, true, false);
    windowLabel.SetAlignment(Engine::TextAnchor::MiddleLeft);
    ScreenKit::Place(windowLabel.GetGameObject(), TopLeft, {0, 0}, {150, 76}, {0, 1});
    // The caption is a placeholder that SettingsUI::Refresh overwrites with the current size.
    auto& size = kit.Button(window, "Size", "1280x720", Palette::Orange, Palette::OrangeShade, {180, 70}, 28);
    ScreenKit::Place(size.GetGameObject(), TopRight, {0, -2}, {180, 70}, {1, 1});
    OnClick(size, [&view] { view.onClickResolution(); });
    parts.resolution = size.GetGameObject().GetComponentInChildren<Engine::Text>();

    auto& privacySettings = LinkButton(kit, panel, "PrivacySettings", "PRIVACY SETTINGS", {40, 108},
                                       [&view] { view.onClickPrivacySettings(); });
    // Takes the same place as PRIVACY SETTINGS. SettingsUI::UpdatePrivacySettingsButton shows at
    // most one of the two, so they must move together.
    auto& privacyPolicy = LinkButton(kit, panel, "PrivacyPolicy", "PRIVACY POLICY", {40, 108},
                                     [&view] { view.onClickPrivacyPolicy(); });
    auto& terms = LinkButton(kit, panel, "Terms", "TERMS OF USE", {420, 108}, [&view] { view.onClickTermsOfUse(); });
    auto& contact = kit.Button(panel, "Contact", "CONTACT US", Palette::Green, Palette::GreenShade, {680, 72}, 30);
    ScreenKit::Place(contact.GetGameObject(), BottomLeft, {40, 26}, {680, 72}, {0, 0});
    OnClick(contact, [&view] { view.onClickContactUs(); });
    parts.privacySettings = &privacySettings.GetGameObject();
    parts.privacyPolicy = &privacyPolicy.GetGameObject();
    parts.terms = &terms.GetGameObject();
    parts.contact = &contact.GetGameObject();
    // Beside the last switch, where a failed link says so.
    auto& notice = kit.Label(panel, "Notice", "", 24, Palette::RedShade, true, false);
    ScreenKit::Place(notice.GetGameObject(), TopLeft, {390, -390}, {330, 76}, {0, 1});
    // Hidden until SettingsUI::Open fails to open a link.
    notice.GetGameObject().SetActive(false);
    parts.notice = &notice;

    // The version and the build on one line, the user id (as long as it comes) on its own below.
    auto& info = kit.Rect(panel, "Info");
    // Fills the gap exactly: the last switch row ends at 390 + 76 = 466 below the top, and this
    // block ends at 466 + 64 = 530, where the link row begins (710 - 108 - 72 = 530). Making it
    // taller means moving its neighbours.
    ScreenKit::Place(info, TopLeft, {40, -466}, {680, 64}, {0, 1});
    // The small print fades in after the panel has opened.
    info.AddComponent<Engine::CanvasGroup>();
    auto& infoFade = info.AddComponent<ZorOrodUra::UIAnimationHelpers::UIEnableFadeAnimation>();
    infoFade.fadeDuration = 0.4f;
    infoFade.fadeDelay = 0.1f;
    // This text is a format, not a placeholder: SettingsUI::Awake keeps it and OnEnable fills it
    // in, so version 1.4 reads v1.4.
    auto& version = kit.Label(info, "Version", "v{0}", 24, Palette::Ink, false, false);
    version.SetAlignment(Engine::TextAnchor::MiddleLeft);
    ScreenKit::Place(version.GetGameObject(), TopLeft, {0, 0}, {330, 32}, {0, 1});
    auto& build = kit.Label(info, "Build", "", 24, Palette::Ink, false, false);
    build.SetAlignment(Engine::TextAnchor::MiddleRight);
    ScreenKit::Place(build.GetGameObject(), TopRight, {0, 0}, {330, 32}, {1, 1});
    auto& userId = kit.Label(info, "UserId", "", 22, Palette::Ink, false, false);
    userId.SetBestFit(true, 14, 22);
    ScreenKit::Place(userId.GetGameObject(), TopLeft, {0, -32}, {680, 32}, {0, 1});
    // Sits on the row and not on the label, because it switches the label's object off while there
    // is no user id and must itself stay enabled to hear of a new one.
    auto& userIdText = info.AddComponent<UserIdText>();
    userIdText._text = &userId;
    s.userId = &userIdText;
    info.AddComponent<BuildShaText>()._text = &build;
    parts.version = &version;
    // The view copies the struct, so the local may go. This has to happen before the view's Awake,
    // which reads the format from the version label.
    view.SetParts(parts);

    auto& close = kit.RoundButton(panel, "Close", "close", Palette::Red, Palette::RedShade, 76);
    ScreenKit::Place(close.GetGameObject(), TopRight, {-10, -10}, {76, 76}, {1, 1});
    auto& closeIn = close.GetGameObject().AddComponent<ZorOrodUra::UIAnimationHelpers::UIEnableScaleAnimation>();
    closeIn.scaleFrom = {0.6f, 0.6f, 1};
    closeIn.scaleDuration = 0.3f;
    closeIn.scaleEase = Engine::Ease::OutBack;
    OnClick(close, [&popup] { popup.Close(); });

    // The menu's gear, placed by the shape of the safe area.
    auto& area = kit.Stretch(menu, "SettingsArea");
    auto& gear = kit.RoundButton(area, "Settings", "gear", Palette::Blue, Palette::BlueShade, 96);
    // Clear of the very corner, which the developer gesture taps.
    ScreenKit::Place(gear.GetGameObject(), TopLeft, {24, -130}, {96, 96}, {0, 1});
    auto& opens = gear.GetGameObject().AddComponent<PopupButton>();
    opens._popupId = SettingsPopup::Id;
    opens._mode = PopupOpenMode::Enqueue;
    OnClick(gear, [&opens] { opens.OpenPopup(); });
    s.gear = &opens;
    auto& placement = area.AddComponent<SettingsButtonController>();
    placement._settingsButton = Engine::RectTransform::Of(gear.GetGameObject());
    // The controller's defaults are offsets from the top right corner, so the anchor and both
    // positions are replaced together. With the two positions equal, Place gives the same spot for
    // every aspect ratio.
    placement._anchor = TopLeft;
    placement._inRowPosition = {24, -130};
    // The store and skins buttons sit under it on every shape of screen.
    placement._loweredPosition = {24, -130};
    return s;
}

} // namespace Frostmere::UI

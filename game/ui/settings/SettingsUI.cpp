/*
 * Runs the settings screen: clicks change the options held by Settings and DisplaySettings, and
 * the widgets are then redrawn from what those hold, so the screen keeps no copy of an option.
 * Inject supplies the services and SetParts the widgets; Awake saves the version format before
 * OnEnable writes over it. Enabling the screen refreshes links, version and switches. Links and
 * the support mail go out through Open, which shows a notice on failure. The smaller components
 * place the menu button and fill the user id and build labels.
 */
#include "game/ui/settings/SettingsUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/services/DeviceInfo.h"
#include "game/analytics/IAnalyticsProvider.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/settings/DisplaySettings.h"
#include "game/shell/settings/Settings.h"
#include "game/ui/PrefsIntLabel.h"

#include <fmt/format.h>

namespace Frostmere::UI {

namespace {

// A label's authored "{0}" format with one text; a broken format shows the text alone.
std::string FormatOne(const std::string& format, const std::string& value) {
    // fmt::runtime is needed because the format is known only at run time. "id:{0}" with "abc"
    // gives "id:abc"; "id:{1}" asks for a missing argument, throws, and gives "abc".
    try {
        return fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error&) {
        return value;
    }
}

void Show(ImageToggle* toggle, bool on) {
    if (toggle) toggle->SetActive(on);
}

} // namespace

void SettingsUI::Setup(ILevelsProgressionTracker* levelsManager, Analytics::IAnalyticsProvider* analyticsProvider) {
    // Neither pointer is owned, and either may be null: SupportMailLink then falls back to level 1
    // or an empty user id.
    _levelsManager = levelsManager;
    _analyticsProvider = analyticsProvider;
}

void SettingsUI::SetSystem(const Engine::DeviceInfo* device, SettingsLinks links, IPrivacyConsent* consent) {
    _device = device;
    _links = std::move(links);
    _consent = consent;
}

void SettingsUI::Inject(Engine::Container& container) {
    // A build without analytics has no user id: the footer's line stays empty.
    Setup(&container.Resolve<ILevelsProgressionTracker>(), container.TryResolve<Analytics::IAnalyticsProvider>());
    // The consent dialog belongs to a publisher SDK; desktop builds have none.
    SetSystem(&container.Resolve<Engine::DeviceInfo>(), container.Resolve<SettingsLinks>(),
              container.TryResolve<IPrivacyConsent>());
}

void SettingsUI::SetParts(const Parts& parts) { _parts = parts; }

void SettingsUI::Awake() {
    // The label still holds its format at this point. Once OnEnable has filled it in, the {0} is
    // gone, so it has to be saved here.
    if (_parts.version) _versionFormat = _parts.version->GetText();
    Refresh();
}

void SettingsUI::OnEnable() {
    UpdatePrivacySettingsButton();
    ShowLinks();
    if (_parts.version) _parts.version->SetText(FormatOne(_versionFormat, Engine::DeviceInfo::ApplicationVersion()));
    // Options can change while the screen is disabled, so the widgets are read afresh each time it
    // is enabled.
    Refresh();
}

void SettingsUI::Refresh() {
    Show(_parts.sfx, Settings::SFX());
    Show(_parts.music, Settings::Music());
    Show(_parts.haptic, Settings::Haptic());
    Show(_parts.batterySaver, Settings::BatterySaverMode());
    Show(_parts.fullscreen, DisplaySettings::Fullscreen());
    Show(_parts.adverts, Settings::Adverts());
    if (_parts.resolution) _parts.resolution->SetText(DisplaySettings::Resolution().ToString());
}

void SettingsUI::onClickSfx() {
    // The value is read back after it is set, here and in the other switch handlers, so the face
    // shows what is really stored, not what was asked for.
    Settings::SetSFX(!Settings::SFX());
    Show(_parts.sfx, Settings::SFX());
}

void SettingsUI::onClickMusic() {
    Settings::SetMusic(!Settings::Music());
    Show(_parts.music, Settings::Music());
}

void SettingsUI::onClickHaptic() {
    Settings::SetHaptic(!Settings::Haptic());
    Show(_parts.haptic, Settings::Haptic());
}

void SettingsUI::onClickBatterySaver() {
    Settings::SetBatterySaverMode(!Settings::BatterySaverMode());
    Show(_parts.batterySaver, Settings::BatterySaverMode());
}

void SettingsUI::onClickFullscreen() {
    DisplaySettings::SetFullscreen(!DisplaySettings::Fullscreen());
    Show(_parts.fullscreen, DisplaySettings::Fullscreen());
}

void SettingsUI::onClickAdverts() {
    Settings::SetAdverts(!Settings::Adverts());
    Show(_parts.adverts, Settings::Adverts());
}

void SettingsUI::onClickResolution() {
    DisplaySettings::NextResolution();
    if (_parts.resolution) _parts.resolution->SetText(DisplaySettings::Resolution().ToString());
}

bool SettingsUI::ShouldShowPrivacySettings() const {
    // Without a consent dialog the state counts as 4, unknown, which hides the button. Only states
    // 1 and 2 show it.
    const int state = _consent ? _consent->ConsentState() : 4;
    return state == 1 || state == 2;
}

void SettingsUI::UpdatePrivacySettingsButton() {
    const bool settings = ShouldShowPrivacySettings();
    if (_parts.privacySettings) _parts.privacySettings->SetActive(settings);
    // The policy link stands in when the settings button is hidden, as both occupy one place. With
    // no policy address either, the place stays empty.
    if (_parts.privacyPolicy) _parts.privacyPolicy->SetActive(!settings && !_links.privacyPolicyUrl.empty());
}

void SettingsUI::ShowLinks() {
    // A button whose address this build has not got would do nothing: it is not offered.
    if (_parts.terms) _parts.terms->SetActive(!_links.termsUrl.empty());
    if (_parts.contact) _parts.contact->SetActive(!_links.supportAddress.empty());
    // Clears a failure left from the last time the screen was open.
    if (_parts.notice) _parts.notice->GetGameObject().SetActive(false);
}

void SettingsUI::onClickPrivacySettings() {
    if (_consent) _consent->ShowPrivacySettings();
}

void SettingsUI::Open(const std::string& url) {
    // An empty address or a missing device ends quietly; the notice is kept for a link that was
    // tried and refused.
    if (url.empty() || !_device) return;
    if (_device->OpenUrl(url)) return;
    if (_parts.notice) {
        _parts.notice->SetText("Could not open the link.\nPlease try again later.");
        _parts.notice->GetGameObject().SetActive(true);
    }
}

void SettingsUI::onClickPrivacyPolicy() { Open(_links.privacyPolicyUrl); }
void SettingsUI::onClickTermsOfUse() { Open(_links.termsUrl); }

void SettingsUI::onClickContactUs() {
    // Checked here because SupportMailLink never returns an empty string: without an address it
    // would still start with "mailto:?subject=", which Open would accept.
    if (_links.supportAddress.empty()) return;
    Open(SupportMailLink());
}

std::string SettingsUI::SupportMailLink() const {
    const std::string userId = _analyticsProvider ? _analyticsProvider->UserId() : "";
    // The index counts from 0 and players count from 1, so index 41 is reported as level 42.
    const int level = _levelsManager ? _levelsManager->OverallLevelIndex() + 1 : 1;
    std::string body = "\n--- Please write your message ABOVE this line ---\n\n--- Technical Information (automatically "
                       "generated) ---\nUser ID: " +
                       userId + "\n";
    body += fmt::format("Current Level: {}\n", level);
    body += "App Version: " + Engine::DeviceInfo::ApplicationVersion();
    body += "\nDevice Model: " + (_device ? _device->DeviceModel() : std::string());
    body += "\nOperating System: " + GetShortOSInfo(_device ? _device->OperatingSystem() : std::string()) + "\n";
    body += fmt::format("Platform: {}\n\n", _device ? _device->PlatformName() : std::string("Linux"));
    const std::string subject = "Brindlehop Support Request";
    // Subject and body are escaped so that their spaces, line breaks and any & cannot break up the
    // link. The address goes in as it is and must already be valid there.
    return "mailto:" + _links.supportAddress + "?subject=" + EscapeDataString(subject) + "&body=" + EscapeDataString(body);
}

std::string SettingsUI::EscapeDataString(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The bytes are read as unsigned so that c >> 4 stays within 0 to 15 for non-ASCII text. A
    // space (0x20) becomes %20, and é, two bytes in UTF-8, becomes %C3%A9.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

std::string SettingsUI::GetShortOSInfo(std::string_view os) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    };
    auto without = [](std::string_view s, std::string_view part) {
        std::string r(s);
        // Searches from the start again after each removal, until none is left. The part must not
        // be empty, or the loop would never end.
        for (auto at = r.find(part); at != std::string::npos; at = r.find(part)) r.erase(at, part.size());
        return r;
    };
    // "Android OS 13 / API-33 (AB1/22)" is cut at the first slash, giving version 13. The rest is
    // cut at the next slash and then at the first blank, leaving API-33, so the result is "Android
    // 13 (API 33)". Without a slash the text is returned unchanged.
    if (os.starts_with("Android OS")) {
        const auto slash = os.find('/');
        if (slash == std::string_view::npos) return std::string(os);
        // trim returns a view into the temporary made by without, so it is copied into a string
        // within the same statement.
        const std::string version(trim(without(os.substr(0, slash), "Android OS")));
        std::string_view rest = os.substr(slash + 1);
        if (const auto next = rest.find('/'); next != std::string_view::npos) rest = rest.substr(0, next);
        std::string_view api = trim(rest);
        if (const auto blank = api.find(' '); blank != std::string_view::npos) api = api.substr(0, blank);
        return "Android " + version + " (API " + without(api, "API-") + ")";
    }
    if (os.starts_with("iPhone OS")) return "iOS " + std::string(trim(without(os, "iPhone OS")));
    return std::string(os);
}

void SettingsButtonController::Place() {
    auto* button = _settingsButton.Get();
    auto* area = Engine::RectTransform::Of(GetGameObject());
    if (!button || !area) return;
    button->SetAnchors(_anchor, _anchor);
    const Engine::Vector2 size = area->Size();
    // A height of 0, before layout, would divide by zero and counts as not in the row. At the
    // default limit of 0.5, an area of 500 by 900 (0.56) is in the row and 400 by 900 (0.44) is
    // lowered.
    const bool inRow = size.y > 0 && size.x / size.y >= _minAspectRatioForRow;
    button->SetAnchoredPosition(inRow ? _inRowPosition : _loweredPosition);
}

void SettingsButtonController::OnEnable() {
    // Remembering the size first keeps LateUpdate from placing the button a second time.
    if (auto* area = Engine::RectTransform::Of(GetGameObject())) _lastSize = area->Size();
    Place();
}

void SettingsButtonController::LateUpdate() {
    // A change of the safe area's size places the button once, at the end of that frame.
    auto* area = Engine::RectTransform::Of(GetGameObject());
    if (!area || area->Size() == _lastSize) return;
    _lastSize = area->Size();
    Place();
}

// A build without analytics has no user id, and the label stays hidden.
void UserIdText::Inject(Engine::Container& container) { Construct(container.TryResolve<Analytics::IAnalyticsProvider>()); }

void UserIdText::OnEnable() {
    // The callback captures this, so the connection is held and OnDisable releases it. The Refresh
    // that follows shows an id that was already known before subscribing.
    if (_analyticsProvider) _userIdChanged = _analyticsProvider->SubscribeUserIdChanged([this] { Refresh(); });
    Refresh();
}

void UserIdText::OnDisable() { _userIdChanged.Release(); }

void UserIdText::Refresh() {
    auto* text = _text.Get();
    if (!text) return;
    const std::string id = _analyticsProvider ? _analyticsProvider->UserId() : "";
    text->GetGameObject().SetActive(!id.empty());
    if (!id.empty()) text->SetText(FormatOne(_format, id));
}

void BuildShaText::OnEnable() {
    auto* text = _text.Get();
    if (!text) return;
    // The flag alone decides the source: buildId is read only when useBuildOfThisBinary is false.
    const std::string id = useBuildOfThisBinary ? Engine::DeviceInfo::BuildId() : buildId;
    text->GetGameObject().SetActive(!id.empty());
    if (!id.empty()) text->SetText(FormatOne(_format, id));
}

void BuildShaText::OnDisable() {
    if (auto* text = _text.Get()) text->GetGameObject().SetActive(false);
}

} // namespace Frostmere::UI

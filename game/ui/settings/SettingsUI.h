#pragma once
// The settings screen: switches for sound effects, music, haptics, the battery saver and adverts, the
// desktop's full screen and window size, the privacy and terms links, a support mail with a
// technical footer, and the version, user id and build labels. The options themselves belong to
// Settings and DisplaySettings; this screen flips them and mirrors them.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupBase.h"

#include <string>
#include <string_view>

namespace Engine {
class DeviceInfo;
class GameObject;
} // namespace Engine

namespace Frostmere {
class ILevelsProgressionTracker;
}
namespace Frostmere::Analytics {
class IAnalyticsProvider;
}

namespace Frostmere::UI {

class ImageToggle;

class SettingsPopup final : public PopupBaseOf<SettingsPopup> {
public:
    static constexpr const char* Id = "Settings";
    const char* TypeName() const override { return "SettingsPopup"; }
};

// The game's addresses the screen opens; the buttons of empty ones are hidden.
struct SettingsLinks {
    std::string supportAddress;
    std::string privacyPolicyUrl;
    std::string termsUrl;
};

// The publisher's consent dialog, where there is one.
class IPrivacyConsent {
public:
    virtual ~IPrivacyConsent() = default;
    // UA 0, NPA 1, PA 2, NE 3, UNKNOWN 4.
    virtual int ConsentState() const = 0;
    virtual void ShowPrivacySettings() = 0;
};

class SettingsUI final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "SettingsUI"; }

    void Setup(ILevelsProgressionTracker* levelsManager, Analytics::IAnalyticsProvider* analyticsProvider);
    void SetSystem(const Engine::DeviceInfo* device, SettingsLinks links, IPrivacyConsent* consent);
    void Inject(Engine::Container& container) override;

    struct Parts {
        ImageToggle* sfx = nullptr;
        ImageToggle* music = nullptr;
        ImageToggle* haptic = nullptr;
        ImageToggle* batterySaver = nullptr;
        ImageToggle* fullscreen = nullptr;
        ImageToggle* adverts = nullptr;
        Engine::Text* resolution = nullptr;
        Engine::GameObject* privacySettings = nullptr;
        Engine::GameObject* privacyPolicy = nullptr;
        Engine::GameObject* terms = nullptr;
        Engine::GameObject* contact = nullptr;
        // Says so when a link could not be opened.
        Engine::Text* notice = nullptr;
        Engine::Text* version = nullptr;
    };
    void SetParts(const Parts& parts);

    void onClickSfx();
    void onClickMusic();
    void onClickHaptic();
    void onClickBatterySaver();
    void onClickFullscreen();
    void onClickAdverts();
    void onClickResolution();
    void onClickPrivacySettings();
    void onClickPrivacyPolicy();
    void onClickTermsOfUse();
    void onClickContactUs();
    void UpdatePrivacySettingsButton();

    bool ShouldShowPrivacySettings() const;
    // The support link the contact button opens.
    std::string SupportMailLink() const;
    static std::string GetShortOSInfo(std::string_view os);
    // RFC 3986: everything but the unreserved characters escaped.
    static std::string EscapeDataString(std::string_view text);

    void Awake() override;
    void OnEnable() override;

private:
    void Refresh();
    void ShowLinks();
    void Open(const std::string& url);

    Parts _parts;
    ILevelsProgressionTracker* _levelsManager = nullptr;
    Analytics::IAnalyticsProvider* _analyticsProvider = nullptr;
    const Engine::DeviceInfo* _device = nullptr;
    IPrivacyConsent* _consent = nullptr;
    SettingsLinks _links;
    std::string _versionFormat;
};

// Puts the settings button in the row of top buttons on wide enough safe areas, lower otherwise.
class SettingsButtonController final : public Engine::Component {
public:
    const char* TypeName() const override { return "SettingsButtonController"; }
    Engine::Ref<Engine::RectTransform> _settingsButton;
    float _minAspectRatioForRow = 0.5f;
    Engine::Vector2 _anchor{1, 1};
    Engine::Vector2 _inRowPosition{-128, -224};
    Engine::Vector2 _loweredPosition{-128, -430};

    void Place();
    void OnEnable() override;
    void LateUpdate() override;

private:
    Engine::Vector2 _lastSize{-1, -1};
};

class UserIdText final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "UserIdText"; }
    Engine::Ref<Engine::Text> _text;
    std::string _format = "id:{0}";
    void Construct(Analytics::IAnalyticsProvider* analyticsProvider) { _analyticsProvider = analyticsProvider; }
    void Inject(Engine::Container& container) override;
    void OnEnable() override;
    void OnDisable() override;
    void Refresh();

private:
    Analytics::IAnalyticsProvider* _analyticsProvider = nullptr;
    Engine::Connection _userIdChanged;
};

class BuildShaText final : public Engine::Component {
public:
    const char* TypeName() const override { return "BuildShaText"; }
    Engine::Ref<Engine::Text> _text;
    std::string _format = "r{0}";
    // The build id; the build's own when unset.
    std::string buildId;
    bool useBuildOfThisBinary = true;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Frostmere::UI

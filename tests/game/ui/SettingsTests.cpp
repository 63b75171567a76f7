// The settings screen on the menu: opened by the gear, its switches flip and store the options,
// its links go out only as http(s) or mailto, and the support mail carries its footer.
#include "ScreenFixture.h"

#include "engine/storage/KeyValueStore.h"
#include "tests/TestSupport.h"
#include "game/shell/settings/DisplaySettings.h"
#include "game/shell/utility/MetricSystemUtility.h"
#include "game/ui/ProgressBar.h"
#include "game/shell/settings/IFrameRateTarget.h"
#include "game/shell/settings/Settings.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/settings/SettingsUI.h"

#include <string>

namespace ScreenTest {
namespace {

// Both constants are object paths in the scene. The helpers below append a row or button name to
// Panel, so "Music/Off" becomes "UI/Safe/Popups/Settings/Music/Off".
constexpr const char* Panel = "UI/Safe/Popups/Settings";
constexpr const char* Gear = "UI/Safe/Screens/Menu/SettingsArea/Settings";

// Stores its calls in order instead of touching a window. Comparing a whole list therefore checks
// how often a setter was called as well as with what.
class FakeDisplay final : public IDisplayTarget {
public:
    void SetFullscreen(bool on) override { fullscreen.push_back(on); }
    void SetResolution(DisplayResolution r) override { sizes.push_back(r); }
    std::vector<bool> fullscreen;
    std::vector<DisplayResolution> sizes;
};

// Offers 60 and 90 Hz, so a test can tell whether the higher rate is picked. The target starts at
// 0, which no check expects, so a call that never came would show.
class FakeFrameRate final : public IFrameRateTarget {
public:
    std::vector<double> DisplayRefreshRates() const override { return {60, 90}; }
    void SetTargetFrameRate(int fps) override { target = fps; }
    int TargetFrameRate() const override { return target; }
    int target = 0;
};

class SettingsScreenTest : public ScreenFixture {
protected:
    // Settings is static and keeps its state between tests, so it is reset first. The environment
    // has to be in place before Init, because Init applies the stored options to the display and
    // frame rate given there.
    SettingsScreenTest() {
        Settings::Reset();
        Settings::SetEnvironment({&frameRate, nullptr, {}, {}, &display});
        Settings::Init();
    }
    ~SettingsScreenTest() override { Settings::Reset(); }
    // Lets half a second pass after the click before it looks for the panel. A failed ASSERT
    // returns from Open alone, so the calling test still runs its next lines.
    void Open() {
        ASSERT_TRUE(driver.Click(Gear));
        Step(0.5);
        ASSERT_TRUE(Shown(Panel));
    }
    // A switch has an "On" and an "Off" child, and its state is read from whether "On" is shown.
    // Clicks name the child for the current state: "Music/Off" is pressed to turn music on.
    bool On(const char* row) { return Shown((std::string(Panel) + "/" + row + "/On").c_str()); }
    // Keeps the driver's answer from before the step, then runs a tenth of a second so that
    // callers see the screen after it has reacted.
    bool Click(const std::string& part) {
        const bool clicked = driver.Click(std::string(Panel) + "/" + part);
        Step(0.1);
        return clicked;
    }
    FakeDisplay display;
    FakeFrameRate frameRate;
};

} // namespace

TEST_F(SettingsScreenTest, TheGearOpensTheScreenWhoseSwitchesFlipStoreAndMirrorTheOptions) {
    Open();
    auto image = Screenshot("screen-settings.png");
    // Fresh install: sound and haptics on, music and the saver off, windowed.
    EXPECT_TRUE(On("Sound"));
    EXPECT_FALSE(On("Music"));
    EXPECT_TRUE(On("Haptics"));
    EXPECT_FALSE(On("BatterySaver"));
    EXPECT_FALSE(On("Fullscreen"));
    EXPECT_EQ(Find("UI/Safe/Popups/Settings/Window/Size")->GetComponentInChildren<Engine::Text>()->GetText(), "1280x720");
    // Without a consent SDK the privacy policy shows in place of the privacy settings.
    EXPECT_TRUE(Shown("UI/Safe/Popups/Settings/PrivacyPolicy"));
    EXPECT_FALSE(Shown("UI/Safe/Popups/Settings/PrivacySettings"));
    EXPECT_EQ(Find("UI/Safe/Popups/Settings/Info/Version")->GetComponent<Engine::Text>()->GetText(),
              "v" + Engine::DeviceInfo::ApplicationVersion());
    // The user id is empty in this setup, as the support mail in the next test also shows, and its
    // row stays hidden.
    EXPECT_FALSE(Shown("UI/Safe/Popups/Settings/Info/UserId"));

    // The change is checked in three places: the option itself, the switch on screen and the
    // store. The fallback of -1 is neither on nor off, so a value that was never stored fails the
    // check.
    ASSERT_TRUE(Click("Music/Off"));
    EXPECT_TRUE(Settings::Music());
    EXPECT_TRUE(On("Music"));
    EXPECT_EQ(LocalStorage::GetInt("options_music", -1), 1);
    ASSERT_TRUE(Click("Sound/On"));
    EXPECT_FALSE(Settings::SFX());
    EXPECT_EQ(LocalStorage::GetInt("options_sfx", -1), 0);
    // The saver brings the target down to 30. Turning it off again goes back to 90, the higher of
    // the two rates the fake offers.
    ASSERT_TRUE(Click("BatterySaver/Off"));
    EXPECT_EQ(frameRate.target, 30);
    ASSERT_TRUE(Click("BatterySaver/On"));
    EXPECT_EQ(frameRate.target, 90);
    ASSERT_TRUE(Click("Fullscreen/Off"));
    // The list must hold this one call, so neither Init nor opening the screen may have set
    // fullscreen before the click.
    EXPECT_EQ(display.fullscreen, (std::vector<bool>{true}));
    ASSERT_TRUE(Click("Fullscreen/On"));
    // One click moves from 1280x720 to the next size, 1600x900. The check reads only the newest
    // call, whatever sizes were set before it.
    ASSERT_TRUE(Click("Window/Size"));
    EXPECT_EQ(DisplaySettings::Resolution(), (DisplayResolution{1600, 900}));
    EXPECT_EQ(display.sizes.back(), (DisplayResolution{1600, 900}));

    // The next start reads and applies them.
    Settings::Reset();
    // Fresh fakes start empty, so what they hold after Init comes from the stored options and not
    // from the clicks above. LocalStorage is left as it is for that reason.
    FakeDisplay next;
    FakeFrameRate nextRate;
    Settings::SetEnvironment({&nextRate, nullptr, {}, {}, &next});
    Settings::Init();
    EXPECT_TRUE(Settings::Music());
    EXPECT_FALSE(Settings::SFX());
    EXPECT_TRUE(Settings::Haptic());
    EXPECT_EQ(nextRate.target, 90);
    EXPECT_FALSE(DisplaySettings::Fullscreen());
    // Comparing the whole list shows that the start sets the window size once, straight to the
    // stored one, without passing through the default.
    EXPECT_EQ(next.sizes, (std::vector<DisplayResolution>{{1600, 900}}));

    ASSERT_TRUE(Click("Close"));
    Step(0.5);
    EXPECT_FALSE(Shown(Panel));
}

TEST_F(SettingsScreenTest, LinksAndTheSupportMailGoOutThroughTheCheckedOpener) {
    Open();
    ASSERT_TRUE(Click("PrivacyPolicy"));
    ASSERT_TRUE(Click("Terms"));
    ASSERT_TRUE(Click("Contact"));
    // Stops the test here if a link is missing, because the lines below index all three entries.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://brindlehop.example/privacy");
    EXPECT_EQ(opened[1], "https://brindlehop.example/terms");
    const std::string& mail = opened[2];
    // With a start position of 0, rfind can match only at the beginning, which makes this a test
    // for the prefix.
    EXPECT_EQ(mail.rfind("mailto:help@brindlehop.example?subject=Brindlehop%20Support%20Request&body=", 0), 0u) << mail;
    // The body is percent-encoded: %20 is a space, %3A a colon and %0A a line break, so this looks
    // for the line "Current Level: 3".
    EXPECT_NE(mail.find("Current%20Level%3A%203%0A"), std::string::npos) << mail;
    // Nothing stands between the space after the colon and the line break: the line is kept even
    // when the id is empty.
    EXPECT_NE(mail.find("User%20ID%3A%20%0A"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Platform%3A%20Linux%0A%0A"), std::string::npos) << mail;
    // A raw space anywhere would mean that some part was joined to the link without being escaped.
    EXPECT_EQ(mail.find(' '), std::string::npos);

    // Addresses from the settings file that are not web or mail links never reach the system.
    opened.clear();
    // The list covers different reasons to refuse: a scheme that is not allowed, an allowed scheme
    // with a space or line break inside, and text that lacks the colon after the scheme.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "ftp://x.example", "https://a b.example",
                            "mailto:me@x.example\nrm -rf", "HTTPS//no-colon"}) {
        // The same bad address fills both link fields, so the privacy and the terms handler are
        // each tried with it.
        screens.settings.view->SetSystem(&device, {"", bad, bad}, nullptr);
        screens.settings.view->onClickPrivacyPolicy();
        screens.settings.view->onClickTermsOfUse();
    }
    EXPECT_TRUE(opened.empty());
    // An address that is not set does nothing, the mail included.
    screens.settings.view->SetSystem(&device, {}, nullptr);
    screens.settings.view->onClickContactUs();
    EXPECT_TRUE(opened.empty());
}

TEST(SettingsTexts, ShortOperatingSystemTextsAndEscaping) {
    using Frostmere::UI::SettingsUI;
    // The Android text is shortened only when it carries an API level; without one it stays whole.
    // The Linux text also contains a slash but is left alone, so a slash by itself is not what
    // triggers the shortening.
    const std::pair<const char*, const char*> cases[] = {
        {"Android OS 13 / API-33 (TP1A.220624.014/1234)", "Android 13 (API 33)"},
        {"Android OS 13", "Android OS 13"},
        {"iPhone OS 17.2", "iOS 17.2"},
        {"Linux 6.1.0 / Debian GNU/Linux 12", "Linux 6.1.0 / Debian GNU/Linux 12"}};
    for (const auto& [os, shortText] : cases) EXPECT_EQ(SettingsUI::GetShortOSInfo(os), shortText) << os;
    // Letters, digits and "-_.~" stay as they are, and other bytes become % with two capital hex
    // digits. The last letter is two bytes in UTF-8, C3 A9, and each byte is escaped by itself.
    EXPECT_EQ(SettingsUI::EscapeDataString("a-Z_0.~ &?=/\n\xC3\xA9"), "a-Z_0.~%20%26%3F%3D%2F%0A%C3%A9");
}

TEST(SettingsTexts, StoredWindowSizesThatAreNotOfferedFallBack) {
    TestSupport::TempDir dir;
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
    // Several of these look close to an offered size. "1600x900x2" and "1600 x 900" show that the
    // whole text has to match, and "99999x99999" is well formed but not in the list.
    for (const char* stored : {"", "1600x", "x900", "99999x99999", "1600x900x2", "-1280x720", "1600 x 900"}) {
        LocalStorage::SetString(DisplaySettings::ResolutionKey, stored);
        FakeDisplay display;
        DisplaySettings::Init(&display);
        EXPECT_EQ(DisplaySettings::Resolution(), DisplaySettings::Resolutions().front()) << stored;
    }
    DisplaySettings::Reset();
    // The store's file lies in the temporary folder, so the static reference to it is let go
    // before the folder object ends.
    LocalStorage::SetStore(nullptr);
}

TEST_F(SettingsScreenTest, TheGearSitsInTheRowFromHalfAsWideAsHighAndLowerOnNarrowerAreas) {
    auto* placement = Find("UI/Safe/Screens/Menu/SettingsArea")->GetComponent<SettingsButtonController>();
    auto* gear = Engine::RectTransform::Of(*Find(Gear));
    // The test sets its own anchor and positions, so changing the values in the scene does not
    // break it.
    placement->_anchor = {1, 1};
    placement->_inRowPosition = {-128, -224};
    placement->_loweredPosition = {-128, -430};
    struct Case {
        Engine::Vector2 screen, position;
    };
    // The limit is width divided by height. 1000/2000 is exactly 0.5 and still counts as in the
    // row, while 998/2000 is 0.499 and lowers the gear. The last case, about 1.78, also shows that
    // it moves back up.
    const Case cases[] = {{{1000, 2000}, {-128, -224}}, {{998, 2000}, {-128, -430}}, {{1280, 720}, {-128, -224}}};
    for (const Case& c : cases) {
        ui.SetScreen(c.screen);
        Step(0.1);
        EXPECT_EQ(gear->AnchoredPosition(), c.position) << c.screen.x;
        EXPECT_EQ(gear->AnchorMin(), Engine::Vector2(1, 1));
    }
}

} // namespace ScreenTest

namespace ScreenTest {

TEST_F(SettingsScreenTest, AnImperialPlayerReadsMilesUnderTheMphLabel) {
    game.Launch();
    Step(0.5);
    auto text = [&](const char* path) { return Find(path)->GetComponent<Engine::Text>()->GetText(); };
    // The second argument acts as metres per second: 30 times 3.6 is the 108 km/h expected below,
    // and 30 times 2.237 is about 67 mph.
    game.Ride(100, 30);
    EXPECT_EQ(text("UI/Safe/Screens/Hud/Speed/Unit"), "km/h");
    EXPECT_EQ(text("UI/Safe/Screens/Hud/Speed/Value"), "108");
    const float fill = screens.hud->GetGameObject().GetComponentInChildren<FillProgressBar>()->Value01();
    Utility::MetricSystemUtility::SetIsImperial(true);
    // The hud is told to look at the unit again after the switch, before the next ride is shown.
    screens.hud->UpdateCountryCode();
    game.Ride(100, 30);
    EXPECT_EQ(text("UI/Safe/Screens/Hud/Speed/Unit"), "mph");
    EXPECT_EQ(text("UI/Safe/Screens/Hud/Speed/Value"), "67");
    // The speed is the same in both units, so only the number and its label may change and the bar
    // has to stay where it was.
    EXPECT_NEAR(screens.hud->GetGameObject().GetComponentInChildren<FillProgressBar>()->Value01(), fill, 1e-5f);
    // The unit choice is static and would otherwise stay imperial for tests that run later.
    Utility::MetricSystemUtility::Reset();
}

} // namespace ScreenTest

/*
 * Checks what the program learns about its host: language and region, which links it will open,
 * and basic machine facts. Locale and link tests replace the environment lookup and the URL
 * launcher with lambdas, so results do not depend on the user's settings and no browser starts.
 * The last test reads the real host and expects Linux.
 */
#include "engine/core/Log.h"
#include "engine/services/DeviceInfo.h"

#include <gtest/gtest.h>

#include <map>

using Engine::DeviceInfo;

TEST(DeviceInfo, CultureAndRegionFromTheLocale) {
    struct Case {
        const char* locale;
        const char* culture;
        const char* region;
    };
    // Encoding and modifier are cut off and the region is upper-cased, so pt_br gives pt-BR. A
    // region that is not two letters, such as 419 or U1, is dropped while the language stays; a
    // one-letter language empties the whole result.
    const Case cases[] = {
        {"en_US.UTF-8", "en-US", "US"},
        {"de_DE.UTF-8@euro", "de-DE", "DE"},
        {"pt_br", "pt-BR", "BR"},
        {"fr", "fr", ""},
        {"es_419.UTF-8", "es", ""},
        {"C", "", ""},
        {"POSIX", "", ""},
        {"C.UTF-8", "", ""},
        {"", "", ""},
        {"e_US", "", ""},
        {"en_U1", "en", ""},
        {"../../etc", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(DeviceInfo::CultureFromLocale(c.locale), c.culture);
        EXPECT_EQ(DeviceInfo::RegionOf(DeviceInfo::CultureFromLocale(c.locale)), c.region);
    }

    // LC_ALL wins over LANG; an empty LC_ALL does not count.
    std::map<std::string, std::string> env = {{"LC_ALL", ""}, {"LANG", "en_GB.UTF-8"}};
    DeviceInfo device;
    device.SetEnvironment([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(device.Culture(), "en-GB");
    env["LC_ALL"] = "en_US.UTF-8";
    // The variable changed after the previous call, so this passes only if the environment is read
    // again each time.
    EXPECT_EQ(device.Region(), "US");
    env.clear();
    EXPECT_EQ(device.Culture(), "");
}

TEST(DeviceInfo, OpensOnlyWebAndMailLinks) {
    std::vector<std::string> opened;
    DeviceInfo device;
    device.SetUrlLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is matched without regard to case, web links need "//" and a host, and a space or
    // line break anywhere refuses the link.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"mailto:support@example.org?subject=Hi%20there&body=a%0Ab", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--help", false},
        {"https:example.org", false},
        {"https:///path", false},
        {"mailto:", false},
        {"--help", false},
        {"", false},
    };
    Engine::LogCapture log;
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(device.OpenUrl(c.url), c.opens);
        refused += c.opens ? 0 : 1;
    }
    // Three of the thirteen cases open, so the launcher must not have run for the other ten, and
    // each of those leaves one log entry.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(log.Count("Refused to open a link"), refused);
}

TEST(DeviceInfo, DescribesTheMachineAndBuild) {
    DeviceInfo device;
    EXPECT_EQ(device.RefreshRates(), std::vector<double>{60.0}); // no video running
    EXPECT_TRUE(device.OperatingSystem().starts_with("Linux"));
    EXPECT_FALSE(device.DeviceModel().empty());
    EXPECT_FALSE(DeviceInfo::ApplicationVersion().empty());
    EXPECT_EQ(device.PlatformName(), "Linux");
}

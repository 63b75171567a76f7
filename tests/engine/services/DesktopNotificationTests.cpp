#include "engine/services/DesktopNotificationService.h"

#include "engine/core/Log.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Engine::DesktopNotificationService;
using Engine::LocalNotification;

class ShownRecorder final : public Engine::INotificationPresenter {
public:
    explicit ShownRecorder(bool reachable = true) : _reachable(reachable) {}
    bool Show(std::string_view title, std::string_view body) override {
        if (!_reachable) return false;
        shown.push_back(std::string(title) + "|" + std::string(body));
        return true;
    }
    std::vector<std::string> shown;

private:
    bool _reachable;
};

LocalNotification Notification(int id, std::int64_t fire, std::optional<std::int64_t> repeat = std::nullopt) {
    return {id, "Brindlehop!", "body " + std::to_string(id), "icon_small", "daily_icon_large", "brindlehop_channel", fire,
            repeat};
}

struct Fixture {
    TestSupport::TempDir dir;
    std::int64_t now = 1'000'000;
    std::shared_ptr<ShownRecorder> shown = std::make_shared<ShownRecorder>();
    std::unique_ptr<DesktopNotificationService> Make() {
        return std::make_unique<DesktopNotificationService>(dir.Path(), shown, [this] { return now; });
    }
};

TEST(DesktopNotificationService, KeepsItsScheduleAcrossRestartsAndShowsWhatIsDue) {
    Fixture f;
    {
        auto service = f.Make();
        service->RegisterChannel({"brindlehop_channel", "Brindlehop Notifications", "reminders", 3});
        service->Send(Notification(1001, f.now + 60, 86400));
        service->Send(Notification(1002, f.now + 30));
        service->Send(Notification(1003, f.now + 90));
        service->Send(Notification(1003, f.now + 120)); // same id replaces
        service->Cancel(1002);
    }
    auto service = f.Make();
    ASSERT_EQ(service->Pending().size(), 2u);
    EXPECT_EQ(service->Channels().size(), 1u);

    service->Poll();
    EXPECT_TRUE(f.shown->shown.empty());
    f.now += 60;
    service->Poll();
    ASSERT_EQ(f.shown->shown.size(), 1u);
    EXPECT_EQ(f.shown->shown[0], "Brindlehop!|body 1001");
    // The daily one moves on by its interval; it stays pending.
    ASSERT_EQ(service->Pending().size(), 2u);
    EXPECT_EQ(service->Pending()[0].fireTimeUnix, 1'000'000 + 60 + 86400);
    f.now += 60;
    service->Poll();
    ASSERT_EQ(f.shown->shown.size(), 2u);
    EXPECT_EQ(service->Pending().size(), 1u);
    // The file says the same after the change.
    EXPECT_EQ(f.Make()->Pending().size(), 1u);
}

TEST(DesktopNotificationService, DropsWhatCameDueWhileTheGameWasClosed) {
    Fixture f;
    {
        auto service = f.Make();
        service->Send(Notification(1002, f.now + 30));
        service->Send(Notification(1001, f.now + 60, 100));
    }
    f.now += 1000;
    auto service = f.Make();
    service->Poll();
    EXPECT_TRUE(f.shown->shown.empty());
    ASSERT_EQ(service->Pending().size(), 1u);
    EXPECT_EQ(service->Pending()[0].id, 1001);
    EXPECT_GT(service->Pending()[0].fireTimeUnix, f.now);
}

TEST(DesktopNotificationService, LogsWhenTheDesktopCannotShowAndSurvivesABrokenFile) {
    Fixture f;
    std::ofstream(f.dir.Path() / DesktopNotificationService::FileName) << "{ not json";
    Engine::LogCapture log;
    DesktopNotificationService service(f.dir.Path(), std::make_shared<ShownRecorder>(false), [&] { return f.now; });
    EXPECT_TRUE(service.Pending().empty());
    service.Send(Notification(1003, f.now));
    service.Poll();
    EXPECT_TRUE(log.Contains("[Notification]: Brindlehop! - body 1003"));
}

TEST(DesktopNotifier, BuildsFixedArgumentsWithoutAShell) {
    Engine::DesktopNotifier notifier;
    std::map<std::string, std::string> env;
    notifier.SetEnvironment([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_FALSE(notifier.CommandFor("t", "b")) << "no session bus";
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nowhere";
    env["PATH"] = "relative:/nonexistent";
    EXPECT_FALSE(notifier.CommandFor("t", "b")) << "no program";

    EXPECT_EQ(Engine::DesktopNotifier::GVariantString("it's a \\ test\n"), R"('it\'s a \\ test\n')");
    EXPECT_EQ(Engine::DesktopNotifier::GVariantString("a\x01"), R"('a\u0001')");
}

} // namespace

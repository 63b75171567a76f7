/*
 * Exercises the notification schedule and the program launcher that puts a notification on the
 * desktop. The schedule tests drive a service with a hand-set clock and a recording presenter:
 * Send and Cancel change the pending list, Poll shows what is due, and a new service on the same
 * directory reads the saved state back. The launcher tests supply their own environment lookup and
 * small scripts in a temporary directory, so program choice, arguments and exit status can be
 * checked without a real desktop.
 */
#include "engine/services/DesktopNotificationService.h"

#include "engine/core/Log.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <thread>
#include <string>
#include <vector>

namespace {

using Engine::DesktopNotificationService;
using Engine::LocalNotification;

// Stands in for the desktop and stores each shown notification as "title|body". Built with false,
// it refuses every Show and records nothing, which drives the service into its log fallback.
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

// The fire time is an absolute Unix time in seconds and repeat is an interval in seconds; leaving
// repeat out makes a notification that fires once.
LocalNotification Notification(int id, std::int64_t fire, std::optional<std::int64_t> repeat = std::nullopt) {
    return {id,   "Brindlehop!", "body " + std::to_string(id), "icon_small", "daily_icon_large", "brindlehop_channel",
            fire, repeat};
}

// Services from Make share one directory, one recorder and one clock, so making a second one acts
// as a restart. The clock lambda holds this and reads now at each call: changing now moves time
// for services already made, and the fixture must stay in place and outlive them.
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
    // The clock now equals the fire time of 1001 exactly, and that already counts as due. 1003
    // waits until 1,000,120 because its second Send replaced the earlier time of 1,000,090.
    service->Poll();
    ASSERT_EQ(f.shown->shown.size(), 1u);
    EXPECT_EQ(f.shown->shown[0], "Brindlehop!|body 1001");
    // The daily one moves on by its interval; it stays pending.
    ASSERT_EQ(service->Pending().size(), 2u);
    // The next time is counted from the old fire time: 1,000,060 + 86,400 = 1,086,460. The entry
    // keeps its place ahead of 1003, which fires sooner, so the list is not in order of fire time.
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
    // The clock jumps to 1,001,000, past both fire times. The single notification is gone without
    // being shown, while the repeating one survives with a later time; whole steps of 100 from
    // 1,000,060 would give 1,001,060, but the test only asks for a time after now.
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
    // Neither file can supply a schedule: the main one does not parse, and the backup is valid
    // JSON but an array instead of an object.
    std::ofstream(f.dir.Path() / DesktopNotificationService::FileName) << "{ not json";
    std::ofstream(f.dir.Path() / (std::string(DesktopNotificationService::FileName) + ".bak")) << "[]";
    // Capturing starts before the service exists so that messages logged while it is being built
    // are counted too.
    Engine::LogCapture log;
    DesktopNotificationService service(f.dir.Path(), std::make_shared<ShownRecorder>(false), [&] { return f.now; });
    EXPECT_TRUE(service.Pending().empty());
    // The damaged pair says so in one line.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 1);
    // A fire time equal to now makes the entry due at the very next Poll; the presenter refuses
    // it, so its text has to appear in the log.
    service.Send(Notification(1003, f.now));
    service.Poll();
    EXPECT_TRUE(log.Contains("[Notification]: Brindlehop! - body 1003"));
}

TEST(DesktopNotifier, BuildsFixedArgumentsWithoutAShell) {
    Engine::DesktopNotifier notifier;
    std::map<std::string, std::string> env;
    // The lookup reads env by reference, so each later change to the map takes effect at the next
    // CommandFor.
    notifier.SetEnvironment([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_FALSE(notifier.CommandFor("t", "b")) << "no session bus";
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nowhere";
    env["PATH"] = "relative:/nonexistent";
    EXPECT_FALSE(notifier.CommandFor("t", "b")) << "no program";

    // Texts are single arguments: quotes and semicolons mean nothing to a program run without
    // a shell.
    TestSupport::TempDir bin;
    // The temporary stream closes at the end of its statement, so the script is fully written
    // before its permissions are set.
    const auto makeProgram = [&](const char* name) {
        const auto path = bin.Path() / name;
        std::ofstream(path) << "#!/bin/sh\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    env["PATH"] = "relative:" + bin.Path().string();
    makeProgram("gdbus");
    auto gdbus = notifier.CommandFor("it's; rm -rf ~", "b");
    ASSERT_TRUE(gdbus);
    EXPECT_EQ(gdbus->front(), (bin.Path() / "gdbus").string());
    // gdbus receives the title as quoted GVariant text, so the apostrophe is escaped with a
    // backslash.
    EXPECT_EQ(gdbus->at(12), R"('it\'s; rm -rf ~')");
    makeProgram("notify-send");
    auto notifySend = notifier.CommandFor("it's; rm -rf ~", "b");
    ASSERT_TRUE(notifySend);
    // With both programs present notify-send is preferred, and it gets the texts unescaped. The
    // "--" ends its options, so a title that starts with a dash is not taken for one.
    EXPECT_EQ(*notifySend, (std::vector<std::string>{(bin.Path() / "notify-send").string(), "--app-name=Brindlehop", "--",
                                                     "it's; rm -rf ~", "b"}));

    EXPECT_EQ(Engine::DesktopNotifier::GVariantString("it's a \\ test\n"), R"('it\'s a \\ test\n')");
    EXPECT_EQ(Engine::DesktopNotifier::GVariantString("a\x01"), R"('a\u0001')");
}

} // namespace

namespace {

TEST(DesktopNotifier, HandsTheNotificationToTheProgram) {
    TestSupport::TempDir bin;
    const auto out = bin.Path() / "argv.txt";
    const auto program = bin.Path() / "notify-send";
    // The script writes its arguments to a .tmp file and then renames it, so once argv.txt exists
    // it is complete and the wait loop cannot read half of it.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out.string() << ".tmp' && mv '" << out.string()
                           << ".tmp' '" << out.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string path = bin.Path().string() + ":/usr/bin:/bin";
    Engine::DesktopNotifier notifier;
    notifier.SetEnvironment([&](const char* name) -> const char* {
        if (std::string_view(name) == "PATH") return path.c_str();
        if (std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS") return "unix:path=/nowhere";
        return nullptr;
    });
    ASSERT_TRUE(notifier.Show("Brindlehop!", "$(touch x) \"quoted\""));
    // Show does not wait for the program to finish, so the test polls: 400 rounds of 5 ms allow
    // about two seconds before the comparison fails.
    for (int i = 0; i < 400 && !std::filesystem::exists(out); ++i) {
        notifier.Reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(out);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    EXPECT_EQ(args, (std::vector<std::string>{"--app-name=Brindlehop", "--", "Brindlehop!", "$(touch x) \"quoted\""}));
}

} // namespace

namespace {

TEST(DesktopNotifier, LogsANotificationTheDesktopRefused) {
    TestSupport::TempDir bin;
    const auto program = bin.Path() / "notify-send";
    std::ofstream(program) << "#!/bin/sh\nexit 1\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string path = bin.Path().string();
    Engine::DesktopNotifier notifier;
    notifier.SetEnvironment([&](const char* name) -> const char* {
        if (std::string_view(name) == "PATH") return path.c_str();
        if (std::string_view(name) == "DBUS_SESSION_BUS_ADDRESS") return "unix:path=/nowhere";
        return nullptr;
    });
    Engine::LogCapture log;
    // Show still returns true here, because starting the program worked; the exit status of 1 is
    // only known later. The loop calls Reap until the refusal is logged or about two seconds have
    // passed.
    ASSERT_TRUE(notifier.Show("Brindlehop!", "Gift Ready!"));
    for (int i = 0; i < 400 && !log.Contains("Gift Ready!"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        notifier.Reap();
    }
    EXPECT_TRUE(log.Contains("[Notification]: Brindlehop! - Gift Ready!"));
}

} // namespace

TEST(DesktopNotificationService, FieldsOfTheWrongKindReadAsDefaultsOrDropTheEntry) {
    Fixture f;
    // Wrong kinds in optional fields fall back: name 5 becomes empty, importance "high" becomes 3,
    // and a text repeatInterval means no repeat. A channel whose id is a number is dropped, and of
    // the pending entries only id 1 remains; the others have a negative time, a far too large time
    // or a text id.
    std::ofstream(f.dir.Path() / DesktopNotificationService::FileName) << R"({
        "channels": [{"id": "daily", "name": 5, "importance": "high"}, {"id": 7}],
        "pending": [{"id": 1, "fireTime": 9999999999, "title": ["x"], "repeatInterval": "daily"},
                    {"id": 2, "fireTime": -5}, {"id": 3, "fireTime": 99999999999999999}, {"id": "4", "fireTime": 1}]})";
    DesktopNotificationService service(f.dir.Path(), std::make_shared<ShownRecorder>(true), [&] { return f.now; });
    ASSERT_EQ(service.Channels().size(), 1u);
    EXPECT_EQ(service.Channels()[0].name, "");
    EXPECT_EQ(service.Channels()[0].importance, 3);
    ASSERT_EQ(service.Pending().size(), 1u);
    EXPECT_EQ(service.Pending()[0].title, "");
    EXPECT_FALSE(service.Pending()[0].repeatIntervalSeconds);
}

/*
 * Checks how a server time sample is parsed, fetched, shared and aged. Parsing is tested on its
 * own, the HTTP path runs against a local server while the test polls the client, and the order of
 * answers is tested with a fetcher whose callbacks the test fires by hand. Providers take elapsed
 * time from the fixture's realtime field, so changing that number ages a sample without waiting.
 * The early fetcher holds static state, which the fixture resets before and after each test.
 */
#include "game/shell/clocks/DebugClockOffsets.h"
#include "game/shell/clocks/ServerTimeProvider.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/shell/clocks/DefaultServerTimeFetcher.h"
#include "game/shell/clocks/EarlyServerTimeFetcher.h"

#include "ShellTestSupport.h"
#include "engine/net/LocalHttpServer.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {

// Answers are handed out by the test, in any order.
class ManualFetcher : public IServerTimeFetcher {
public:
    // Cancelling empties the slot instead of erasing it, so the indexes of other requests stay
    // valid and a late Answer for this one does nothing. The returned cancel captures this, so the
    // fetcher must outlive the provider that holds it; the tests declare it first.
    FetchCancel FetchServerEpochAsync(Callback onDone) override {
        const std::size_t index = pending.size();
        pending.push_back(std::move(onDone));
        return FetchCancel([this, index] { pending[index] = nullptr; });
    }
    void Answer(std::size_t index, std::optional<std::int64_t> epoch) {
        if (pending[index]) pending[index](epoch);
    }
    // An answered slot keeps its place, so the size counts the requests made, not those still
    // open.
    std::vector<Callback> pending;
};

struct ServerTime : ::testing::Test {
    ServerTime() { EarlyServerTimeFetcher::Reset(); }
    ~ServerTime() override { EarlyServerTimeFetcher::Reset(); }
    ShellTest::TempStorage storage;
    double realtime = 100;
    // The returned function reads the field at each call, so a provider built earlier sees later
    // changes.
    std::function<double()> Realtime() {
        return [this] { return realtime; };
    }
};

} // namespace

TEST(DefaultServerTimeFetcher, ParsesTheBodyOrGivesNone) {
    struct Case {
        const char* body;
        std::optional<std::int64_t> epoch;
    };
    // Blanks around the number, a plus sign and an exponent are accepted, and a fraction is cut
    // off: 1710057600.9 gives 1710057600. Zero is valid, negatives are not, and 253402300799 is
    // the largest value taken; one more gives none.
    const Case cases[] = {
        {"1710057600", 1710057600},     {"1710057600.9\n", 1710057600}, {"  +1.7e9 \r\n", 1700000000}, {"0", 0},
        {"253402300799", 253402300799}, {"253402300800", std::nullopt}, {"-5", std::nullopt},          {"", std::nullopt},
        {"abc", std::nullopt},          {"12abc", std::nullopt},        {"inf", std::nullopt},         {"nan", std::nullopt},
        {"1e300", std::nullopt},        {"0x10", std::nullopt},         {"1,5", std::nullopt},         {"++1", std::nullopt},
        {"<html>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultServerTimeFetcher::TryParseEpoch(c.body), c.epoch) << c.body;
}

TEST_F(ServerTime, LocalServerGoodMalformedSlowAndFailingAnswers) {
    TestSupport::LocalHttpServer server;
    Engine::HttpClient http;
    TimeProviderCheatOffset offset;
    // The 0.2 is the time-out in seconds, which the case with a delay of 0.6 overruns.
    ServerTimeSettings settings{server.Address(), 0.2, true, true};
    DefaultServerTimeFetcher fetcher(http, settings);

    struct Case {
        TestSupport::LocalHttpServer::Answer answer;
        bool valid;
        const char* warning;
    };
    // A null warning means the log is not checked. The 500 case carries a well-formed number to
    // show that a failed status rejects the answer whatever its body says.
    const Case cases[] = {
        {{200, "not a number", 0}, false, "Failed to parse server response as epoch: not a number"},
        {{200, "-1710057600", 0}, false, "Failed to parse"},
        {{200, "99999999999999", 0}, false, "Failed to parse"},
        {{500, "1710057600", 0}, false, nullptr},
        {{200, "1710057600", 0.6}, false, nullptr}, // slower than the time-out
        {{200, "1710057600.5\n", 0}, true, nullptr},
    };
    for (const auto& c : cases) {
        Engine::LogCapture log;
        server.SetAnswer(c.answer);
        // Each case gets a new provider, so a good sample from one cannot make the next look
        // valid.
        ServerTimeProvider provider(fetcher, offset, Realtime());
        int validEvents = 0;
        // Subscribed before Initialize so that no change of validity can be missed.
        auto onServerTimeValidChanged = provider.OnServerTimeValidChanged().Add([&](bool v) { validEvents += v ? 1 : 0; });
        provider.Initialize();
        TestSupport::PollUntil([&] { http.Poll(); }, [&] { return http.Pending() == 0; });
        EXPECT_EQ(provider.IsServerTimeValid(), c.valid) << c.answer.body;
        EXPECT_EQ(validEvents, c.valid ? 1 : 0);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << c.answer.body;
        }
        if (c.valid) {
            // The sample is 1710057600, its half second dropped, so 2.5 s later the provider must
            // read exactly 2.5 s past that.
            realtime += 2.5;
            EXPECT_EQ(provider.UtcNow(), DateTime::FromUnixSeconds(1710057600)->AddSeconds(2.5));
        } else {
            // Without a sample UtcNow() throws, so callers have to ask IsServerTimeValid() first.
            EXPECT_THROW(provider.UtcNow(), std::logic_error);
        }
    }

    // Outside debug mode a malformed answer is not worth a warning.
    Engine::LogCapture log;
    server.SetAnswer({200, "not a number", 0});
    settings.verboseLogs = false;
    DefaultServerTimeFetcher quiet(http, settings);
    ServerTimeProvider provider(quiet, offset, Realtime());
    provider.Initialize();
    TestSupport::PollUntil([&] { http.Poll(); }, [&] { return http.Pending() == 0; });
    EXPECT_FALSE(provider.IsServerTimeValid());
    EXPECT_FALSE(log.Contains("Failed to parse server response"));
}

// With no address, neither Initialize nor a gain of focus may start a request; the pending count
// stays at 0.
TEST_F(ServerTime, EmptyAddressMeansNoServer) {
    Engine::HttpClient http;
    TimeProviderCheatOffset offset;
    DefaultServerTimeFetcher fetcher(http, {});
    EXPECT_TRUE(fetcher.TimeEndpoint().empty());
    EarlyServerTimeFetcher::Bootstrap(http, {});
    ServerTimeProvider provider(fetcher, offset, Realtime());
    provider.Initialize();
    provider.OnApplicationFocus(true);
    http.Poll();
    EXPECT_FALSE(provider.IsServerTimeValid());
    EXPECT_EQ(http.Pending(), 0u);
}

TEST_F(ServerTime, EarlyAnswerIsSharedAndDatedWhenTaken) {
    TestSupport::LocalHttpServer server;
    server.SetAnswer({200, "1710057600", 0});
    Engine::HttpClient http;
    EarlyServerTimeFetcher::Bootstrap(http, {server.Address(), 1.0, true, false});
    // The early request is finished before a provider exists, so its answer has to be kept until
    // one asks.
    TestSupport::PollUntil([&] { http.Poll(); }, [&] { return http.Pending() == 0; });
    EXPECT_EQ(server.Requests(), 1);

    ManualFetcher fetcher;
    TimeProviderCheatOffset offset;
    // The sample counts from the provider's clock at the moment it is taken: taken at 50 and read
    // at 60, it gives 1710057600 + 10.
    realtime = 50;
    ServerTimeProvider first(fetcher, offset, Realtime());
    first.Initialize();
    ServerTimeProvider second(fetcher, offset, Realtime());
    second.Initialize();
    EXPECT_TRUE(first.IsServerTimeValid());
    EXPECT_TRUE(second.IsServerTimeValid());
    // Neither provider turned to its own fetcher; both were served by the single early request.
    EXPECT_TRUE(fetcher.pending.empty());
    EXPECT_EQ(server.Requests(), 1);
    realtime = 60;
    EXPECT_EQ(first.UtcNow(), DateTime::FromUnixSeconds(1710057610));
}

TEST_F(ServerTime, FailedEarlyRequestWaitsForFocusAndNewerFetchWins) {
    // It reads the server clock through a day's debug offset.
    if (!DebugClockOffsets::HonouredInThisBuild()) GTEST_SKIP() << "this build has no developer tools";
    ManualFetcher fetcher;
    TimeProviderCheatOffset offset;
    // Written before dayAhead is constructed, so that object can load it; the day comes back as
    // AddDays(1) below.
    LocalStorage::SetLong(TimeProviderCheatOffset::OffsetTicksKey, TimeSpan::TicksPerDay);
    TimeProviderCheatOffset dayAhead;
    ServerTimeProvider provider(fetcher, dayAhead, Realtime());
    provider.Initialize();
    // Nothing was bootstrapped here, so Initialize asked the fetcher itself and its request has
    // index 0.
    fetcher.Answer(0, std::nullopt);
    EXPECT_FALSE(provider.IsServerTimeValid());

    // Losing focus asks for nothing, while each gain of focus starts a request: 1 from Initialize
    // plus 2 makes 3.
    provider.OnApplicationFocus(false);
    EXPECT_EQ(fetcher.pending.size(), 1u);
    provider.OnApplicationFocus(true);
    provider.OnApplicationFocus(true);
    ASSERT_EQ(fetcher.pending.size(), 3u);
    fetcher.Answer(1, 1000); // cancelled by the second focus
    EXPECT_FALSE(provider.IsServerTimeValid());
    fetcher.Answer(2, 2000);
    ASSERT_TRUE(provider.IsServerTimeValid());
    EXPECT_EQ(provider.UtcNow(), DateTime::FromUnixSeconds(2000)->AddDays(1));

    // A later failure keeps the good sample.
    provider.OnApplicationFocus(true);
    fetcher.Answer(3, std::nullopt);
    EXPECT_TRUE(provider.IsServerTimeValid());
    // After Dispose a gain of focus starts nothing, so the size stays at 4: one from Initialize
    // and three from focus.
    provider.Dispose();
    provider.OnApplicationFocus(true);
    EXPECT_EQ(fetcher.pending.size(), 4u);
}

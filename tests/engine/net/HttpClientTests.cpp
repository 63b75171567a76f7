/*
 * Exercises HttpClient against a plain server on the loopback interface and checks what reaches
 * each request's callback. Fetch turns the asynchronous Get into a blocking call: it polls the
 * client until the callback has stored a response, and an empty result means none came within
 * PollUntil's three seconds. Tests set the server's answer before they send, because the server
 * reads it when a request arrives.
 */
#include "engine/net/HttpClient.h"

#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using Engine::HttpClient;
using Engine::HttpRequest;
using Engine::HttpResponse;

namespace {

// The server speaks plain http, so the loopback permission is needed for a request to leave at
// all. The default timeout of 2 s is shorter than PollUntil's 3 s, so a request that times out can
// still report it while Fetch is polling.
HttpRequest Local(const TestSupport::LocalHttpServer& server, double timeout = 2.0) {
    HttpRequest request;
    request.url = server.Address() + "/";
    request.timeoutSeconds = timeout;
    request.allowPlainHttpToLoopback = true;
    return request;
}

std::optional<HttpResponse> Fetch(HttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> result;
    const auto caller = std::this_thread::get_id();
    client.Get(std::move(request), [&](const HttpResponse& r) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        result = r;
    });
    TestSupport::PollUntil([&] { client.Poll(); }, [&] { return result.has_value(); });
    return result;
}

} // namespace

TEST(HttpClient, DeliversAnswersOnThePollingThread) {
    TestSupport::LocalHttpServer server;
    HttpClient client;
    struct Case {
        int status;
        const char* body;
        bool ok;
    };
    const Case cases[] = {{200, "1710057600\n", true}, {503, "busy", false}, {404, "", false}};
    for (const auto& c : cases) {
        server.SetAnswer({c.status, c.body, 0});
        auto response = Fetch(client, Local(server));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->ok, c.ok) << c.status;
        EXPECT_EQ(response->status, c.status);
        if (c.ok) EXPECT_EQ(response->body, c.body);
        else EXPECT_FALSE(response->error.empty());
    }
    EXPECT_EQ(client.Pending(), 0u);
}

TEST(HttpClient, SlowAnswerTimesOut) {
    TestSupport::LocalHttpServer server;
    // The answer is held back for 1 s and the request below allows 0.15 s, so the timeout comes
    // first.
    server.SetAnswer({200, "1", 1.0});
    HttpClient client;
    auto response = Fetch(client, Local(server, 0.15));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_TRUE(response->timedOut);
}

TEST(HttpClient, OnlyHttpsUnlessLoopbackIsExplicitlyAllowed) {
    TestSupport::LocalHttpServer server;
    server.SetAnswer({200, "1", 0});
    HttpClient client;
    HttpRequest plain = Local(server);
    plain.allowPlainHttpToLoopback = false;
    auto refused = Fetch(client, plain);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    // The handler counted nothing, so the refusal came before a request was made.
    EXPECT_EQ(server.Requests(), 0);

    // Even with the permission given, the name localhost, another scheme or another host is
    // refused.
    for (const char* url : {"http://example.com/", "http://localhost:1/", "ftp://127.0.0.1/", "file:///etc/passwd", "not a url"})
        EXPECT_FALSE(HttpClient::IsAllowedUrl(url, true)) << url;
    EXPECT_TRUE(HttpClient::IsAllowedUrl("https://time.example.com/", false));

    // A plain server behind an https address fails the TLS handshake instead of being trusted.
    HttpRequest tls = Local(server);
    // substr(4) drops "http" and keeps the colon, address and port, so only the scheme changes.
    tls.url = "https" + tls.url.substr(4);
    auto handshake = Fetch(client, tls);
    ASSERT_TRUE(handshake);
    EXPECT_FALSE(handshake->ok);
}

TEST(HttpClient, CancelledRequestNeverCallsBack) {
    TestSupport::LocalHttpServer server;
    server.SetAnswer({200, "late", 0.3});
    int calls = 0;
    {
        HttpClient client;
        auto id = client.Get(Local(server), [&](const HttpResponse&) { ++calls; });
        // A cancelled request leaves the pending count at once, with no Poll in between.
        client.Cancel(id);
        EXPECT_EQ(client.Pending(), 0u);
        client.Get(Local(server), [&](const HttpResponse&) { ++calls; });
        // Destroyed with a request in flight: it is dropped, not delivered later.
    }
    EXPECT_EQ(calls, 0);
}

TEST(HttpClient, OversizedBodyIsRefused) {
    TestSupport::LocalHttpServer server;
    server.SetAnswer({200, std::string(4096, 'x'), 0});
    HttpClient client;
    HttpRequest request = Local(server);
    // The body of 4096 bytes is over this limit; the response then fails with an empty body, not
    // with the first 1024 bytes.
    request.maxBodyBytes = 1024;
    auto response = Fetch(client, request);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_TRUE(response->body.empty());
}

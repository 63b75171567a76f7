#pragma once
// HTTPS GET with a time-out over libcurl. Transfers run on one worker thread; their callbacks run
// on the main thread when the client is polled (it is an ISystem and polls in EarlyUpdate), so
// game code never sees another thread. TLS peers and host names are always verified.
#include "engine/core/ISystem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

struct HttpRequest {
    std::string url;
    double timeoutSeconds = 5.0;
    std::size_t maxBodyBytes = 1 << 20;
    // Plain http to 127.0.0.1 only, for local test servers. Off unless a caller asks for it.
    bool allowPlainHttpToLoopback = false;
};

struct HttpResponse {
    bool ok = false; // the transfer finished with a 2xx status
    long status = 0;
    std::string body;
    std::string error; // why it failed, for the log
    bool timedOut = false;
};

class HttpClient : public ISystem {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using RequestId = std::uint64_t;

    HttpClient();
    ~HttpClient() override; // cancels what is still running; no callback runs after this
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. The callback runs exactly once from Poll, unless the request is cancelled.
    RequestId Get(HttpRequest request, Callback onDone);
    void Cancel(RequestId id);
    // Runs the callbacks of finished requests; returns how many ran.
    int Poll();
    // Requests started and not yet delivered or cancelled.
    std::size_t Pending() const { return _pending.size(); }
    // Expires when the client is destroyed; holders of a request id check it before cancelling.
    std::weak_ptr<const void> Lifetime() const { return _lifetime; }

    int Order() const override { return -100; }
    void EarlyUpdate() override { Poll(); }

    // Whether the address may be fetched with these options (https, or http to 127.0.0.1 when allowed).
    static bool IsAllowedUrl(const std::string& url, bool allowPlainHttpToLoopback, std::string* why = nullptr);

private:
    struct Job;
    struct Completion {
        RequestId id;
        HttpResponse response;
    };
    void Run();
    void Start();
    void Wake();

    std::mutex _mutex;
    std::vector<std::unique_ptr<Job>> _incoming;
    std::vector<RequestId> _cancels;
    std::vector<Completion> _completed;
    std::atomic<bool> _stop{false};
    void* _multi = nullptr;
    std::thread _worker;

    // Main thread only.
    struct PendingRequest {
        RequestId id;
        Callback callback;
    };
    std::vector<PendingRequest> _pending;
    RequestId _nextId = 0;
    std::shared_ptr<const void> _lifetime = std::make_shared<int>(0);
};

} // namespace Engine

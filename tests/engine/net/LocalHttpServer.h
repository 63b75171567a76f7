/*
 * Runs an httplib server on its own thread and gives each request the answer that SetAnswer stored
 * last. Address carries the port chosen at binding, so tests need no fixed one. PollUntil is the
 * waiting loop for results that arrive only while the caller polls.
 */
#pragma once
// A plain-http server on 127.0.0.1 for tests, answering "/" as the test says.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        double delaySeconds = 0;
    };

    LocalHttpServer() {
        _server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
            // A copy is taken so that the lock is not held during the delay, and SetAnswer never
            // waits for a slow answer.
            Answer answer;
            {
                std::lock_guard lock(_mutex);
                answer = _answer;
            }
            ++_requests;
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(answer.delaySeconds);
            // The delay is slept in slices of 5 ms so that the destructor can cut it short through
            // _stopping.
            while (!_stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            response.status = answer.status;
            response.set_content(answer.body, "text/plain");
        });
        // Binding comes before the thread starts, so _port is known when listening begins.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        // The flag goes first to release a handler that is still in its delay; stop then ends the
        // listening, and only after that can join return.
        _stopping = true;
        _server.stop();
        _thread.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void SetAnswer(Answer answer) {
        std::lock_guard lock(_mutex);
        _answer = std::move(answer);
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(_port); }
    int Requests() const { return _requests; }

private:
    httplib::Server _server;
    std::mutex _mutex;
    Answer _answer;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _requests{0};
    int _port = 0;
    std::thread _thread;
};

// Polls until the predicate holds or the time runs out.
inline bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done, double seconds = 3.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        poll();
        // The predicate is asked only after a poll, so a result that the poll has just delivered
        // ends the wait without another sleep.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace TestSupport

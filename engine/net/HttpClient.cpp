/*
 * Runs HTTP GET requests on one worker thread around a curl multi handle and delivers the results
 * on the thread that calls Poll. Get queues a job, Run turns it into a transfer and stores a
 * completion, and Poll matches that by id with the waiting callback. The incoming, cancel and
 * completed lists cross threads under _mutex. _pending is used without the lock, so Get, Cancel
 * and Poll belong on one thread.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Engine {
namespace {

void GlobalInit() {
    // The static runs the initialisation once, even with several threads calling. A failure is
    // remembered, so later calls throw too.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done) throw std::runtime_error("HttpClient: libcurl could not be initialised");
}

// A missing part gives an empty string. curl allocates the text, so it is copied and then released
// with curl_free.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string value = text;
    curl_free(text);
    return value;
}

} // namespace

// One transfer, owned by a unique_ptr throughout because curl keeps raw pointers to the job and
// its error buffer; its address must not change while the transfer runs.
struct HttpClient::Job {
    RequestId id = 0;
    HttpRequest request;
    HttpResponse response;
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        const size_t bytes = size * count;
        // Checked before appending, so the body never passes the limit: with 90 bytes held and a
        // limit of 100, a chunk of 20 is refused whole. Returning 0 makes curl abort the transfer,
        // and tooLarge keeps the real reason for finish.
        if (job->response.body.size() + bytes > job->request.maxBodyBytes) {
            job->tooLarge = true;
            return 0;
        }
        job->response.body.append(data, bytes);
        return bytes;
    }
};

bool HttpClient::IsAllowedUrl(const std::string& url, bool allowPlainHttpToLoopback, std::string* why) {
    CURLU* parsed = curl_url();
    const bool parsedOk = parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    const std::string scheme = parsedOk ? UrlPart(parsed, CURLUPART_SCHEME) : "";
    const std::string host = parsedOk ? UrlPart(parsed, CURLUPART_HOST) : "";
    curl_url_cleanup(parsed);
    if (!parsedOk) {
        if (why) *why = "not a valid address";
        return false;
    }
    if (scheme == "https") return true;
    // The host is compared as text, so "localhost" is refused even with the flag set.
    if (scheme == "http" && allowPlainHttpToLoopback && host == "127.0.0.1") return true;
    if (why) *why = "only https addresses are allowed";
    return false;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    _lifetime.reset();
    if (!_multi) return;
    // The flag is set before the wake-up so that the woken worker sees it. The join comes before
    // the cleanup because Run uses the multi handle until it returns.
    _stop = true;
    Wake();
    if (_worker.joinable()) _worker.join();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

// libcurl and its TLS library start on the first request: a session that asks nothing of the
// network (no servers set) never pays their start-up time or memory.
void HttpClient::Start() {
    if (_multi) return;
    GlobalInit();
    _multi = curl_multi_init();
    if (!_multi) throw std::runtime_error("HttpClient: curl_multi_init failed");
    _worker = std::thread([this] { Run(); });
}

void HttpClient::Wake() {
    // curl allows this call from another thread while the worker sits in curl_multi_poll. It ends
    // that wait early, and a wake-up sent just before the wait is not lost.
    if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

HttpClient::RequestId HttpClient::Get(HttpRequest request, Callback onDone) {
    Start();
    const RequestId id = ++_nextId;
    _pending.push_back({id, std::move(onDone)});
    std::string why;
    if (!IsAllowedUrl(request.url, request.allowPlainHttpToLoopback, &why)) {
        // A refused address still travels through _completed, so its callback comes from Poll and
        // never from inside Get.
        HttpResponse refused;
        refused.error = why;
        std::lock_guard lock(_mutex);
        _completed.push_back({id, std::move(refused)});
        return id;
    }
    auto job = std::make_unique<Job>();
    job->id = id;
    job->request = std::move(request);
    {
        std::lock_guard lock(_mutex);
        _incoming.push_back(std::move(job));
    }
    Wake();
    return id;
}

void HttpClient::Cancel(RequestId id) {
    auto it = std::find_if(_pending.begin(), _pending.end(), [&](const auto& p) { return p.id == id; });
    if (it == _pending.end()) return;
    // Removing the entry is what silences the callback; the queued id only lets the worker stop
    // the transfer. A finished or unknown id has no entry and returned above.
    _pending.erase(it);
    {
        std::lock_guard lock(_mutex);
        _cancels.push_back(id);
    }
    Wake();
}

int HttpClient::Poll() {
    std::vector<Completion> completed;
    {
        std::lock_guard lock(_mutex);
        // Swapped out so that callbacks run without the lock and may call Get or Cancel
        // themselves.
        completed.swap(_completed);
    }
    int delivered = 0;
    for (auto& done : completed) {
        auto it = std::find_if(_pending.begin(), _pending.end(), [&](const auto& p) { return p.id == done.id; });
        if (it == _pending.end()) continue; // cancelled meanwhile
        // Moved out and erased before the call, since the callback may change _pending and
        // invalidate the iterator.
        Callback callback = std::move(it->callback);
        _pending.erase(it);
        if (callback) callback(done.response);
        ++delivered;
    }
    return delivered;
}

void HttpClient::Run() {
    auto* multi = static_cast<CURLM*>(_multi);
    std::map<CURL*, std::unique_ptr<Job>> active;

    auto finish = [&](CURL* easy, CURLcode result) {
        // Takes the job out of the map but keeps it alive to the end of the lambda. The status has
        // to be read before the easy handle is cleaned up.
        auto node = active.extract(easy);
        curl_multi_remove_handle(multi, easy);
        auto& job = *node.mapped();
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &job.response.status);
        curl_easy_cleanup(easy);
        job.response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
        if (result != CURLE_OK) {
            // The most specific reason wins: the size limit, then curl's detailed message, then
            // the general text for the code. A partial body is dropped here, while one that came
            // with an HTTP error status is kept.
            job.response.error = job.tooLarge         ? "response body is too large"
                                 : job.errorBuffer[0] ? job.errorBuffer
                                                      : curl_easy_strerror(result);
            job.response.body.clear();
        } else if (job.response.status < 200 || job.response.status > 299) {
            job.response.error = "HTTP status " + std::to_string(job.response.status);
        } else {
            job.response.ok = true;
        }
        std::lock_guard lock(_mutex);
        _completed.push_back({job.id, std::move(job.response)});
    };

    while (!_stop) {
        std::vector<std::unique_ptr<Job>> incoming;
        std::vector<RequestId> cancels;
        {
            // Both lists are taken under one lock. As Get queues a job before Cancel can name it,
            // a cancel is never taken ahead of its job.
            std::lock_guard lock(_mutex);
            incoming.swap(_incoming);
            cancels.swap(_cancels);
        }
        for (auto& job : incoming) {
            // Dropped without a completion, as Cancel has already removed the callback.
            if (std::find(cancels.begin(), cancels.end(), job->id) != cancels.end()) continue;
            CURL* easy = curl_easy_init();
            if (!easy) {
                std::lock_guard lock(_mutex);
                _completed.push_back({job->id, HttpResponse{false, 0, {}, "curl_easy_init failed", false}});
                continue;
            }
            // curl reads a timeout of 0 as no limit, so the value is kept at 1 ms or more: 2.5 s
            // gives 2500, and 0.0004 s gives 1.
            const long timeoutMs = std::max(1L, static_cast<long>(job->request.timeoutSeconds * 1000.0));
            const bool https = job->request.url.rfind("https://", 0) == 0;
            curl_easy_setopt(easy, CURLOPT_URL, job->request.url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
            // Redirects are not followed, so a 302 ends as an HTTP status error and the address
            // check cannot be bypassed by a second address.
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            // Keeps curl from using signals for timeouts, which would not suit a worker thread.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
            curl_easy_setopt(easy, CURLOPT_USERAGENT, "Brindlehop");
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorBuffer);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::OnData);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
            job->easy = easy;
            curl_multi_add_handle(multi, easy);
            active.emplace(easy, std::move(job));
        }
        for (RequestId id : cancels) {
            auto it = std::find_if(active.begin(), active.end(), [&](const auto& a) { return a.second->id == id; });
            // Already finished; Poll discards its completion.
            if (it == active.end()) continue;
            curl_multi_remove_handle(multi, it->first);
            curl_easy_cleanup(it->first);
            active.erase(it);
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        // Both message fields are read before finish removes the handle, which invalidates the
        // message.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);

        // Waits up to 50 ms with transfers active and a second when idle; socket activity or Wake
        // ends the wait sooner.
        curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
    }
    // Transfers cut off by shutdown get no completion. Their handles must leave the multi handle
    // before the destructor frees it.
    for (auto& [easy, job] : active) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
}

} // namespace Engine

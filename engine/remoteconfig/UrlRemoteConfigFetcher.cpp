/*
 * Runs one blocking transfer through a libcurl easy handle and turns its outcome into a
 * RemoteConfigFetchResult. While curl_easy_perform runs, libcurl calls Append and Progress, which
 * share the Body on Fetch's stack: one gathers the text, the other polls the caller's cancel flag.
 * Only status 200 within the size limit fills the document and sets ok; the other exits leave an
 * error text.
 */
#include "engine/remoteconfig/UrlRemoteConfigFetcher.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

namespace Engine {
namespace {

struct Body {
    std::string text;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the text never outgrows the limit: 4,194,304 bytes in all pass,
    // one more ends the transfer.
    if (body->text.size() + bytes > UrlRemoteConfigFetcher::MaximumBytes) {
        body->tooLarge = true;
        return 0; // stops the transfer
    }
    body->text.append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* body = static_cast<const Body*>(user);
    // A non-zero return makes libcurl abort, so a cancelled fetch comes back as an ordinary
    // transfer error.
    return body->cancel->load() ? 1 : 0;
}

} // namespace

RemoteConfigFetchResult UrlRemoteConfigFetcher::Fetch(const std::atomic<bool>& cancel) {
    RemoteConfigFetchResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = "cannot start an HTTP request";
        return result;
    }
    Body body;
    body.cancel = &cancel;
    const long timeoutMs = static_cast<long>(_timeoutSeconds * 1000.0f);
    curl_easy_setopt(curl.get(), CURLOPT_URL, _url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl takes 0 as no time limit, so a timeout that truncates to 0 ms, such as 0.0005 s,
    // becomes 1 ms.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // Progress is called only while NOPROGRESS is 0; without this line cancelling would have no
    // effect.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &body);

    const CURLcode code = curl_easy_perform(curl.get());
    // Tested before the code, because a refused write also fails the transfer and libcurl's
    // general message would hide the reason.
    if (body.tooLarge) {
        result.error = fmt::format("response larger than {} bytes", MaximumBytes);
        return result;
    }
    if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        return result;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        result.error = fmt::format("HTTP status {}", status);
        return result;
    }
    result.document = std::move(body.text);
    result.ok = true;
    return result;
}

} // namespace Engine

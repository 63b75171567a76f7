/*
 * Keeps one process-wide time request that consumers can join before or after its answer arrives.
 * Bootstrap starts it, TryConsume hands out the shared fetch, and Resolve stores the answer and
 * calls those waiting. Reset must come before another Bootstrap can start a new request.
 */
#include "game/shell/clocks/EarlyServerTimeFetcher.h"

#include <algorithm>

namespace Frostmere {
namespace {

struct EarlyState {
    std::unique_ptr<DefaultServerTimeFetcher> fetcher;
    std::shared_ptr<EarlyServerTimeFetcher::SharedFetch> fetch;
    FetchCancel cancel;
};

EarlyState& State() {
    static EarlyState state;
    return state;
}

} // namespace

FetchCancel EarlyServerTimeFetcher::SharedFetch::Subscribe(IServerTimeFetcher::Callback callback) {
    if (_done) {
        callback(_result);
        return {};
    }
    const auto id = ++_nextId;
    _waiting.emplace_back(id, std::move(callback));
    // The weak pointer lets a cancel outlive the fetch, and cancelling removes just this
    // subscriber, not the request itself.
    return FetchCancel([weak = weak_from_this(), id] {
        auto self = weak.lock();
        if (!self) return;
        auto& waiting = self->_waiting;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [&](const auto& w) { return w.first == id; }),
                      waiting.end());
    });
}

void EarlyServerTimeFetcher::SharedFetch::Resolve(std::optional<std::int64_t> result) {
    _done = true;
    _result = result;
    // The list is moved out first so that a callback may subscribe or cancel without disturbing
    // the loop; as _done is already set, a new subscriber is answered at once.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& [id, callback] : waiting) callback(_result);
}

void EarlyServerTimeFetcher::Bootstrap(Engine::HttpClient& http, ServerTimeSettings settings) {
    auto& state = State();
    if (state.fetch) return;
    state.fetcher = std::make_unique<DefaultServerTimeFetcher>(http, std::move(settings));
    // The fetch must exist before the request starts, since an empty address answers inside the
    // call below.
    state.fetch = std::make_shared<SharedFetch>();
    std::weak_ptr<SharedFetch> weak = state.fetch;
    state.cancel = state.fetcher->FetchServerEpochAsync([weak](std::optional<std::int64_t> result) {
        if (auto fetch = weak.lock()) fetch->Resolve(result);
    });
}

bool EarlyServerTimeFetcher::TryConsume(std::shared_ptr<SharedFetch>& fetch) {
    fetch = State().fetch;
    return fetch != nullptr;
}

void EarlyServerTimeFetcher::Reset() {
    auto& state = State();
    state.cancel.Cancel();
    state.fetch.reset();
    state.fetcher.reset();
}

} // namespace Frostmere

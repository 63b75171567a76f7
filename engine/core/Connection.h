#pragma once
// A scoped subscription: destroying or releasing it unsubscribes. Every source of callbacks
// returns one, and the listener keeps it as a member, so a listener that is gone is never called.
//
// The source hands out a weak token of its own lifetime with the release step; if the source
// dies first, the token has expired and releasing does nothing.
#include <functional>
#include <memory>
#include <utility>

namespace Engine {

class [[nodiscard]] Connection {
public:
    Connection() = default;
    // `release` may touch the source freely: it only runs while `sourceAlive` holds.
    Connection(std::weak_ptr<const void> sourceAlive, std::function<void()> release)
        : _alive(std::move(sourceAlive)), _release(std::move(release)) {}

    Connection(Connection&& other) noexcept : _alive(std::move(other._alive)), _release(std::exchange(other._release, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Release();
            _alive = std::move(other._alive);
            _release = std::exchange(other._release, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Release(); }

    void Release() {
        auto release = std::exchange(_release, nullptr);
        if (release && !_alive.expired()) release();
        _alive.reset();
    }
    // Still subscribed as far as this handle knows: not released, and the source is alive.
    bool Connected() const { return _release && !_alive.expired(); }

private:
    std::weak_ptr<const void> _alive;
    std::function<void()> _release;
};

// A source's lifetime token, for a source whose release steps capture `this`: it pins the source
// in place (no copy, no move), and its death expires every Connection it made.
class ConnectionToken {
public:
    ConnectionToken() : _alive(std::make_shared<char>()) {}
    ConnectionToken(const ConnectionToken&) = delete;
    ConnectionToken& operator=(const ConnectionToken&) = delete;

    Connection Make(std::function<void()> release) const { return Connection(_alive, std::move(release)); }

private:
    std::shared_ptr<const void> _alive;
};

} // namespace Engine

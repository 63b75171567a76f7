#pragma once
// One persisted integer (a balance, an upgrade level) stored under its ID. It loads on first use,
// keeps the stored value apart from the value the interface shows, and announces changes.
#include "game/shell/storage/AssetWithIcon.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Frostmere {

class PrefsInt : public AssetWithIcon {
public:
    using Listeners = CallbackList<std::int32_t, bool>;

    explicit PrefsInt(std::string id, std::int32_t defaultValue = 0);
    ~PrefsInt() override;
    PrefsInt(const PrefsInt&) = delete;
    PrefsInt& operator=(const PrefsInt&) = delete;

    virtual std::string ToString();
    const std::string& ID() const { return _id; }

    // The default may come from remote configuration: the provider is read on every use.
    void SetDefault(std::function<std::int32_t()> provider) { _default = std::move(provider); }
    void SetDefault(std::int32_t value) {
        _default = [value] { return value; };
    }
    std::int32_t Default() const { return _default ? _default() : 0; }

    std::int32_t Value();
    std::int32_t ShownValue();
    operator std::int32_t() { return Value(); }
    bool IsLoaded() const { return _value != -1; }

    void SetValue(std::int32_t value, bool silent, bool immedietly);
    void AddValue(std::int32_t value, bool silent);
    void SubValue(std::int32_t value, bool silent);
    void Update(bool immedietly = false);
    void EditorSetValue(std::int32_t value) { SetValue(value, false, false); }

    Listeners OnUpdated;
    Listeners OnIncreased;
    Listeners OnDecreased;

    // Ends the session of every loaded value; called once when the application quits.
    static void EndAllSessions();

protected:
    virtual void OnSessionStart() {}
    virtual void OnSessionEnd() {}
    virtual void OnClear();
    virtual void OnDecrease(std::int32_t, bool) {}
    virtual void OnIncrease(std::int32_t, bool) {}
    virtual void OnValueChanged(bool) {}

    void EnsureLoaded();

private:
    void SessionStart();
    void SessionEnd();
    static std::int32_t Held(std::int32_t value);

    std::string _id;
    std::function<std::int32_t()> _default;
    std::int32_t _value = -1;
    std::int32_t _shownValue = -1;
    Engine::Connection _clearedSubscription;
    bool _inSession = false;
};

} // namespace Frostmere

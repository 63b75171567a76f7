/*
 * Reads and writes reach the store through EnsureLoaded, whose first call subscribes to the wipe
 * signal, joins a shared list of live values and reads the number. A set goes to memory, then to
 * LocalStorage, then to the hooks; unless it is silent, Update then compares the value with the
 * one last shown and tells the listeners which way it moved. After a silent set the shown value
 * stays behind until a later Update.
 */
#include "game/shell/storage/PrefsInt.h"

#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Frostmere {
namespace {

std::vector<PrefsInt*>& Sessions() {
    static std::vector<PrefsInt*> sessions;
    return sessions;
}

// Overflow wraps around in 32 bits: 2147483647 plus 1 becomes -2147483648. SetValue stores that
// negative number, while Held keeps 2147483647 in use.
std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

} // namespace

PrefsInt::PrefsInt(std::string id, std::int32_t defaultValue) : _id(std::move(id)) { SetDefault(defaultValue); }

PrefsInt::~PrefsInt() {
    if (_inSession) {
        _clearedSubscription.Release();
        auto& sessions = Sessions();
        sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
    }
}

// A negative number is never the value in use; the store keeps what was written.
std::int32_t PrefsInt::Held(std::int32_t value) { return value < 0 ? std::numeric_limits<std::int32_t>::max() : value; }

std::string PrefsInt::ToString() { return std::to_string(Value()); }

void PrefsInt::EnsureLoaded() {
    // Held turns negatives into the maximum, so -1 can only mean that nothing has been loaded yet.
    if (_value == -1) SessionStart();
}

void PrefsInt::SessionStart() {
    if (!_inSession) {
        _clearedSubscription = LocalStorage::AddOnCleared([this] { OnClear(); });
        Sessions().push_back(this);
        _inSession = true;
    }
    const std::int32_t stored = Held(LocalStorage::GetInt(_id, Default()));
    _value = stored;
    _shownValue = stored;
    OnSessionStart();
}

void PrefsInt::SessionEnd() {
    if (!_inSession) return;
    _clearedSubscription.Release();
    _inSession = false;
    OnSessionEnd();
}

void PrefsInt::EndAllSessions() {
    // The list is moved out first, so a value that loads during an OnSessionEnd hook joins the
    // emptied list and does not disturb this loop.
    auto sessions = std::move(Sessions());
    Sessions().clear();
    for (PrefsInt* value : sessions) value->SessionEnd();
}

std::int32_t PrefsInt::Value() {
    EnsureLoaded();
    return _value;
}

std::int32_t PrefsInt::ShownValue() {
    if (_shownValue == -1) return Value();
    return _shownValue;
}

void PrefsInt::SetValue(std::int32_t value, bool silent, bool immedietly) {
    EnsureLoaded();
    if (value == _value) return;
    _value = Held(value);
    LocalStorage::SetInt(_id, value);
    OnValueChanged(silent);
    if (!silent) Update(immedietly);
}

void PrefsInt::AddValue(std::int32_t value, bool silent) {
    SetValue(Wrap(static_cast<std::int64_t>(Value()) + value), silent, false);
}

void PrefsInt::SubValue(std::int32_t value, bool silent) {
    SetValue(Wrap(static_cast<std::int64_t>(Value()) - value), silent, false);
}

void PrefsInt::Update(bool immedietly) {
    const std::int32_t v = Value();
    OnUpdated(v, immedietly);
    // _shownValue is still the old number here and changes only after the callbacks: shown 100
    // with a value of 70 raises the decrease pair, then becomes 70.
    if (v < _shownValue) {
        OnDecrease(v, immedietly);
        OnDecreased(v, immedietly);
    } else if (v > _shownValue) {
        OnIncrease(v, immedietly);
        OnIncreased(v, immedietly);
    }
    _shownValue = v;
}

void PrefsInt::OnClear() {
    const std::int32_t defaultValue = Default();
    _value = Held(defaultValue);
    _shownValue = defaultValue;
    OnUpdated(defaultValue, true);
}

} // namespace Frostmere

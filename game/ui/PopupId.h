#pragma once
// The id under which a popup is registered: a string, compared ordinally; empty is None.
#include <functional>
#include <string>

namespace Frostmere::UI {

class PopupId {
public:
    PopupId() = default;
    PopupId(std::string value) : _value(std::move(value)) {}
    PopupId(const char* value) : _value(value ? value : "") {}
    static PopupId None() { return {}; }
    bool IsNone() const { return _value.empty(); }
    const std::string& ToString() const { return _value; }
    bool operator==(const PopupId& other) const = default;

private:
    std::string _value;
};

enum class PopupOpenMode : std::int32_t { Enqueue = 0, ShowOnTop = 1 };

} // namespace Frostmere::UI

template <>
struct std::hash<Frostmere::UI::PopupId> {
    std::size_t operator()(const Frostmere::UI::PopupId& id) const noexcept {
        return id.IsNone() ? 0 : std::hash<std::string>{}(id.ToString());
    }
};

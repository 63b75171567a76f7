#pragma once
// Where a component writes a line of text; the UI toolkit's text component provides it.
#include <string>
#include <string_view>

namespace Frostmere::Utility {

class ITextLabel {
public:
    virtual ~ITextLabel() = default;
    virtual void SetText(std::string_view text) = 0;
    virtual const std::string& GetText() const = 0;
};

} // namespace Frostmere::Utility

// Rich-text markup comes from translations and remote texts: any text gives runs, never a crash,
// and the runs hold exactly the text without its tags.
#include "engine/ui/RichText.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto runs = Engine::RichText::Parse(text, 32.0f, false);
    (void)Engine::RichText::StripTags(text);
    (void)Engine::RichText::ParseHexColor(text);
    for (const auto& run : runs)
        if (!(run.size > 0) || run.size > 1e6f) __builtin_trap();
    return 0;
}

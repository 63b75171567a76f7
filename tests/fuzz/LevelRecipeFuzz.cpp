// The level generator's recipes: a bad recipe is refused with a reason, a good one builds.
#define LEVELGEN_NO_MAIN
#include "tools/levelgen/LevelGen.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const json recipes = json::parse(data, data + size, nullptr, false);
    if (recipes.is_discarded() || !recipes.is_object() || !recipes.contains("levels") || !recipes["levels"].is_array()) return 0;
    int built = 0;
    for (const auto& entry : recipes["levels"]) {
        if (++built > 2) break;
        try {
            (void)BuildLevel(ReadRecipe(entry));
        } catch (const std::exception&) {
            // Refused: levelgen names the recipe and stops.
        }
    }
    return 0;
}

// Builds the level scenes from the recipes in content/levels/recipes.json. The same recipes give
// the same files byte for byte: every random choice comes from the recipe's seed.
//
//     levelgen <recipes.json> <output folder>
#include "engine/core/SceneTwin.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
constexpr float Pi = 3.14159265f;

// The terrain: tiles of TileWidth × TileLength metres, Resolution samples a side.
constexpr float TileWidth = 120.0f;
// Tiles are laid end to end along z from -StartMargin, and one tile spans the whole width of the
// valley, so TileWidth / 2 = 60 m is also the edge that the railway, the road and the gondola
// measure from.
constexpr float TileLength = 120.0f;
// The samples include both ends of a tile, so 65 of them make 64 cells of 120 / 64 = 1.875 m.
// Counting both ends is what lets neighbouring tiles share a row of heights.
constexpr int Resolution = 65;
// The paint map is coarser than the heights: 32 samples a side with both ends included stand 120 /
// 31, about 3.9 m, apart. Painted details much narrower than that can fall between two samples.
constexpr int SplatResolution = 32;
// Half the width of the flat track in metres. Hill::Height raises the banks from this distance
// outwards, and triggers, posts, flags, trees and pickups are placed relative to it, so changing
// it moves nearly everything beside the track.
constexpr float TrackHalfWidth = 14.0f;
// The hill begins this far behind the slingshot, which stands at z = 0. The height grid, the first
// terrain tile and the range of the forest all start from it.
constexpr float StartMargin = 60.0f;
// Metres of ground after the finish line. With a 300 m level the ground has to cover 60 + 300 +
// 140 = 500 m, which BuildLevel rounds up to five tiles.
constexpr float RunOut = 140.0f;

// SplitMix64: small, fast and the same on every platform.
class Rng {
public:
    // The multiply and add spread neighbouring seeds far apart in the state. Callers make separate
    // streams from one recipe seed (seed * 31 + 7 for the hill, * 17 + 3 for hazards, * 13 + 5 for
    // mounds), so drawing more numbers in one part leaves the others' results unchanged.
    explicit Rng(std::uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    // The state moves on by a fixed step and the output is a scrambled copy of it, so a result
    // depends on the seed and on how many draws came before. Adding, removing or reordering a draw
    // changes whatever is drawn later from the same Rng.
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 24 bits, as many as a float holds exactly, and divides by 2^24. The result is
    // therefore at least 0 and below 1, with no rounding up to 1.
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
    // Takes one draw whatever the bounds are, even when a equals b, so changing a range does not
    // shift the values that follow it.
    float Range(float a, float b) { return a + (b - a) * Unit(); }

private:
    std::uint64_t _state;
};

// FNV-1a: each byte is xored in first and multiplied after. Reading the text as unsigned char
// keeps bytes above 127 from being sign-extended, which would give different hashes on platforms
// where char is signed. The basis is a parameter so that one text can give two different hashes.
std::uint64_t Fnv(const std::string& text, std::uint64_t basis) {
    std::uint64_t h = basis;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// A stable GUID for an object of a level: the same level, kind and number give the same id.
std::string StableGuid(const std::string& key) {
    // Two 64-bit hashes fill the 128 bits of the id. They start from different bases and the
    // second also hashes an extra "#", so the second half is not a repeat of the first. The key is
    // the whole identity: changing a level's name or an object's number changes its id.
    const std::uint64_t a = Fnv(key, 0xCBF29CE484222325ull), b = Fnv(key + "#", 0x84222325CBF29CE4ull);
    unsigned char bytes[16];
    // Shifting bytes out, rather than copying the integer's memory, gives the same order on
    // little-endian and big-endian machines.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(a >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<unsigned char>(b >> (8 * i));
    // Sets the version digit to 4 and, in the next line, the top two bits of the variant to binary
    // 10, so the hash has the form of an ordinary random UUID. Six of the hash's bits are lost to
    // this.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 dashes and the closing zero make exactly 37 characters.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

float Round(float v, float step = 1e-4f) { return std::round(v / step) * step; }
// Used for sizes, angles and directions as well as positions, so each of them is kept to three
// decimals. A value below 0.0005 becomes 0 here.
json Vec(float x, float y, float z) { return json::array({Round(x, 1e-3f), Round(y, 1e-3f), Round(z, 1e-3f)}); }
json Rgba(float r, float g, float b, float a = 1) { return json::array({r, g, b, a}); }
// Smoothstep: 0 up to t = 0, 1 from t = 1, and flat at both ends, so that blended slopes and paint
// have no visible crease. For example t = 0.25 gives 0.0625 * 2.5 = 0.156. The clamp lets callers
// pass distances that lie well outside the blend.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A stretch of painted ice in world metres: z0 to z1 along the hill, centred on x. BuildLevel
// fills it in this field order with a braced list, so the order matters.
struct Patch {
    float z0, z1, x, halfWidth;
};

// The defaults here are given again in ReadRecipe's calls to value, and those are what a parsed
// recipe ends up with, so a changed default needs changing in both places. The fields held as json
// are read entry by entry where the objects are built.
struct Recipe {
    std::string name;
    std::uint64_t seed = 1;
    float length = 300;
    // Gradients are metres of drop per metre forward, so 0.12 falls 12 m in 100 m. Hill::Gradient
    // takes the first point at or beyond a position, so the points have to be listed by rising
    // fraction, and there must be at least one.
    std::vector<std::pair<float, float>> slope; // (fraction of length, gradient)
    float undulation = 0.5f;
    json ramps, coinLines, ice, gifts, boosters, magnets;
    float trees = 1.0f;
    std::string lighting = "day";
    std::string scope = "Level";
    bool theme = true;
    bool grass = false;  // a grass environment: grass over the hill, snow left in patches
    std::string grassRenderer = "patches"; // on a grass hill: "patches" (streamed), "blades" or "shells"
    bool splatBinder = false;              // the ground takes the meadow palette over its splat map
    int furMounds = 0;                     // mossy mounds with fur by the track
    json iceSheets;                        // stretches of black ice laid over the track
    json hazards;        // what moves on the hill: railway, highway, gondola, animals, snowballs...
    json hillHelpers;    // stretches where stalled runs are counted for the hill helper's offer
    // ReadRecipe derives these from the railway and highway hazards, with the same default and
    // clamp that AtOf applies, so that the rails and the road land in the middle of their strips.
    // They must be in place before a Hill is used, because they change its heights. A railway gets
    // a half length of 4 m and a road 6.5 m.
    std::vector<std::pair<float, float>> shelves; // (z, half length): level strips across the valley
};

// The hill: a smoothed slope profile along z, gentle rolls, banks that rise at the sides.
class Hill {
public:
    // Keeps a reference to the recipe, not a copy, so the recipe has to outlive the hill and stay
    // unchanged while it is in use. The random phases come from a stream of their own and shift
    // the rolls so that levels with different seeds get different bumps.
    explicit Hill(const Recipe& r) : _r(r) {
        Rng rng(r.seed * 31 + 7);
        for (float& p : _phase) p = rng.Range(0, 2 * Pi);
        // Integrate the gradient once on a fine grid, so heights are exact to look up.
        const float z0 = -StartMargin, z1 = r.length + RunOut + TileLength;
        _step = 0.5f;
        // The grid runs from 60 m before the start to 260 m past the finish. The two spare samples
        // ensure that Base has a right-hand neighbour to blend with: a 300 m level covers 620 m in
        // half metres, 1240 steps and 1242 samples.
        _base.resize(static_cast<std::size_t>((z1 - z0) / _step) + 2);
        float y = 0;
        for (std::size_t i = 0; i < _base.size(); ++i) {
            // The height is stored before the step is taken, so _base[i] belongs to z0 + i * 0.5
            // and the hill starts at height 0. A positive gradient is subtracted, which makes z
            // run downhill and most heights negative.
            _base[i] = y;
            y -= Gradient(z0 + _step * static_cast<float>(i)) * _step;
        }
        _z0 = z0;
    }

    // The drop per metre at z, in pieces that join up: the plateau behind the slingshot, the
    // recipe's profile, a 40 m blend after the finish and the run-out. The constructor integrates
    // it into heights, and the ramps ask for it to aim their boosters.
    float Gradient(float z) const {
        if (z < 0) return 0.04f + 0.04f * Smooth((z + StartMargin) / StartMargin); // the slingshot's plateau
        if (z > _r.length + 40) return 0.02f;                                      // the run-out levels off
        const float f = z / _r.length;
        const auto& s = _r.slope;
        // With a single slope point the loop below does not run and this gradient holds for the
        // whole length. A position before the first point also gets it, because Smooth clamps the
        // negative t to 0.
        float g = s.front().second;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (f <= s[i].first) {
                // How far f lies between two points. With (0, 0.12) and (0.5, 0.20), f = 0.25
                // gives t = 0.5 and a gradient of 0.16. The lower bound on the divisor avoids a
                // division by zero when two points share a fraction.
                const float t = (f - s[i - 1].first) / std::max(1e-3f, s[i].first - s[i - 1].first);
                g = s[i - 1].second + (s[i].second - s[i - 1].second) * Smooth(t);
                break;
            } else {
                // Overwritten on each pass until a point beyond f is found, so a position past the
                // last point keeps the last gradient.
                g = s[i].second;
            }
        // Eases from the profile to the run-out's 0.02 over 40 m. At 20 m past the finish it is
        // halfway, and at 40 m it meets the constant returned above, so the ground has no kink
        // there.
        if (z > _r.length) g = g + (0.02f - g) * Smooth((z - _r.length) / 40.0f);
        return g;
    }

    // The height of the centre line without rolls, banks or shelves, blended linearly between two
    // grid samples. With the grid starting at -60, z = 10.25 gives u = 140.5, halfway between
    // samples 140 and 141. Positions off either end get the first or last sample, which matters
    // for the peaks, as they reach further than the grid.
    float Base(float z) const {
        const float u = (z - _z0) / _step;
        const std::size_t i = static_cast<std::size_t>(std::clamp(u, 0.0f, static_cast<float>(_base.size() - 2)));
        const float t = std::clamp(u - static_cast<float>(i), 0.0f, 1.0f);
        return _base[i] + (_base[i + 1] - _base[i]) * t;
    }

    // The one source of ground height: the terrain tiles, the ramps and the objects standing on
    // the snow ask it, so they agree with each other. It depends on the recipe and the position
    // alone, and can be called in whatever order.
    float Height(float x, float z) const {
        const float ax = std::abs(x);
        const float side = std::max(0.0f, ax - TrackHalfWidth);
        // Banks rise quickly by the track and then roll off into a wide shoulder.
        const float bank = 9.0f * (1.0f - std::exp(-side / 14.0f)) + side * 0.16f;
        // 1 on the track, fading to 0 at 20 m beyond its edge. It weights the two wave terms
        // below, so rolls along the track keep full strength there and drop to half on the far
        // banks.
        const float track = 1.0f - Smooth(side / 20.0f);
        const float rolls = _r.undulation * (0.9f * std::sin(z / 37.0f + _phase[0]) + 0.5f * std::sin(z / 17.0f + _phase[1])) *
                            (0.5f + 0.5f * track);
        // Bumps across the slope, kept for the banks. On the track the first wave is cut to a
        // fifth, at most 0.07 m, and the second vanishes, so the sled is not thrown sideways.
        const float cross = 0.35f * std::sin(x / 9.0f + z / 29.0f + _phase[2]) * (1.0f - track * 0.8f) +
                            0.9f * std::sin(x / 21.0f + _phase[3]) * std::sin(z / 53.0f + _phase[4]) * (1 - track);
        const float h = Base(z) + bank + rolls + cross;
        return Shelved(h, z);
    }

    // Level strips across the valley (a railway's or a road's bed), eased in over 8 m.
    float Shelved(float h, float z) const {
        // Shelves are applied in turn to the height so far, so where two overlap the later one has
        // the last word. The weight is 1 within the half length and 0 from 8 m beyond it: for a
        // railway of half length 4, a point 8 m from its middle is pulled halfway.
        for (const auto& [zc, half] : _r.shelves) {
            const float w = 1.0f - Smooth((std::abs(z - zc) - half) / 8.0f);
            if (w > 0) h += (ShelfHeight(zc) - h) * w;
        }
        return h;
    }
    // Takes the height of the centre line at the shelf's middle and ignores x, which makes the
    // strip level through the banks too. The railway and the highway place their groups at this
    // height, so it must stay the value that the blend above pulls the ground to.
    float ShelfHeight(float zc) const { return Base(zc); }

private:
    const Recipe& _r;
    float _phase[5];
    std::vector<float> _base;
    float _z0 = 0, _step = 0.5f;
};

// How icy the ground is at a point, from 0 to 1. Overlapping patches take the stronger value
// instead of adding up, which keeps the paint weights within 1.
float IceWeight(const std::vector<Patch>& ice, float x, float z) {
    float w = 0;
    for (const auto& p : ice) {
        // The fade lies inside the patch: nothing at its ends and full ice from 4 m in. The sides
        // fade over 2.5 m in the same way, so a patch 2.5 m wide reaches only Smooth(0.5) = 0.5 in
        // its middle, and one narrower than 5 m never becomes full ice.
        const float along = std::min(Smooth((z - p.z0) / 4.0f), Smooth((p.z1 - z) / 4.0f));
        const float across = Smooth((p.halfWidth - std::abs(x - p.x)) / 2.5f);
        w = std::max(w, along * across);
    }
    return w;
}

// Takes the fields by value, so the caller's json is left alone. The type is written last and
// replaces a field of that name if there is one.
json Component(const char* type, json fields = json::object()) {
    fields["type"] = type;
    return fields;
}

// Builds the scene node that the whole generator works in. A position, component list or child
// list that is null or empty is left out of the file instead of being written as an empty value.
// Child positions are local, so moving a parent moves its parts along.
json Object(const std::string& name, json position = nullptr, json components = json::array(), json children = json::array()) {
    json o{{"name", name}};
    if (!position.is_null()) o["position"] = position;
    if (!components.empty()) o["components"] = components;
    if (!children.empty()) o["children"] = children;
    return o;
}

// Both returns in LightingFor and its default fill this by position, so the order of the fields
// must match them: the five json values first, then the sun's intensity and the fog's density.
struct Lighting {
    json sunEuler;
    json sunColor, ambient, fog, sky;
    float sunIntensity, fogDensity;
};

// A name other than "dusk" or "night" gets the day light, misspelt names included; no error is
// raised for it.
Lighting LightingFor(const std::string& kind) {
    if (kind == "dusk")
        return {Vec(22, 35, 0), Rgba(1.0f, 0.78f, 0.60f), Rgba(0.42f, 0.38f, 0.50f), Rgba(0.86f, 0.72f, 0.74f),
                Rgba(0.66f, 0.58f, 0.78f), 0.85f, 0.0045f};
    if (kind == "night")
        return {Vec(35, -40, 0), Rgba(0.70f, 0.78f, 1.0f), Rgba(0.30f, 0.34f, 0.52f), Rgba(0.36f, 0.40f, 0.62f),
                Rgba(0.16f, 0.20f, 0.40f), 0.65f, 0.0055f};
    return {Vec(48, 28, 0), Rgba(1.0f, 0.97f, 0.92f), Rgba(0.40f, 0.44f, 0.52f), Rgba(0.80f, 0.85f, 0.93f),
            Rgba(0.50f, 0.68f, 0.92f), 0.85f, 0.0035f};
}

// A recipe names a file and sizes a hill: both are checked before anything is built.
Recipe ReadRecipe(const json& j) {
    // The name is the one required field: at throws when it is missing, while the others fall back
    // to defaults. A field of the wrong type throws as well, and main catches both and reports the
    // recipe's number.
    Recipe r;
    r.name = j.at("name").get<std::string>();
    // The name becomes part of the output path. Allowing no dot, slash or space keeps the file
    // inside the output folder and gives it the same name on file systems that ignore case.
    const bool nameOk = !r.name.empty() && r.name.size() <= 64 &&
                        r.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
    if (!nameOk) throw std::invalid_argument("a recipe's name must be 1-64 of a-z, 0-9, _ and -");
    r.seed = j.value("seed", 1u);
    r.length = j.value("length", 300.0f);
    for (const auto& s : j.value("slope", json::array({json::array({0.0, 0.12}), json::array({1.0, 0.12})})))
        r.slope.emplace_back(s[0].get<float>(), s[1].get<float>());
    r.undulation = j.value("undulation", 0.5f);
    r.ramps = j.value("ramps", json::array());
    r.coinLines = j.value("coinLines", json::array());
    r.ice = j.value("ice", json::array());
    r.gifts = j.value("gifts", json::array());
    r.boosters = j.value("boosters", json::array());
    r.magnets = j.value("magnets", json::array());
    r.trees = j.value("trees", 1.0f);
    r.lighting = j.value("lighting", std::string("day"));
    r.scope = j.value("scope", std::string("Level"));
    r.theme = j.value("theme", true);
    r.grass = j.value("environment", std::string("snow")) == "grass";
    r.grassRenderer = j.value("grassRenderer", std::string("patches"));
    if (r.grassRenderer != "patches" && r.grassRenderer != "blades" && r.grassRenderer != "shells")
        throw std::invalid_argument("a recipe's grassRenderer must be patches, blades or shells");
    r.splatBinder = j.value("splatBinder", false);
    // This is limited silently, where most other numbers here are refused with an error. A recipe
    // asking for 50 mounds builds 32.
    r.furMounds = std::clamp(j.value("furMounds", 0), 0, 32);
    r.iceSheets = j.value("iceSheets", json::array());
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // upper limit also bounds the size of the height grid and the number of tiles.
    if (!(r.length >= 50 && r.length <= 5000)) throw std::invalid_argument("a recipe's length must be 50-5000 m");
    if (r.slope.empty() || r.slope.size() > 64) throw std::invalid_argument("a recipe needs 1-64 slope points");
    for (const auto& [at, grade] : r.slope)
        if (!std::isfinite(at) || !std::isfinite(grade) || std::abs(grade) > 2) throw std::invalid_argument("a slope point is out of range");
    if (!std::isfinite(r.undulation) || std::abs(r.undulation) > 10 || !std::isfinite(r.trees) || r.trees < 0 || r.trees > 10)
        throw std::invalid_argument("a recipe's undulation or trees are out of range");
    // Pointers let one loop check the seven lists without copying them. The limit holds the number
    // of entries down; what an entry contains is read later, when its object is built.
    for (const json* list : {&r.ramps, &r.coinLines, &r.ice, &r.gifts, &r.boosters, &r.magnets, &r.iceSheets})
        if (!list->is_array() || list->size() > 256) throw std::invalid_argument("a recipe's lists must be arrays of at most 256");
    r.hillHelpers = j.value("hillHelpers", json::array());
    if (!r.hillHelpers.is_array() || r.hillHelpers.size() > 8) throw std::invalid_argument("a recipe's hillHelpers must be an array of at most 8");
    // The id names the zone's object and its paths, so it is checked here, before PlaceHillHelpers
    // reads it without a fallback.
    for (const auto& zone : r.hillHelpers)
        if (!zone.is_object() || !zone.contains("id") || !zone["id"].is_number_integer() || zone["id"].get<int>() < 0)
            throw std::invalid_argument("a hill helper zone needs an id of 0 or more");
    // The hazards stay as json, and each Place function limits its own values. Their number and
    // the length of the animals list are checked here because nothing later limits them.
    r.hazards = j.value("hazards", json::object());
    if (!r.hazards.is_object() || r.hazards.size() > 16) throw std::invalid_argument("a recipe's hazards must be an object of at most 16");
    if (r.hazards.contains("animals") && (!r.hazards["animals"].is_array() || r.hazards["animals"].size() > 64))
        throw std::invalid_argument("a recipe's animals must be an array of at most 64");
    // Railways and highways lie on level shelves cut across the valley.
    for (const char* kind : {"railway", "highway"})
        if (r.hazards.contains(kind)) r.shelves.emplace_back(std::clamp(r.hazards[kind].value("at", 0.5f), 0.0f, 1.1f) * r.length, kind[0] == 'r' ? 4.0f : 6.5f);
    return r;
}

// --- What moves on the hill ---------------------------------------------------------------
// Each placement reads its own recipe entry under "hazards"; art is primitives, as for props.

constexpr int RiderLayerMask = 1 << 2;
// Shared by the moving cars as their layer and, shifted into a mask, as the layers they watch for
// traffic. Both uses must follow the same number or the cars would no longer look for each other.
constexpr int TrafficLayer = 12;
constexpr int PropsLayer = 9;

// Where along the level a hazard stands: a fraction of its length, kept on the hill.
float AtOf(const json& spec, float fallback) { return std::clamp(spec.value("at", fallback), 0.0f, 1.1f); }

// A prop with looks and no collider. Things that a sled should hit get their collider on the
// parent object instead. The rotation is in degrees and is left out when null.
json Visual(const std::string& name, json position, const char* shape, json size, json colour, json rotation = nullptr) {
    json o = Object(name, position, json::array({Component("LevelProp", {{"shape", shape}, {"size", size}, {"color", colour}})}));
    if (!rotation.is_null()) o["rotation"] = rotation;
    return o;
}

// Sets the layer on the object it is given and not on its children, so the layer belongs on the
// object that carries the collider.
json Layered(json o, int layer) {
    o["layer"] = layer;
    return o;
}

// A start trigger across the track, some way before a hazard; tall enough that a rider flying
// off a ramp before it passes through it too.
json StartTrigger(const std::string& name, const Hill& hill, float z, const std::string& target) {
    // The box is 80 m tall with its centre 38 m up, so it reaches from 2 m under the snow to 78 m
    // above it. It is 36 m wide, 4 m more than the track on each side. The target is an object
    // path written as text, which has to match the names used where that object is built.
    return Object(name, Vec(0, hill.Height(0, z) + 38, z),
                  json::array({Component("BoxCollider", {{"size", Vec(2 * TrackHalfWidth + 8, 80, 4)}, {"isTrigger", true}}),
                               Component("HazardTrigger", {{"targets", json::array({target})}, {"riderLayers", RiderLayerMask}})}));
}

void PlaceRailway(const Recipe& r, const Hill& hill, json& roots) {
    const json& spec = r.hazards["railway"];
    // The whole railway is one group at the shelf's height, and the parts inside use positions
    // local to it. The trigger at the end is the exception: it is a root of its own, in world
    // coordinates.
    const float zc = AtOf(spec, 0.5f) * r.length, y = hill.ShelfHeight(zc);
    const int wagons = std::clamp(spec.value("wagons", 3), 1, 8);
    // Cars follow each other at 9.0 + 0.6 = 9.6 m. The train starts 2 m inside the left edge of
    // the terrain, at x = -58.
    const float length = 9.0f, gap = 0.6f, startX = -TileWidth / 2 + 2;
    json children = json::array();
    // Rails and sleepers, drawn only: the sled runs over them.
    for (float dz : {-0.75f, 0.75f}) children.push_back(Visual("Rail", Vec(0, 0.08f, dz), "box", Vec(TileWidth, 0.12f, 0.12f), Rgba(0.35f, 0.33f, 0.32f)));
    children.push_back(Visual("Bed", Vec(0, 0.02f, 0), "box", Vec(TileWidth, 0.04f, 2.6f), Rgba(0.45f, 0.38f, 0.32f)));
    // The train: a kinematic body moved by position, its wagons behind the locomotive.
    json cars = json::array(), wagonPaths = json::array();
    // The first car is the locomotive. The later ones alternate between two colours and between
    // wagon types 1 and 2, so the look of a wagon and its type go together.
    for (int i = 0; i < wagons; ++i) {
        const bool loco = i == 0;
        const json colour = loco ? Rgba(0.78f, 0.16f, 0.14f) : (i % 2 ? Rgba(0.20f, 0.42f, 0.30f) : Rgba(0.52f, 0.36f, 0.22f));
        const std::string name = "Wagon_" + std::to_string(i + 1);
        json parts = json::array({Visual("Body", Vec(0, 2.0f, 0), "box", Vec(2.8f, 2.6f, length), colour),
                                  Visual("Roof", Vec(0, 3.45f, 0), "box", Vec(3.0f, 0.3f, length + 0.2f), Rgba(0.25f, 0.25f, 0.28f))});
        for (float wz : {-length / 3, length / 3})
            for (float wx : {-1.2f, 1.2f})
                parts.push_back(Visual("Wheel", Vec(wx, 0.55f, wz), "cylinder", Vec(1.0f, 0.3f, 1.0f), Rgba(0.12f, 0.12f, 0.14f), Vec(0, 0, 90)));
        if (loco) parts.push_back(Visual("Chimney", Vec(0, 4.0f, length / 2 - 1.2f), "cylinder", Vec(0.7f, 1.1f, 0.7f), Rgba(0.15f, 0.15f, 0.17f)));
        // Cars are strung out along the train's own -z axis. The train is turned by 90 degrees
        // below, which makes that axis point to -x: with three cars they stand at x = -58, -67.6
        // and -77.2, the locomotive in front.
        cars.push_back(Layered(Object(name, Vec(0, 0, -(length + gap) * static_cast<float>(i)),
                              json::array({Component("WagonController", {{"wagonType", loco ? 0 : (i % 2 ? 1 : 2)}}),
                                           Component("BoxCollider", {{"size", Vec(2.8f, 3.2f, length)}, {"center", Vec(0, 1.9f, 0)}})}),
                              parts), PropsLayer));
        // The controller finds its wagons by these paths, so they must follow the names of the
        // group, the train and the car. The same holds for the other paths in this function.
        wagonPaths.push_back("Railway/Train/" + name);
    }
    cars.push_back(Object("Rumble", Vec(0, 2, 0), json::array({Component("AudioSource", {{"clip", "slide_snow"}, {"loop", true}, {"spatialBlend", 1}, {"maxDistance", 160}, {"pitch", 0.5f}})})));
    json train = Layered(Object("Train", Vec(startX, 0, 0),
                        json::array({Component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}}),
                                     Component("TrainController", {{"speed", spec.value("speed", 24.0f)}, {"wagons", wagonPaths},
                                                                   {"whistleSound", "whoosh"}, {"audioSource", "Railway/Train/Rumble"}})}),
                        cars), PropsLayer);
    train["rotation"] = Vec(0, 90, 0);
    children.push_back(train);
    // The crossing: a post at each side of the track, with two lamps, a bell and a barrier arm.
    json posts = json::array(), postPaths = json::array();
    // Two posts stand diagonally across the rails, the left at x = -15.5 before them and the right
    // at x = 15.5 behind them, so an arm closing from each side has a side of the rails to itself.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -(TrackHalfWidth + 1.5f) : TrackHalfWidth + 1.5f;
        const float z = side == 0 ? -3.2f : 3.2f;
        const std::string name = side == 0 ? "PostLeft" : "PostRight";
        const std::string path = "Railway/Crossing/" + name;
        json lamps = json::array();
        for (int l = 0; l < 2; ++l) {
            json lamp = Visual("Lamp_" + std::to_string(l + 1), Vec(l == 0 ? -0.35f : 0.35f, 3.3f, 0.2f), "sphere", Vec(0.35f, 0.35f, 0.35f), Rgba(1.0f, 0.15f, 0.1f));
            lamp["active"] = false;
            lamps.push_back(lamp);
        }
        // The arm's box is 13 m long with its centre 6.5 m out, so it begins at the Barrier
        // object's origin. Turning that object swings the arm about its end and not about its
        // middle.
        json arm = Object("Barrier", Vec(0.3f, 1.2f, 0), json::array(),
                          json::array({Visual("Arm", Vec(0, 0, 6.5f), "box", Vec(0.18f, 0.18f, 13.0f), Rgba(0.95f, 0.95f, 0.95f)),
                                       Visual("Stripe", Vec(0, 0, 9.0f), "box", Vec(0.2f, 0.2f, 2.0f), Rgba(0.9f, 0.1f, 0.1f))}));
        // Together with the post's own turn this leaves the arms along the track at the start: 90
        // - 90 = 0 degrees on the left and -90 - 90 = -180 on the right.
        arm["rotation"] = Vec(0, -90, 0);
        json parts = json::array({Visual("Pole", Vec(0, 1.7f, 0), "cylinder", Vec(0.22f, 3.4f, 0.22f), Rgba(0.85f, 0.85f, 0.85f)),
                                  Visual("Board", Vec(0, 3.3f, 0.05f), "box", Vec(1.3f, 0.6f, 0.1f), Rgba(0.1f, 0.1f, 0.1f)), arm,
                                  Object("Bell", Vec(0, 3.6f, 0), json::array({Component("AudioSource", {{"clip", "chime"}, {"loop", true}, {"spatialBlend", 1}, {"maxDistance", 90}})}))});
        // The lamps become direct children of the post, as the paths in the signals list expect.
        // They start inactive, so the crossing is dark until something switches them on.
        for (auto& l : lamps) parts.push_back(l);
        json signalLamps = json::array({path + "/Lamp_1", path + "/Lamp_2"});
        json post = Object(name, Vec(x, 0, z),
                           json::array({Component("RailCrossSignalController", {{"signals", signalLamps}, {"signalDuration", 0.5f},
                                                                                {"barrier", path + "/Barrier"}, {"barrierDuration", 1.0f},
                                                                                {"audioSource", path + "/Bell"}})}),
                           parts);
        // The right post faces the other way, so its arm closes towards the track too.
        post["rotation"] = Vec(0, side == 0 ? 90 : -90, 0);
        posts.push_back(post);
        postPaths.push_back(path);
    }
    children.push_back(Object("Crossing", Vec(0, 0, 0), json::array({Component("RailCrossController", {{"train", "Railway/Train"}, {"signals", postPaths}})}), posts));
    roots.push_back(Object("Railway", Vec(0, y, zc), json::array(), children));
    // The trigger names the crossing and not the train; the crossing is the object that knows both
    // the train and the signals. By default it lies 75 m up the hill from the rails.
    roots.push_back(StartTrigger("RailwayTrigger", hill, zc - spec.value("triggerDistance", 75.0f), "Railway/Crossing"));
}

void PlaceHighway(const Recipe& r, const Hill& hill, json& roots) {
    const json& spec = r.hazards["highway"];
    const float zc = AtOf(spec, 0.5f) * r.length, y = hill.ShelfHeight(zc);
    const int count = std::clamp(spec.value("cars", 4), 1, 12);
    // The lanes stop 3 m short of the terrain's edges, at x = -57 and 57.
    const float half = TileWidth / 2 - 3;
    // One closed loop: the near lane runs +x, the far lane back.
    json points = json::array();
    // Points every 20 m: -57, -37, -17, 3, 23 and 43 in the near lane, then 57 down to -43 in the
    // far one. The extra 0.1 in the loop's test allows for float error, so that a last point
    // falling right on the end is not lost.
    for (float x = -half; x <= half + 0.1f; x += 20) points.push_back({{"position", Vec(x, 0.05f, -2.2f)}});
    for (float x = half; x >= -half - 0.1f; x -= 20) points.push_back({{"position", Vec(x, 0.05f, 2.2f)}});
    json children = json::array({Object("Road", Vec(0, 0, 0), json::array({Component("Spline", {{"closed", true}, {"points", points}})}),
                                        json::array({Visual("Asphalt", Vec(0, 0.02f, 0), "box", Vec(TileWidth, 0.05f, 8.5f), Rgba(0.22f, 0.22f, 0.24f)),
                                                     Visual("Line", Vec(0, 0.05f, 0), "box", Vec(TileWidth, 0.06f, 0.18f), Rgba(0.95f, 0.85f, 0.3f))}))});
    const json colours = json::array({Rgba(0.85f, 0.20f, 0.18f), Rgba(0.18f, 0.38f, 0.80f), Rgba(0.95f, 0.78f, 0.20f), Rgba(0.25f, 0.62f, 0.35f), Rgba(0.92f, 0.92f, 0.94f)});
    // The cars share one spline and start at equal fractions of it: four of them at 0, 0.25, 0.5
    // and 0.75. The follower gets a speed of 0, and the recipe's speed goes to the CarController
    // as its maximum.
    for (int i = 0; i < count; ++i) {
        const std::string name = "Car_" + std::to_string(i + 1), path = "Highway/" + name;
        json body = Object("Body", Vec(0, 0, 0), json::array(),
                           json::array({Visual("Shell", Vec(0, 0.75f, 0), "box", Vec(1.9f, 0.8f, 4.2f), colours[static_cast<std::size_t>(i) % colours.size()]),
                                        Visual("Cabin", Vec(0, 1.45f, -0.3f), "box", Vec(1.6f, 0.6f, 2.2f), Rgba(0.55f, 0.70f, 0.85f))}));
        json wheels = json::array(), wheelPaths = json::array();
        int w = 0;
        // The rear pair comes first, then the front. Each wheel is an unrotated object holding a
        // cylinder that is laid on its side, so the outer object can be turned about its axle
        // without upsetting that tilt. The radius given to WheelsController, 0.36, is half the
        // tyre's 0.72.
        for (float wz : {-1.35f, 1.35f})
            for (float wx : {-0.95f, 0.95f}) {
                const std::string wn = "Wheel_" + std::to_string(++w);
                json wheel = Object(wn, Vec(wx, 0.36f, wz), json::array(),
                                    json::array({Visual("Tyre", Vec(0, 0, 0), "cylinder", Vec(0.72f, 0.3f, 0.72f), Rgba(0.1f, 0.1f, 0.1f), Vec(0, 0, 90))}));
                wheels.push_back(wheel);
                wheelPaths.push_back(path + "/" + wn);
            }
        json parts = json::array({body, Object("Bumper", Vec(0, 0.7f, 2.2f)),
                                  Object("Engine", Vec(0, 0.6f, 1.2f), json::array({Component("AudioSource", {{"clip", "booster"}, {"loop", true}, {"playOnAwake", true}, {"spatialBlend", 1}, {"maxDistance", 70}, {"volume", 0.4f}})}))});
        for (auto& wh : wheels) parts.push_back(wh);
        json car = Layered(Object(name, Vec(0, 0, 0),
                                  json::array({Component("SplineFollower", {{"spline", "Highway/Road"}, {"followSpeed", 0}, {"percent", static_cast<float>(i) / static_cast<float>(count)}}),
                                               Component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}}),
                                               Component("BoxCollider", {{"size", Vec(1.9f, 1.5f, 4.2f)}, {"center", Vec(0, 0.8f, 0)}}),
                                               Component("CarController", {{"maxSpeed", spec.value("speed", 18.0f)}, {"hornSound", "click"},
                                                                           {"trafficLayers", 1 << TrafficLayer}, {"frontBumper", path + "/Bumper"},
                                                                           {"body", path + "/Body"}, {"engineAudio", path + "/Engine"}}),
                                               Component("WheelsController", {{"wheels", wheelPaths}, {"radius", 0.36f}})}),
                                  parts),
                           TrafficLayer);
        children.push_back(car);
    }
    // Parked by the road: a car with hazard lights and a police car, both answering a knock.
    for (int p = 0; p < 2; ++p) {
        // The cars stand lengthwise beside the asphalt: turned by 90 degrees and 6.5 m from the
        // middle, their near sides are 5.55 m out, clear of the road's 4.25 m. At x = -20 and 20
        // they are 6 m beyond the edges of the track.
        const bool police = p == 1;
        const float x = police ? TrackHalfWidth + 6 : -(TrackHalfWidth + 6);
        const std::string name = police ? "PoliceCar" : "ParkedCar", path = "Highway/" + name;
        json lights = json::array();
        for (int l = 0; l < 2; ++l) {
            // The police car's lamps sit on its roof in blue and red, the other car's on its front
            // in amber. Both start inactive, and the collision component finds them through the
            // numbered paths.
            json lamp = Visual("Light_" + std::to_string(l + 1), police ? Vec(l == 0 ? -0.4f : 0.4f, 1.9f, -0.3f) : Vec(l == 0 ? -0.8f : 0.8f, 0.8f, 2.12f),
                               "sphere", Vec(0.3f, 0.3f, 0.3f), police ? (l == 0 ? Rgba(0.2f, 0.3f, 1.0f) : Rgba(1.0f, 0.1f, 0.1f)) : Rgba(1.0f, 0.6f, 0.1f));
            lamp["active"] = false;
            lights.push_back(lamp);
        }
        json parts = json::array({Visual("Shell", Vec(0, 0.75f, 0), "box", Vec(1.9f, 0.8f, 4.2f), police ? Rgba(0.95f, 0.95f, 0.97f) : Rgba(0.40f, 0.30f, 0.55f)),
                                  Visual("Cabin", Vec(0, 1.45f, -0.3f), "box", Vec(1.6f, 0.6f, 2.2f), police ? Rgba(0.1f, 0.1f, 0.15f) : Rgba(0.55f, 0.70f, 0.85f))});
        for (auto& l : lights) parts.push_back(l);
        json parked = Layered(Object(name, Vec(x, 0, police ? 6.5f : -6.5f),
                                     json::array({Component("BoxCollider", {{"size", Vec(1.9f, 1.5f, 4.2f)}, {"center", Vec(0, 0.8f, 0)}}),
                                                  Component(police ? "PoliceCarCollisionFx" : "CarCollisionFx",
                                                            {{"hitSound", "land_thump"}, {"light1", path + "/Light_1"}, {"light2", path + "/Light_2"}})}),
                                     parts),
                              PropsLayer);
        parked["rotation"] = Vec(0, 90, 0);
        children.push_back(parked);
    }
    roots.push_back(Object("Highway", Vec(0, y, zc), json::array({Component("HighwayController")}), children));
}

// The origin is the point on the cable, and the cab and its collider hang 2.7 m below it, so a
// cabin moved along the cable keeps the right height. The path to the body starts with the cabin's
// own name and leaves out the parent.
json GondolaCabin(const std::string& name, const json& colour) {
    json body = Object("Body", Vec(0, 0, 0), json::array(),
                       json::array({Visual("Hanger", Vec(0, -0.9f, 0), "cylinder", Vec(0.12f, 1.8f, 0.12f), Rgba(0.2f, 0.2f, 0.22f)),
                                    Visual("Cab", Vec(0, -2.7f, 0), "box", Vec(2.0f, 1.9f, 2.0f), colour),
                                    Visual("Window", Vec(0, -2.4f, 1.01f), "box", Vec(1.6f, 0.7f, 0.05f), Rgba(0.6f, 0.8f, 0.95f)),
                                    Visual("Roof", Vec(0, -1.65f, 0), "box", Vec(2.2f, 0.2f, 2.2f), Rgba(0.2f, 0.2f, 0.22f))}));
    return Layered(Object(name, Vec(0, 0, 0),
                          json::array({Component("BoxCollider", {{"size", Vec(2, 2, 2)}, {"center", Vec(0, -2.7f, 0)}}),
                                       Component("GondolaColisionFx", {{"hitSound", "land_thump"}, {"cabinBody", name + "/Body"}})}),
                          json::array({body})),
                   PropsLayer);
}

void PlaceGondola(const Recipe& r, const Hill& hill, json& roots) {
    const json& spec = r.hazards["gondola"];
    const float zc = AtOf(spec, 0.5f) * r.length, height = spec.value("height", 26.0f);
    // The cable crosses the valley on a slant, from x = 54 to -54 while z runs from 24 m before
    // the hazard's place to 24 m after it.
    const float x0 = TileWidth / 2 - 6, z0 = zc - 24, z1 = zc + 24;
    // The recipe's height is measured from the ground at each station, so on a slope the far
    // station is lower. The cable may then hang nearer to the ground, or further from it, over the
    // track in between.
    const float y0 = hill.Height(x0, z0) + height, y1 = hill.Height(-x0, z1) + height;
    const float dx = -2 * x0, dy = y1 - y0, dz = z1 - z0, len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Angles that lay the cable's long z axis along the line between the stations. With level
    // ends, dx = -108 and dz = 48 give a length of about 118 m and a yaw of about -66 degrees. The
    // minus in the pitch is needed because a positive turn about x tips the front down.
    const float yaw = std::atan2(dx, dz) * 180 / Pi, pitch = -std::asin(dy / len) * 180 / Pi;
    json children = json::array();
    for (int end = 0; end < 2; ++end) {
        const float x = end == 0 ? x0 : -x0, z = end == 0 ? z0 : z1, top = end == 0 ? y0 : y1, g = hill.Height(x, z);
        // The tower hangs from the station: its height is the distance to the ground and its
        // centre is half of that below, so its foot meets the snow whatever the slope.
        children.push_back(Object(end == 0 ? "StationA" : "StationB", Vec(x, top, z), json::array(),
                                  json::array({Visual("Tower", Vec(0, (g - top) / 2, 0), "cylinder", Vec(0.8f, top - g, 0.8f), Rgba(0.35f, 0.36f, 0.40f)),
                                               Visual("Wheelhouse", Vec(0, 0.6f, 0), "box", Vec(3.5f, 1.6f, 3.5f), Rgba(0.55f, 0.22f, 0.18f))})));
    }
    children.push_back(Visual("Cable", Vec(0, y0 + dy / 2 + 0.1f, zc), "box", Vec(0.06f, 0.06f, len), Rgba(0.1f, 0.1f, 0.1f), Vec(pitch, yaw, 0)));
    children.back()["position"] = Vec(0, y0 + dy / 2 + 0.1f, zc);
    json special = GondolaCabin("SpecialCabin", Rgba(0.95f, 0.75f, 0.15f));
    special["active"] = false;
    children.push_back(special);
    // This cabin is not put in the scene as a child. Its description goes into the component's
    // field for cabins to be made from, while the special one is a hidden child that is found by
    // its path.
    json cabin = GondolaCabin("Cabin", Rgba(0.80f, 0.20f, 0.20f));
    roots.push_back(Object("Gondola", Vec(0, 0, 0),
                           json::array({Component("Gondola", {{"cabin", cabin}, {"spawnPoint", "Gondola/StationA"}, {"targetPoint", "Gondola/StationB"},
                                                              {"specials", json::array({"Gondola/SpecialCabin"})}, {"speed", spec.value("speed", 5.0f)},
                                                              {"spawnInterval", spec.value("interval", 10.0f)}})}),
                           children));
}

void PlaceAnimals(const Recipe& r, const Hill& hill, Rng& rng, json& roots) {
    const json& list = r.hazards["animals"];
    json children = json::array(), paths = json::array();
    // One count runs through both kinds, so names such as Deer_1 and Sheep_2 do not collide. The
    // waypoint names are built on them.
    int n = 0;
    for (const auto& a : list) {
        const float z = AtOf(a, 0.5f) * r.length, x = a.value("x", 0.0f);
        // A kind other than "deer" makes a sheep. The choice sets the name, the coat, the antlers
        // and the walking speed.
        const bool walks = a.value("walk", false), deer = a.value("kind", std::string("deer")) == "deer";
        const std::string name = (deer ? "Deer_" : "Sheep_") + std::to_string(++n);
        const json coat = deer ? Rgba(0.55f, 0.36f, 0.20f) : Rgba(0.95f, 0.94f, 0.90f);
        json parts = json::array({Visual("Torso", Vec(0, 1.1f, 0), "box", Vec(0.7f, 0.7f, 1.5f), coat),
                                  Visual("Head", Vec(0, 1.65f, 0.85f), "box", Vec(0.4f, 0.45f, 0.55f), deer ? coat : Rgba(0.2f, 0.2f, 0.2f))});
        for (float lz : {-0.55f, 0.55f})
            for (float lx : {-0.25f, 0.25f}) parts.push_back(Visual("Leg", Vec(lx, 0.4f, lz), "cylinder", Vec(0.14f, 0.8f, 0.14f), Rgba(0.3f, 0.22f, 0.15f)));
        if (deer)
            for (float ax : {-0.18f, 0.18f}) parts.push_back(Visual("Antler", Vec(ax, 2.05f, 0.75f), "cone", Vec(0.12f, 0.6f, 0.12f), Rgba(0.85f, 0.8f, 0.7f)));
        // Two colliders: a solid box about the size of the body, and a wider trigger sphere that
        // is limited to the rider's layer, so other things passing through it are not reported.
        json components = json::array({Component("Rigidbody", {{"isKinematic", true}, {"mass", 40}}),
                                       Component("BoxCollider", {{"size", Vec(0.8f, 1.6f, 1.8f)}, {"center", Vec(0, 0.9f, 0)}}),
                                       Component("SphereCollider", {{"radius", 1.3f}, {"center", Vec(0, 1.0f, 0)}, {"isTrigger", true}, {"triggerLayers", RiderLayerMask}}),
                                       Component("HitableAnimal", {{"playerLayers", RiderLayerMask}, {"hitSound", "land_thump"}})});
        if (walks) {
            json waypoints = json::array();
            const int count = std::clamp(a.value("waypoints", 3), 1, 16);
            // Two draws a waypoint, x before z, within 6 m to the side and 8 m along. Changing one
            // animal's waypoints therefore shifts the headings of it and of the animals, boulders
            // and edge trees after it, since they share this stream.
            for (int w = 0; w < count; ++w) {
                const float wx = x + rng.Range(-6, 6), wz = z + rng.Range(-8, 8);
                const std::string wn = name + "_W" + std::to_string(w + 1);
                // Waypoints are kept under a Paths object beside the animals and not under the
                // animal, because children would be carried along as it walks. Their positions are
                // world positions, as the parents have none.
                paths.push_back(Object(wn, Vec(wx, hill.Height(wx, wz), wz)));
                waypoints.push_back("Animals/Paths/" + wn);
            }
            components.push_back(Component("WalkableAnimal", {{"waypoints", waypoints}, {"walkSpeed", deer ? 2.2f : 1.4f},
                                                              {"pathType", a.value("pingPong", false) ? "PingPong" : "Loop"}, {"groundLayers", 1}}));
        }
        json o = Layered(Object(name, Vec(x, hill.Height(x, z), z), components, parts), PropsLayer);
        // The heading is drawn for standing animals too and rounded to whole degrees.
        o["rotation"] = Vec(0, Round(rng.Range(0, 360), 1), 0);
        children.push_back(o);
    }
    children.push_back(Object("Paths", nullptr, json::array(), paths));
    roots.push_back(Object("Animals", nullptr, json::array({Component("AnimalsController")}), children));
}

void PlaceSnowballs(const Recipe& r, const Hill& hill, json& roots) {
    const json& spec = r.hazards["snowballs"];
    const float zc = AtOf(spec, 0.5f) * r.length;
    const int count = std::clamp(spec.value("count", 2), 1, 6);
    json children = json::array();
    for (int i = 0; i < count; ++i) {
        // Balls start from alternate sides, and the radius cycles through 1.3, 1.5 and 1.7 m. The
        // radius is reused for the track's height, the colliders, the pieces and the rolling, so
        // they keep fitting together.
        const float side = i % 2 == 0 ? 1.0f : -1.0f, radius = 1.3f + 0.2f * static_cast<float>(i % 3);
        const std::string name = "Snowball_" + std::to_string(i + 1), path = "Snowballs/" + name;
        // The track comes down the bank and crosses the sled track on a slant; its points follow the ground.
        json points = json::array();
        for (int k = 0; k <= 12; ++k) {
            const float t = static_cast<float>(k) / 12.0f;
            // From 48 m out on one bank to 22 m on the other while z advances 30 m. The middle of
            // the track is crossed at t = 48 / 70, about 5.4 m before the hazard's place for the
            // first ball, and each further ball runs 4 m later along the hill.
            const float x = side * (48 - 70 * t), z = zc - 26 + 30 * t + 4 * static_cast<float>(i);
            // The spline carries the ball's centre, so its points lie one radius above the ground.
            // With the point on the ground the ball would roll half buried.
            points.push_back({{"position", Vec(x, hill.Height(x, z) + radius, z)}});
        }
        children.push_back(Object(name + "_Track", Vec(0, 0, 0), json::array({Component("Spline", {{"points", points}})})));
        json pieces = json::array();
        for (int p = 0; p < 6; ++p) {
            // Six pieces at 60 degree steps, alternately a little above and below the middle, so
            // that together they roughly fill the ball. Their root is inactive until the ball
            // breaks; otherwise their rigid bodies would fall at the start.
            const float a = static_cast<float>(p) * Pi / 3;
            pieces.push_back(Object("Piece_" + std::to_string(p + 1), Vec(std::cos(a) * radius * 0.5f, (p % 2 ? 0.3f : -0.3f) * radius, std::sin(a) * radius * 0.5f),
                                    json::array({Component("Rigidbody", {{"mass", 2}}), Component("SphereCollider", {{"radius", radius * 0.4f}}),
                                                 Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(radius * 0.8f, radius * 0.8f, radius * 0.8f)}, {"color", Rgba(0.96f, 0.97f, 1)}})})));
        }
        json pieceRoot = Object("Pieces", Vec(0, 0, 0), json::array(), pieces);
        pieceRoot["active"] = false;
        // The ball has a solid sphere and a trigger 0.4 m larger that answers to riders alone. The
        // spline moves it, so the body is kinematic and has no gravity. Each trail gets its own
        // particle seed, which keeps two trails from looking the same.
        children.push_back(Layered(Object(name, Vec(0, 0, 0),
                                  json::array({Component("SplineFollower", {{"spline", "Snowballs/" + name + "_Track"}, {"followSpeed", spec.value("speed", 16.0f)}, {"faceDirection", false}}),
                                               Component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}}),
                                               Component("SphereCollider", {{"radius", radius}}),
                                               Component("SphereCollider", {{"radius", radius + 0.4f}, {"isTrigger", true}, {"triggerLayers", RiderLayerMask}}),
                                               Component("SnowballController", {{"fractured", path + "/Pieces"}, {"destructionSound", "land_thump"}, {"trails", json::array({path + "/Trail"})}}),
                                               Component("OnCollisionTrigger", {{"passTo", path}}),
                                               Component("FakeRolling", {{"radius", radius}})}),
                                  json::array({Visual("Ball", Vec(0, 0, 0), "sphere", Vec(2 * radius, 2 * radius, 2 * radius), Rgba(0.96f, 0.97f, 1)), pieceRoot,
                                               // The powder it throws up as it rolls, emptied when the run starts again.
                                               Object("Trail", Vec(0, -0.8f * radius, 0),
                                                      json::array({Component("ParticleSystem", {{"looping", true}, {"startLifetime", json::array({0.5f, 1.0f})}, {"startSpeed", json::array({0.5f, 2.0f})},
                                                                                                {"startSize", json::array({0.2f, 0.5f})}, {"startColor", Rgba(0.95f, 0.97f, 1.0f, 0.8f)},
                                                                                                {"simulationSpace", "World"}, {"maxParticles", 120}, {"rateOverTime", 50},
                                                                                                {"shapeRadius", radius * 0.6f}, {"randomSeed", 17 + i}}),
                                                                   Component("TrailCleaner")}))})),
                                   PropsLayer));
    }
    roots.push_back(Object("Snowballs", nullptr, json::array({Component("SnowballsController")}), children));
    // A relay across the track: whatever enters first in a run sets the armed snowball rolling.
    const float tz = zc - spec.value("triggerDistance", 60.0f);
    // This trigger starts the Snowballs group by name and lies 60 m before it unless the recipe
    // says otherwise. The box is 8 m tall with its centre 2 m up, so it ends 6 m above the snow,
    // far lower than the one StartTrigger makes.
    roots.push_back(Object("SnowballsTrigger", Vec(0, hill.Height(0, tz) + 2, tz),
                           json::array({Component("BoxCollider", {{"size", Vec(2 * TrackHalfWidth + 8, 8, 4)}, {"isTrigger", true}}),
                                        Component("TriggerEvents", {{"oncePerRun", true}, {"starts", json::array({"Snowballs"})}})})));
}

void PlaceFlyer(const Recipe& r, const Hill& hill, json& roots) {
    const json& spec = r.hazards["flyer"];
    // Measured from the centre line's bare height, so neither banks nor rolls affect the flight.
    const float zc = AtOf(spec, 0.5f) * r.length, y = hill.Base(zc) + spec.value("height", 55.0f);
    json points = json::array();
    for (int k = 0; k < 10; ++k) {
        // Ten points at 36 degree steps round an ellipse 160 m wide and 280 m long. The heights
        // repeat 0, 4 and 8 m, which makes the plane rise and dip as it goes round the closed
        // route.
        const float a = static_cast<float>(k) * 2 * Pi / 10;
        points.push_back({{"position", Vec(std::cos(a) * 80, (k % 3) * 4.0f, std::sin(a) * 140)}});
    }
    json plane = Object("Plane", Vec(0, 0, 0), json::array({Component("PlaneMoveBySpline", {{"path", "Sky/Route"}, {"speed", 24}})}),
                        json::array({Visual("Fuselage", Vec(0, 0, 0), "box", Vec(1.2f, 1.2f, 6.0f), Rgba(0.9f, 0.9f, 0.92f)),
                                     Visual("Wings", Vec(0, 0.1f, 0.4f), "box", Vec(9.0f, 0.15f, 1.4f), Rgba(0.85f, 0.2f, 0.2f)),
                                     Visual("Tail", Vec(0, 0.9f, -2.6f), "box", Vec(0.15f, 1.4f, 1.0f), Rgba(0.85f, 0.2f, 0.2f))}));
    roots.push_back(Object("Sky", Vec(0, y, zc), json::array(),
                           json::array({Object("Route", Vec(0, 0, 0), json::array({Component("Spline", {{"closed", true}, {"points", points}})})), plane})));
}

void PlaceGong(const Recipe& r, const Hill& hill, json& roots) {
    const json& spec = r.hazards["gong"];
    const float z = AtOf(spec, 0.9f) * r.length, x = spec.value("x", TrackHalfWidth - 3);
    // The disc hangs from a Pivot object at the beam, and the component is given the pivot, so a
    // swing turns the disc about its top. The disc is a cylinder tipped by 90 degrees so that its
    // flat side faces along the track.
    json frame = json::array({Visual("PostL", Vec(-1.4f, 1.5f, 0), "cylinder", Vec(0.2f, 3.0f, 0.2f), Rgba(0.45f, 0.25f, 0.12f)),
                              Visual("PostR", Vec(1.4f, 1.5f, 0), "cylinder", Vec(0.2f, 3.0f, 0.2f), Rgba(0.45f, 0.25f, 0.12f)),
                              Visual("Beam", Vec(0, 3.0f, 0), "box", Vec(3.2f, 0.22f, 0.22f), Rgba(0.45f, 0.25f, 0.12f)),
                              Object("Pivot", Vec(0, 2.9f, 0), json::array(),
                                     json::array({Visual("Disc", Vec(0, -1.2f, 0), "cylinder", Vec(1.9f, 0.12f, 1.9f), Rgba(0.85f, 0.65f, 0.2f), Vec(90, 0, 0))}))});
    roots.push_back(Layered(Object("Gong", Vec(x, hill.Height(x, z), z),
                                   json::array({Component("BoxCollider", {{"size", Vec(2.0f, 2.0f, 0.4f)}, {"center", Vec(0, 1.7f, 0)}}),
                                                Component("GongCollisionFx", {{"sound", "chime"}, {"gong", "Gong/Pivot"}})}),
                                   frame),
                            PropsLayer));
}

// Boulders by the track: their colliders are boxes fitted to the rock's mesh.
void PlaceBoulders(const Recipe& r, const Hill& hill, Rng& rng, json& roots) {
    // The hazard's value is the number itself, not an object. With 0 an empty group is still
    // written.
    const int count = std::clamp(r.hazards.value("boulders", 0), 0, 12);
    json children = json::array();
    for (int i = 0; i < count; ++i) {
        // Even spacing between 15 % and 85 % of the length, without using either end: three
        // boulders stand at 0.325, 0.5 and 0.675. They alternate from left to right.
        const float side = i % 2 == 0 ? -1.0f : 1.0f, z = r.length * (0.15f + 0.7f * static_cast<float>(i + 1) / static_cast<float>(count + 1));
        const float x = side * (TrackHalfWidth - 1.5f), s = rng.Range(1.6f, 2.4f);
        const std::string name = "Boulder_" + std::to_string(i + 1);
        // Sunk by 0.2 m so that no gap shows on a slope. The id is built from the level's name and
        // the boulder's number, so moving or resizing a boulder keeps it.
        children.push_back(Layered(Object(name, Vec(x, hill.Height(x, z) - 0.2f, z),
                                          json::array({Component("LevelProp", {{"shape", "rock"}, {"size", Vec(s, s * 0.8f, s)}, {"color", Rgba(0.55f, 0.55f, 0.58f)}}),
                                                       Component("MeshToBoxColliderGenerator", {{"id", StableGuid(r.name + "/boulder/" + std::to_string(i + 1))}})})),
                                   PropsLayer));
    }
    roots.push_back(Object("Boulders", nullptr, json::array(), children));
}

// A box across the track over a stretch of it: a run that stops or crashes inside is counted,
// and the zone's count reaching the offer's threshold brings up the hill helper. The marker
// shows only when the zones are switched visible.
void PlaceHillHelpers(const Recipe& r, const Hill& hill, json& roots) {
    if (r.hillHelpers.empty()) return;
    json zones = json::array();
    for (const auto& spec : r.hillHelpers) {
        const int id = spec["id"].get<int>();
        // A fraction of the level, where the pickups, ice and ramps give their lengths in metres.
        // The default 0.2 is 60 m on a 300 m hill.
        const float length = std::clamp(spec.value("length", 0.2f), 0.02f, 1.0f) * r.length;
        // The recipe gives the start of the zone and the box needs its centre, hence the added
        // half length: 0.6 on a 300 m hill with a length of 60 m is centred at 210 and covers 180
        // to 240.
        const float z = std::clamp(AtOf(spec, 0.6f), 0.0f, 1.0f) * r.length + length / 2;
        const std::string name = "Zone_" + std::to_string(id), path = "HillHelpers/" + name;
        // The collider and the marker share this size, so the marker shows exactly the volume that
        // counts.
        const json size = Vec(2 * TrackHalfWidth + 8, 12, length);
        // Name and paths come from the recipe's id and not from a running number, so a zone keeps
        // its identity when the list is reordered. Ids have to differ within a level, or two zones
        // would answer to one path.
        zones.push_back(Object(name, Vec(0, hill.Height(0, z) + 2, z),
                               json::array({Component("BoxCollider", {{"size", size}, {"isTrigger", true}}),
                                            Component("InteractionTrigger", {{"interactionMask", RiderLayerMask}, {"trigger", path}}),
                                            Component("HillHelperTriggerZone", {{"id", id}, {"trigger", path}, {"meshRenderer", path + "/Marker"}})}),
                               json::array({Visual("Marker", Vec(0, 0, 0), "box", size, Rgba(1.0f, 0.4f, 0.1f))})));
    }
    roots.push_back(Object("HillHelpers", nullptr, json::array(), zones));
}

// A snowcat grooming the bank: it drives a loop there, facing the way it goes.
void PlaceSnowcat(const Recipe& r, const Hill& hill, json& roots) {
    const json& spec = r.hazards["snowcat"];
    // Here side is the x of the loop's middle, not a sign; the default of -34 puts the loop on the
    // left bank.
    const float zc = AtOf(spec, 0.3f) * r.length, side = spec.value("x", -34.0f);
    json points = json::array();
    // Twelve points round an ellipse 16 m wide and 60 m long, each set on the ground there. The
    // first, at angle 0, is where the snowcat itself is placed.
    for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * 2 * Pi / 12;
        const float x = side + std::cos(a) * 8, z = zc + std::sin(a) * 30;
        points.push_back({{"position", Vec(x, hill.Height(x, z) + 0.05f, z)}});
    }
    json cat = Layered(Object("Snowcat", Vec(side + 8, hill.Height(side + 8, zc), zc),
                              json::array({Component("MoveBySpline", {{"path", "Snowcat/Route"}, {"speed", spec.value("speed", 4.0f)}, {"rotationMode", "LookForward"}})}),
                              json::array({Visual("Cab", Vec(0, 1.6f, 0.4f), "box", Vec(1.8f, 1.2f, 1.8f), Rgba(0.85f, 0.15f, 0.12f)),
                                           Visual("Body", Vec(0, 0.9f, 0), "box", Vec(2.2f, 0.7f, 3.4f), Rgba(0.9f, 0.2f, 0.15f)),
                                           Visual("TrackL", Vec(-1.2f, 0.4f, 0), "box", Vec(0.5f, 0.8f, 3.6f), Rgba(0.15f, 0.15f, 0.16f)),
                                           Visual("TrackR", Vec(1.2f, 0.4f, 0), "box", Vec(0.5f, 0.8f, 3.6f), Rgba(0.15f, 0.15f, 0.16f)),
                                           Visual("Blade", Vec(0, 0.5f, 2.2f), "box", Vec(3.0f, 0.8f, 0.2f), Rgba(0.7f, 0.7f, 0.72f))})),
                       PropsLayer);
    // The route's waypoints, from which the designer's baker lays the route over the ground again.
    json waypoints = json::array(), waypointPaths = json::array();
    // The same twelve places as the route, 2 m higher. The two loops use the same formula and
    // should be changed together, so that a new bake gives the route already stored.
    for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * 2 * Pi / 12;
        const float x = side + std::cos(a) * 8, z = zc + std::sin(a) * 30;
        waypoints.push_back(Object("W" + std::to_string(k + 1), Vec(x, hill.Height(x, z) + 2, z)));
        waypointPaths.push_back("Snowcat/Waypoints/W" + std::to_string(k + 1));
    }
    // An amber beacon that rides on the cab's roof.
    json beacon = Object("Beacon", Vec(side + 8, hill.Height(side + 8, zc) + 2.6f, zc),
                         json::array({Component("Pin", {{"target", "Snowcat/Snowcat"}, {"offset", Vec(0, 2.6f, 0)}})}),
                         json::array({Visual("Lamp", Vec(0, 0, 0), "sphere", Vec(0.35f, 0.35f, 0.35f), Rgba(1.0f, 0.6f, 0.1f))}));
    // The group and the vehicle in it have the same name, hence the path Snowcat/Snowcat. The
    // beacon is a sibling of the vehicle and not its child; the Pin's offset repeats the 2.6 m
    // that it is placed at, so it does not jump when the pin takes over.
    roots.push_back(Object("Snowcat", nullptr, json::array(),
                           json::array({Object("Route", Vec(0, 0, 0), json::array({Component("Spline", {{"closed", true}, {"points", points}}),
                                                                                 Component("AdaptiveSplineBaker", {{"waypoints", waypointPaths}, {"target", "Snowcat/Route"}, {"heightTolerance", 0.3f}})})),
                                        Object("Waypoints", Vec(0, 0, 0), json::array(), waypoints), cat, beacon})));
}

// Trees at the very edge of the track: a knock shakes the snow off them.
void PlaceEdgeTrees(const Recipe& r, const Hill& hill, Rng& rng, json& roots) {
    const int count = std::clamp(r.hazards.value("edgeTrees", 0), 0, 16);
    json trees = json::array();
    for (int i = 0; i < count; ++i) {
        // Spaced like the boulders, between 20 % and 85 % of the length, but beginning on the
        // right. The one draw for each tree is its scale.
        const float side = i % 2 == 0 ? 1.0f : -1.0f, z = r.length * (0.2f + 0.65f * static_cast<float>(i + 1) / static_cast<float>(count + 1));
        const float x = side * (TrackHalfWidth + 0.5f), s = rng.Range(1.1f, 1.4f);
        const std::string name = "Tree_" + std::to_string(i + 1), path = "EdgeTrees/" + name;
        // Inactive and not played on waking, so no snow falls at the start. It is a short burst of
        // 0.6 s without looping.
        json puff = Object("Puff", Vec(0, 0, 0),
                           json::array({Component("ParticleSystem", {{"duration", 0.6f}, {"looping", false}, {"playOnAwake", false},
                                                                     {"startLifetime", json::array({0.6f, 1.2f})}, {"startSpeed", json::array({1.5f, 4.0f})},
                                                                     {"startSize", json::array({0.25f, 0.6f})}, {"startColor", Rgba(0.97f, 0.98f, 1.0f)},
                                                                     {"gravityModifier", 0.4f}, {"rateOverTime", 90}})}));
        puff["active"] = false;
        // The collider, trunk and crown are all multiplied by the same scale, so a bigger tree is
        // hit where it is seen. The trunk stands 14.5 m from the middle, half a metre off the
        // track.
        trees.push_back(Layered(Object(name, Vec(x, hill.Height(x, z) - 0.2f, z),
                                       json::array({Component("CapsuleCollider", {{"radius", 0.35f * s}, {"height", 3.0f * s}, {"center", Vec(0, 1.5f * s, 0)}}),
                                                    Component("TreeCollisionFx", {{"particle", path + "/Puff"}, {"pivot", path + "/Crown"}})}),
                                       json::array({Visual("Trunk", Vec(0, 0.8f * s, 0), "cylinder", Vec(0.35f * s, 1.6f * s, 0.35f * s), Rgba(0.38f, 0.25f, 0.15f)),
                                                    Visual("Crown", Vec(0, 3.0f * s, 0), "cone", Vec(2.6f * s, 3.8f * s, 2.6f * s), Rgba(0.14f, 0.36f, 0.24f)),
                                                    puff})),
                                PropsLayer));
    }
    roots.push_back(Object("EdgeTrees", nullptr, json::array(), trees));
}

void PlaceHazards(const Recipe& r, const Hill& hill, json& roots) {
    // The Place functions index the hazards without checking, and on a const json a missing key is
    // undefined behaviour, so the contains tests below are needed and not just a shortcut.
    if (!r.hazards.is_object() || r.hazards.empty()) return;
    // A stream apart from the forest's, so adding hazards leaves the trees and rocks where they
    // are. Animals, boulders and edge trees draw from it in that order, and changing the order of
    // those calls would move them.
    Rng rng(r.seed * 17 + 3);
    if (r.hazards.contains("railway")) PlaceRailway(r, hill, roots);
    if (r.hazards.contains("highway")) PlaceHighway(r, hill, roots);
    if (r.hazards.contains("gondola")) PlaceGondola(r, hill, roots);
    if (r.hazards.contains("animals")) PlaceAnimals(r, hill, rng, roots);
    if (r.hazards.contains("snowballs")) PlaceSnowballs(r, hill, roots);
    if (r.hazards.contains("flyer")) PlaceFlyer(r, hill, roots);
    if (r.hazards.contains("gong")) PlaceGong(r, hill, roots);
    if (r.hazards.contains("boulders")) PlaceBoulders(r, hill, rng, roots);
    if (r.hazards.contains("snowcat")) PlaceSnowcat(r, hill, roots);
    if (r.hazards.contains("edgeTrees")) PlaceEdgeTrees(r, hill, rng, roots);
}

// Builds the whole scene as a list of root objects. Each part reads its heights from the same
// Hill, and objects refer to one another by path, so the names of roots and children are part of
// the data. The forest, rocks and peaks share the local Rng, while the hill, mounds and hazards
// have streams of their own.
json BuildLevel(const Recipe& r) {
    const Hill hill(r);
    Rng rng(r.seed);
    auto ground = [&](float x, float z) { return hill.Height(x, z); };
    json roots = json::array();

    // The level scope comes first so that it builds before the rest of the scene wakes.
    roots.push_back(Object("LevelScope", nullptr, json::array({Component("LevelLifetimeScope", {{"levelController", "Level"}})})));

    // Level controller: slingshot, checkpoints, finish line, theme.
    json missions = json::array();
    // Checkpoints at a quarter, a half and three quarters of the length: 75, 150 and 225 m on a
    // 300 m hill.
    for (int i = 1; i <= 3; ++i) {
        const float z = r.length * static_cast<float>(i) / 4.0f;
        json flags = json::array();
        // The flags are children of the checkpoint, so their height is the ground's difference
        // from the middle of the track. That way each stands on the snow where it is and not at
        // the centre's height.
        for (float side : {-1.0f, 1.0f})
            flags.push_back(Object(side < 0 ? "FlagLeft" : "FlagRight", Vec(side * (TrackHalfWidth - 1), ground(side * (TrackHalfWidth - 1), z) - ground(0, z), 0),
                                   json::array({Component("LevelProp", {{"shape", "flag"}, {"size", Vec(1, 1, 1)}, {"color", Rgba(1, 1, 1)}})})));
        missions.push_back(Object("Checkpoint" + std::to_string(i), Vec(0, ground(0, z), z),
                                  json::array({Component("MiniMissionCheckpointGizmo", {{"label", std::to_string(i)}})}), flags));
    }
    const float finishZ = r.length;
    json finish = Object("Finish", Vec(0, ground(0, finishZ), finishZ), json::array({Component("LevelFinish")}),
                         json::array({Object("Arch", Vec(0, 0, 0), json::array({Component("LevelProp", {{"shape", "arch"}, {"size", Vec(TrackHalfWidth, 1.6f, 2)}, {"color", Rgba(1, 1, 1)}})}))}));
    json levelChildren = json::array({Object("Slingshot", Vec(0, ground(0, 0), 0)), Object("MiniMissions", nullptr, json::array(), missions), finish});
    // The paths point at the children gathered just above, so renaming one means renaming it here.
    // The id depends on the recipe's name alone and survives changes to the hill.
    json controller = {{"slingshotPosition", "Level/Slingshot"}, {"miniMissions", "Level/MiniMissions"},
                       {"levelFinishFX", "Level/Finish"}, {"id", StableGuid(r.name + "/level")}};
    // The scenery's name is that of the file main writes once for all levels. Without a theme both
    // the object and the controller's path to it are left out, so that no path points at nothing.
    if (r.theme) {
        levelChildren.push_back(Object("Theme", Vec(0, ground(0, 4), 4),
                                       json::array({Component("ThemeController", {{"variants", json::array({{{"name", "Winter"}, {"scenery", "theme_winter_scenery"}}})}})})));
        controller["themeController"] = "Level/Theme";
    }
    roots.push_back(Object("Level", Vec(0, 0, 0), json::array({Component("LevelController", controller)}), levelChildren));

    // Light, fog and the level's far clip plane.
    const Lighting light = LightingFor(r.lighting);
    // The fog range is overridden at night alone; the two distances are written in each file but
    // come with the switch off by day and at dusk.
    roots.push_back(Object("Lighting", nullptr,
                           json::array({Component("LevelLighting", {{"sunEuler", light.sunEuler}, {"sunColor", light.sunColor},
                                                                    {"sunIntensity", light.sunIntensity}, {"ambient", light.ambient},
                                                                    {"fogColor", light.fog}, {"fogDensity", light.fogDensity}, {"skyColor", light.sky}}),
                                        Component("LevelRenderingOverride", {{"overrideFarClipPlane", true}, {"farClipPlane", 700},
                                                                             {"overrideFogRange", r.lighting == "night"},
                                                                             {"fogStartDistance", 60}, {"fogEndDistance", 320}})})));

    // Terrain tiles with snow, ice and grass painted in.
    std::vector<Patch> ice;
    for (const auto& p : r.ice) {
        // For ice the recipe's place is where the patch begins. For ramps, further down, it is the
        // middle.
        const float z = p.value("at", 0.5f) * r.length;
        // The recipe gives the full width and Patch keeps half of it, the distance that IceWeight
        // compares with.
        ice.push_back({z, z + p.value("length", 25.0f), p.value("x", 0.0f), p.value("width", 10.0f) * 0.5f});
    }
    const float zEnd = r.length + RunOut;
    // Rounded up, so that the last tile may reach past the run-out but not stop short of it. A 300
    // m level needs 500 / 120 = 4.2, so five tiles, ending at z = 540. Hill's grid extends by one
    // more tile for this.
    const int tiles = static_cast<int>(std::ceil((zEnd + StartMargin) / TileLength));
    const float cell = TileLength / (Resolution - 1), cellX = TileWidth / (Resolution - 1);
    for (int t = 0; t < tiles; ++t) {
        const float z0 = -StartMargin + TileLength * static_cast<float>(t), x0 = -TileWidth / 2;
        std::vector<float> h(static_cast<std::size_t>(Resolution) * Resolution);
        float lo = 1e9f, hi = -1e9f;
        // Rows run along x and follow each other along z. The last row of one tile and the first
        // of the next are taken at the same z, so their heights agree and no gap opens at the
        // seam.
        for (int iz = 0; iz < Resolution; ++iz)
            for (int ix = 0; ix < Resolution; ++ix) {
                const float v = ground(x0 + cellX * static_cast<float>(ix), z0 + cell * static_cast<float>(iz));
                h[static_cast<std::size_t>(iz) * Resolution + ix] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        // Widened to whole metres with at least one to spare on each side. The range is therefore
        // 2 m or more, and the division below cannot be by zero even on flat ground.
        lo = std::floor(lo - 1);
        hi = std::ceil(hi + 1);
        json heights = json::array();
        // Stored as fractions of the tile's own range. The tile's y position is lo and its size hi
        // - lo, which together give the metres back. The finer rounding is needed because it is
        // multiplied by that range: over 40 m one step is 0.4 mm.
        for (float v : h) heights.push_back(Round((v - lo) / (hi - lo), 1e-5f));
        json alpha = json::array();
        for (int iz = 0; iz < SplatResolution; ++iz)
            for (int ix = 0; ix < SplatResolution; ++ix) {
                const float x = x0 + TileWidth * static_cast<float>(ix) / (SplatResolution - 1);
                const float z = z0 + TileLength * static_cast<float>(iz) / (SplatResolution - 1);
                const float iceW = IceWeight(ice, x, z);
                // Grass shows through on the high banks, in patches.
                const float patchy = 0.5f + 0.5f * std::sin(x / 7.0f + z / 11.0f) * std::sin(z / 23.0f - x / 13.0f);
                // Weights of ice and grass; snow gets what remains. In both branches ice takes its
                // share first and grass is scaled by what is left, so the sum cannot pass 1.
                float ic = 0, gr = 0;
                if (r.grass) {
                    // A green hill: the last snow lies in patches on the high banks.
                    const float left = Smooth((std::abs(x) - 30.0f) / 12.0f) * Smooth((patchy - 0.55f) / 0.25f) * 0.9f;
                    // On a grass hill the paint works the other way round: grass is the ground
                    // colour and snow is what breaks through, from 30 m out and by at most 0.9.
                    // There is no packed strip in the middle here.
                    ic = iceW;
                    gr = (1 - ic) * (1 - left);
                } else {
                    // Needs both a high bank, from 42 m out, and a patchy value above 0.35, so
                    // grass comes in islands and not as a band. At most 0.85 of it shows, which
                    // leaves a little snow in each.
                    const float grass = Smooth((std::abs(x) - 42.0f) / 10.0f) * Smooth((patchy - 0.35f) / 0.3f) * 0.85f;
                    const float packed = (1 - Smooth((std::abs(x) - 2.5f) / 2.0f)) * 0.25f; // the sled track
                    // The stronger of the two and not their sum, so painted ice crossing the sled
                    // track is not made icier by the packed snow. The packed strip is a quarter
                    // ice within 2.5 m of the middle and gone at 4.5 m.
                    ic = std::max(iceW, packed);
                    gr = grass * (1 - ic);
                }
                const float snow = std::max(0.0f, 1 - ic - gr);
                // Four layers for each sample in a fixed order: snow, ice, grass and one left at
                // 0. The grass renderers' suppressed layer 0 and the binder's list of colours rely
                // on this order.
                for (float w : {snow, ic, gr, 0.0f}) alpha.push_back(Round(w, 1e-3f));
            }
        json terrain = {{"size", Vec(TileWidth, hi - lo, TileLength)}, {"resolution", Resolution}, {"heights", heights},
                        {"alphamapResolution", SplatResolution}, {"alphamap", alpha}};
        json components = json::array({Component("Terrain", terrain), Component("TerrainCollider"), Component("LevelTerrainView")});
        // A grass hill gets one renderer a tile. ReadRecipe lets three names through, so the last
        // branch stands for "patches". On a snow hill the setting has no effect.
        if (r.grass && r.grassRenderer == "blades") {
            // Single blades over the whole tile, shorter towards the snow and none on it (layer 0).
            components.push_back(Component("GrassBladeRenderer", {{"density", 3}, {"maxDrawDistance", 60}, {"bladeHeight", 0.45f},
                                                                  {"bladeWidth", 0.07f}, {"layer2BladeHeight", 0.0f},
                                                                  {"suppressedLayerIndex", 0}, {"layer2FadeStart", 0.2f},
                                                                  {"layer2FadeEnd", 0.6f}, {"windStrength", 0.1f},
                                                                  {"color", Rgba(0.30f, 0.52f, 0.18f)}, {"tipColor", Rgba(0.74f, 0.86f, 0.42f)},
                                                                  {"layer2Color", Rgba(0.55f, 0.58f, 0.36f)}}));
        } else if (r.grass && r.grassRenderer == "shells") {
            // Shells over a grid that follows the tile: a short lawn in place of the ground's own surface.
            components.push_back(Component("GrassShellsRenderer", {{"meshResolution", 65}, {"shellCount", 10}, {"shellHeight", 0.3f},
                                                                   {"windStrength", 0.06f}, {"color", Rgba(0.32f, 0.55f, 0.2f)},
                                                                   {"tipColor", Rgba(0.70f, 0.84f, 0.40f)}}));
        } else if (r.grass) {
            // Tufts over the grass, thinning out and gone where snow is painted (layer 0).
            components.push_back(Component("GrassPatchRenderer", {{"density", 6}, {"maxDrawDistance", 70}, {"streamMargin", 30},
                                                                  {"patchHeight", 0.55f}, {"patchWidth", 0.9f},
                                                                  {"sizeVariation", 0.6f}, {"suppressedLayerIndex", 0},
                                                                  {"layer2FadeStart", 0.25f}, {"layer2FadeEnd", 0.7f},
                                                                  {"windStrength", 0.12f}, {"color", Rgba(0.30f, 0.50f, 0.18f)},
                                                                  {"tipColor", Rgba(0.72f, 0.84f, 0.40f)},
                                                                  {"layer2Color", Rgba(0.55f, 0.58f, 0.36f)}}));
        }
        if (r.splatBinder)
            // The meadow's palette painted through the tile's own splat map: late snow, ice, hay-green grass.
            components.push_back(Component("GrassTerrainSplatmapBinder", {{"layerColors", json::array({Rgba(0.93f, 0.95f, 0.98f), Rgba(0.70f, 0.85f, 0.95f),
                                                                                                      Rgba(0.46f, 0.58f, 0.24f), Rgba(0.5f, 0.45f, 0.35f)})}}));
        components.push_back(Component("LevelTerrainController"));
        // The position is the tile's lower corner: its left edge, its lowest height and its near
        // end. The heights and the paint are counted from there.
        json tile = Object("Terrain_" + std::to_string(t), Vec(x0, lo, z0), components);
        // The sled reads the ground's environment from its tag.
        if (r.grass) tile["tag"] = "Grass";
        roots.push_back(tile);
    }

    // Ramps and kickers: a surface that leaves the snow with no lip, bends up evenly and ends in
    // a launch edge, with side walls and a back face down into the snow. One triangle mesh, so
    // the collider's top is continuous with the terrain; a ramp booster sits under the edge.
    json props = json::array();
    // Ramps and kickers share one count, so a list with a kicker and then a ramp gives Kicker_1
    // and Ramp_2.
    int n = 0;
    for (const auto& p : r.ramps) {
        const bool kicker = p.value("kind", std::string("ramp")) == "kicker";
        const float zc = p.value("at", 0.5f) * r.length, x = p.value("x", 0.0f);
        const float len = kicker ? 7.0f : 12.0f, width = p.value("width", kicker ? 8.0f : 12.0f), lift = p.value("height", kicker ? 1.0f : 2.2f);
        // The recipe places the middle, while the mesh starts at its near end, half a length
        // before it. The ground there is the object's height, and the vertices are stored relative
        // to it.
        const float z0 = zc - len / 2, y0 = ground(x, z0);
        constexpr int Along = 24, Across = 6;
        constexpr float Sink = 0.6f; // how far the walls reach into the snow
        // s in 0..1 along the ramp. The surface starts a little under the snow and comes out of
        // it at a shallow angle, so the sled never meets the mesh's front edge.
        constexpr float Start = 0.06f;
        // A parabola: level at the start and steepest at the edge. With a lift of 2.2 it is -0.06
        // at s = 0, about 0.5 halfway and 2.2 at s = 1, and it comes out of the snow at s = 0.16,
        // about 2 m along.
        auto lift_at = [&](float s) { return (lift + Start) * s * s - Start; };
        json vertices = json::array(), indices = json::array();
        // Takes a world height and stores a local one, while x and z are local already. It returns
        // the number of the new vertex, which is why the triangles below work with stored indices
        // and not with positions.
        auto vertex = [&](float lx, float y, float lz) {
            for (float v : {lx, y - y0, lz}) vertices.push_back(Round(v, 1e-4f));
            return static_cast<int>(vertices.size() / 3 - 1);
        };
        // The top: a grid following the terrain plus the rise.
        std::vector<int> top((Along + 1) * (Across + 1)), low((Along + 1) * 2);
        // Each row adds 7 vertices across the top and then 2 at the foot of the walls, 225 in all.
        // The rows interleave in the list, so top and low are needed to find a vertex again.
        for (int j = 0; j <= Along; ++j) {
            const float s = static_cast<float>(j) / Along, lz = s * len;
            for (int i = 0; i <= Across; ++i) {
                const float lx = -width / 2 + width * static_cast<float>(i) / Across;
                top[j * (Across + 1) + i] = vertex(lx, ground(x + lx, z0 + lz) + lift_at(s), lz);
            }
            // The feet follow the ground at their own edge and not the middle's, so the walls stay
            // sunk by the same depth where the ground tilts sideways.
            for (int side = 0; side < 2; ++side) {
                const float lx = side == 0 ? -width / 2 : width / 2;
                low[j * 2 + side] = vertex(lx, ground(x + lx, z0 + lz) - Sink, lz);
            }
        }
        auto tri = [&](int a, int b, int c) {
            for (int v : {a, b, c}) indices.push_back(v);
        };
        // Two triangles a cell, listed so that their normals point up: the first side runs along z
        // and the second along x. Swapping two corners would turn a face to look into the ground.
        for (int j = 0; j < Along; ++j)
            for (int i = 0; i < Across; ++i) {
                const int a = top[j * (Across + 1) + i], b = top[(j + 1) * (Across + 1) + i];
                const int c = top[j * (Across + 1) + i + 1], d = top[(j + 1) * (Across + 1) + i + 1];
                tri(a, b, c);
                tri(c, b, d);
            }
        // The two walls list their corners in opposite senses, because they face opposite ways.
        // They reuse the outer vertices of the top, which leaves no gap between wall and surface.
        for (int j = 0; j < Along; ++j) {
            // Left wall faces -x, right wall +x.
            const int tl = top[j * (Across + 1)], tl1 = top[(j + 1) * (Across + 1)];
            tri(tl, low[j * 2], tl1);
            tri(tl1, low[j * 2], low[(j + 1) * 2]);
            const int tr = top[j * (Across + 1) + Across], tr1 = top[(j + 1) * (Across + 1) + Across];
            tri(tr, tr1, low[j * 2 + 1]);
            tri(tr1, low[(j + 1) * 2 + 1], low[j * 2 + 1]);
        }
        // The back face under the launch edge, facing +z.
        const int e0 = top[Along * (Across + 1)], e1 = top[Along * (Across + 1) + Across];
        // Closes the end with two triangles between the last top row's corners and the last feet.
        // The front needs no face, since the surface starts below the snow there.
        tri(e0, low[Along * 2], e1);
        tri(e1, low[Along * 2], low[Along * 2 + 1]);

        const std::string name = (kicker ? "Kicker_" : "Ramp_") + std::to_string(++n);
        // The booster: under the last metres, pushing along the edge's direction of launch.
        const float slopeAngle = std::atan(hill.Gradient(zc + len / 2));
        // The curve's slope at its end is 2 * lift / len. A ramp of 2.2 m over 12 m gives
        // atan(0.367), about 20 degrees, and on a hill falling at 0.12, about 7 degrees, some 13
        // remain above the horizon.
        const float edgeAngle = std::atan(2 * lift / len) - slopeAngle; // above the horizon
        const float padLen = kicker ? 2.5f : 3.5f;
        // The middle of the pad as a fraction of the ramp, chosen so that the pad ends at the
        // launch edge: 3.5 m on 12 m gives 0.854.
        const float padS = 1.0f - padLen / 2 / len;
        const float padY = ground(x, z0 + padS * len) + lift_at(padS) - y0 + 0.6f;
        json booster = Object("Booster", Vec(0, padY, padS * len),
                              json::array({Component("BoxCollider", {{"size", Vec(width, 1.4f, padLen)}, {"isTrigger", true}}),
                                           Component("RampBooster", {{"force", kicker ? 25.0f : 40.0f}, {"forceDirection", Vec(0, 0, 1)}})}));
        // Negative, because a positive turn about x tips the front down. It lines the pad up with
        // the edge, so that the force along z goes up and forward.
        booster["rotation"] = Vec(-edgeAngle * 180 / Pi, 0, 0);
        booster["layer"] = 7;
        json o = Object(name, Vec(x, y0, z0),
                        json::array({Component("MeshCollider", {{"vertices", vertices}, {"indices", indices}}),
                                     Component("LevelProp", {{"shape", "collider"},
                                                             {"color", kicker ? Rgba(0.80f, 0.88f, 0.98f) : Rgba(0.62f, 0.45f, 0.30f)}})}),
                        json::array({booster}));
        o["tag"] = "Ramp";
        props.push_back(o);
    }
    roots.push_back(Object("Ramps", nullptr, json::array(), props));

    // Beside each kicker a board whose arrows run up towards its lip.
    json boards = json::array();
    int board = 0;
    // A second pass over the same list, which skips the plain ramps. Boards are numbered on their
    // own and need not match the kickers' numbers.
    for (const auto& p : r.ramps) {
        if (p.value("kind", std::string("ramp")) != "kicker") continue;
        // 1.2 m beyond the kicker's right edge; the default width of 8 has to match the kicker's
        // default above. The board stands 5 m before the middle, so 1.5 m before a 7 m kicker
        // begins.
        const float zc = p.value("at", 0.5f) * r.length, x = p.value("x", 0.0f) + p.value("width", 8.0f) / 2 + 1.2f;
        const float z = zc - 5;
        json face = Object("Face", Vec(0, 1.6f, 0),
                           json::array({Component("LevelProp", {{"shape", "plane"}, {"size", Vec(1.2f, 1, 1.2f)}, {"color", Rgba(1, 1, 1)}}),
                                        Component("TextureChanger", {{"rampRenderer", "."}, {"chevrons", 4}, {"timeBetweenChange", 0.15f}})}));
        face["rotation"] = Vec(-90, 0, 0);
        boards.push_back(Object("Board_" + std::to_string(++board), Vec(x, ground(x, z), z), json::array(),
                                json::array({Visual("Post", Vec(0, 0.5f, 0.05f), "cylinder", Vec(0.1f, 1.0f, 0.1f), Rgba(0.3f, 0.3f, 0.32f)), face})));
    }
    roots.push_back(Object("KickerBoards", nullptr, json::array(), boards));

    // A sign hung from a beam by the slingshot, swinging in the wind on its hinge.
    {
        const float x = -9, z = 6, y = ground(x, z);
        const json anchor = Vec(0, -0.35f, 0);
        // The sign's origin is its hinge. Board and collider hang 0.35 m below it, which puts the
        // weight under the pivot. The beam it is joined to is kinematic, so it holds the sign
        // without falling itself.
        json sign = Object("Sign", Vec(x, y + 2.85f, z),
                           json::array({Component("Rigidbody", {{"mass", 4}, {"angularDrag", 0.8f}, {"sleepingAllowed", false}}),
                                        Component("BoxCollider", {{"size", Vec(1.6f, 0.7f, 0.08f)}, {"center", Vec(0, -0.35f, 0)}}),
                                        Component("HingeJoint", {{"connectedBody", "SignPost/Beam"}, {"anchor", Vec(0, 0, 0)}, {"axis", Vec(1, 0, 0)}}),
                                        Component("JointFixer", {{"anchorPosition", anchor}, {"rotation", Vec(0, 0, 0)}}),
                                        Component("ConstantForce", {{"force", Vec(0.6f, 0, 0)}, {"forceMode", 0}})}),
                           json::array({Visual("Board", Vec(0, -0.35f, 0), "box", Vec(1.6f, 0.7f, 0.08f), Rgba(0.62f, 0.40f, 0.22f))}));
        sign["layer"] = PropsLayer;
        json beam = Object("Beam", Vec(x, y + 3.2f, z),
                           json::array({Component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}})}),
                           json::array({Visual("Bar", Vec(0, 0, 0), "box", Vec(2.0f, 0.12f, 0.12f), Rgba(0.35f, 0.25f, 0.15f))}));
        roots.push_back(Object("SignPost", nullptr, json::array(),
                               json::array({Visual("PostL", Vec(x - 1, y + 1.6f, z), "cylinder", Vec(0.12f, 3.2f, 0.12f), Rgba(0.35f, 0.25f, 0.15f)),
                                            Visual("PostR", Vec(x + 1, y + 1.6f, z), "cylinder", Vec(0.12f, 3.2f, 0.12f), Rgba(0.35f, 0.25f, 0.15f)),
                                            beam, sign})));
    }

    // Beacons on the finish arch, pulsing so the line shows from far up the hill.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * TrackHalfWidth;
        json beacon = Object(side < 0 ? "BeaconLeft" : "BeaconRight", Vec(x, ground(x, finishZ) + 4.2f, finishZ),
                             json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(1, 1, 1)}, {"color", Rgba(1.0f, 0.55f, 0.1f)}}),
                                          Component("ConstantWaving", {{"amplitude", 0.25f}, {"frequency", 4}, {"scale", 1}})}));
        roots.push_back(beacon);
    }

    // Mossy mounds by the track on green hills, their moss grown as fur shells.
    if (r.furMounds > 0) {
        json mounds = json::array();
        // A stream of its own, so changing the number of mounds does not move the forest that is
        // drawn later.
        Rng moundRng(r.seed * 13 + 5);
        for (int i = 0; i < r.furMounds; ++i) {
            const float side = i % 2 == 0 ? -1.0f : 1.0f, z = r.length * (0.1f + 0.8f * static_cast<float>(i) / static_cast<float>(r.furMounds));
            const float x = side * (TrackHalfWidth + 3 + moundRng.Range(0, 6)), size = moundRng.Range(1.6f, 2.6f);
            json mound = Object("Mound_" + std::to_string(i + 1), Vec(x, ground(x, z) - size * 0.25f, z),
                                json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(size, size, size)}, {"color", Rgba(0.35f, 0.42f, 0.22f)}}),
                                             Component("GrassFurRenderer", {{"shellCount", 8}, {"color", Rgba(0.28f, 0.48f, 0.16f)},
                                                                            {"tipColor", Rgba(0.62f, 0.78f, 0.32f)}})}));
            mound["scale"] = Vec(1, 0.55f, 1);
            mounds.push_back(mound);
        }
        roots.push_back(Object("Mounds", nullptr, json::array(), mounds));
    }

    // Black ice laid over the track: a thin sheet that follows the snow, slicker than it by its
    // modifier; the catcher drops the contacts its edges would catch the sled on.
    json sheets = json::array();
    // Sheets lie on top of the snow as separate colliders, unlike the ice patches above, which are
    // paint on the terrain. A recipe can use either or both.
    int sheet = 0;
    for (const auto& p : r.iceSheets) {
        // The place is the near end of the sheet, as with painted ice. The clamps keep the grid's
        // cells from collapsing or growing very long, and the width from passing the track's 28 m.
        const float z0 = p.value("at", 0.5f) * r.length, len = std::clamp(p.value("length", 20.0f), 4.0f, 200.0f);
        const float x = p.value("x", 0.0f), width = std::clamp(p.value("width", 8.0f), 2.0f, 2 * TrackHalfWidth);
        constexpr int Along = 16, Across = 4;
        const float y0 = ground(x, z0);
        json vertices = json::array(), indices = json::array();
        for (int j = 0; j <= Along; ++j)
            for (int i = 0; i <= Across; ++i) {
                const float lx = -width / 2 + width * static_cast<float>(i) / Across, lz = len * static_cast<float>(j) / Along;
                // 3 cm above the ground at each vertex, so the sheet follows the rolls without
                // sinking into the snow between them. The height is stored relative to the sheet's
                // origin.
                for (float v : {lx, ground(x + lx, z0 + lz) + 0.03f - y0, lz}) vertices.push_back(Round(v, 1e-4f));
            }
        for (int j = 0; j < Along; ++j)
            for (int i = 0; i < Across; ++i) {
                // A row has 5 vertices, so the one ahead is 5 further on. The first cell gives the
                // triangles 0, 5, 1 and 1, 5, 6, in the same upward sense as the top of a ramp.
                const int a = j * (Across + 1) + i, b = a + Across + 1;
                for (int v : {a, b, a + 1, a + 1, b, b + 1}) indices.push_back(v);
            }
        json o = Object("IceSheet_" + std::to_string(++sheet), Vec(x, y0, z0),
                        json::array({Component("MeshCollider", {{"vertices", vertices}, {"indices", indices}}),
                                     Component("LevelProp", {{"shape", "collider"}, {"color", Rgba(0.62f, 0.82f, 0.96f)}}),
                                     Component("IceFactorModifier", {{"mode", 2}, {"value", std::clamp(p.value("slick", 0.85f), 0.0f, 1.0f)}}),
                                     Component("GhostCollisionCatcher")}));
        o["tag"] = "Ice";
        o["layer"] = 11;
        sheets.push_back(o);
    }
    // This group is left out when it is empty, whereas Ramps and KickerBoards are written even
    // with nothing in them.
    if (!sheets.empty()) roots.push_back(Object("IceSheets", nullptr, json::array(), sheets));

    // By the slingshot: how to steer, for the platform in hand, and the hill helper's board while
    // the "Hills" data set has the helper on.
    {
        const float x = 9, z = 6, y = ground(x, z);
        // The boards are all built at their parent's origin. The two hints may stand in the same
        // spot because their platform lists have no name in common.
        auto standBoard = [&](const char* name, json colour, json components) {
            json o = Object(name, Vec(0, 0, 0), std::move(components),
                            json::array({Visual("Post", Vec(0, 0.8f, 0), "cylinder", Vec(0.1f, 1.6f, 0.1f), Rgba(0.35f, 0.25f, 0.15f)),
                                         Visual("Face", Vec(0, 1.7f, 0), "box", Vec(1.4f, 0.8f, 0.06f), colour)}));
            return o;
        };
        const json desktop = json::array({"Linux", "Windows", "macOS"}), phone = json::array({"Android", "iOS"});
        // The condition sits on the switch, the parent of the board it shows and hides. Were it on
        // the board itself, hiding the board would also make the condition's own object inactive.
        roots.push_back(Object("StartBoards", Vec(x, y, z), json::array(),
                               json::array({standBoard("KeysHint", Rgba(0.2f, 0.45f, 0.8f), json::array({Component("ShowOnPlatform", {{"platforms", desktop}})})),
                                            standBoard("TouchHint", Rgba(0.2f, 0.7f, 0.45f), json::array({Component("ShowOnPlatform", {{"platforms", phone}})})),
                                            Object("HillHelperSwitch", Vec(2.2f, 0, 0),
                                                   json::array({Component("DatabaseConditionMono", {{"path", json::array({"Hills", "enabled", "value"})}, {"compare", "Bool"}, {"value", true},
                                                                                                   {"onTrue", {{"show", json::array({"StartBoards/HillHelperSwitch/HillHelper"})}}},
                                                                                                   {"onFalse", {{"hide", json::array({"StartBoards/HillHelperSwitch/HillHelper"})}}}})}),
                                                   json::array({standBoard("HillHelper", Rgba(0.95f, 0.55f, 0.15f), json::array())}))})));
    }
    // The finish line dressed for the active theme: a garland for winter, bunting otherwise, and
    // lanterns for the cold seasons; a crowd cheering there, heard only near it.
    {
        const float y = ground(0, finishZ);
        const std::string root = "FinishDressing/";
        // Both decorations are listed to be hidden, and then one to be shown: the garland for
        // Winter, the bunting for a value without a case. A new theme with its own decoration has
        // to be added to the hidden list as well as to the cases.
        json themeSwitch = Component("DatabaseConditionSwitchMono", {{"path", json::array({"Theme", "Theme", "value"})}, {"compare", "String"},
                                                                     {"always", {{"hide", json::array({root + "Garland", root + "Bunting"})}}},
                                                                     {"cases", json::array({{{"value", "Winter"}, {"show", json::array({root + "Garland"})}}})},
                                                                     {"noMatch", {{"show", json::array({root + "Bunting"})}}}});
        // A component apart from the switch above, because the lanterns belong to two themes.
        // Christmas gets lanterns too, but falls under the bunting there.
        json lanterns = Component("MultiDatabaseConditionMono", {{"connector", "Or"},
                                                                 {"conditions", json::array({{{"path", json::array({"Theme", "Theme", "value"})}, {"compare", "String"}, {"value", "Winter"}},
                                                                                             {{"path", json::array({"Theme", "Theme", "value"})}, {"compare", "String"}, {"value", "Christmas"}}})},
                                                                 {"onTrue", {{"show", json::array({root + "Lanterns"})}}},
                                                                 {"onFalse", {{"hide", json::array({root + "Lanterns"})}}}});
        json lamps = json::array();
        for (float side : {-1.0f, 1.0f})
            lamps.push_back(Visual(side < 0 ? "LanternLeft" : "LanternRight", Vec(side * (TrackHalfWidth - 1.5f), 2.2f, -1.2f), "sphere", Vec(0.5f, 0.5f, 0.5f), Rgba(1.0f, 0.75f, 0.3f)));
        json crowd = Object("Crowd", Vec(TrackHalfWidth + 4, 1, 4),
                            json::array({Component("AudioSource", {{"clip", "cheer"}, {"loop", true}, {"playOnAwake", true}, {"volume", 0.5f},
                                                                   {"spatialBlend", 1}, {"minDistance", 6}, {"maxDistance", 60}}),
                                         Component("AudioCullingProvider")}));
        roots.push_back(Object("FinishDressing", Vec(0, y, finishZ), json::array({themeSwitch, lanterns}),
                               json::array({Visual("Garland", Vec(0, 5.9f, 0), "box", Vec(2 * TrackHalfWidth, 0.25f, 0.25f), Rgba(0.15f, 0.5f, 0.25f)),
                                            Visual("Bunting", Vec(0, 5.9f, 0), "box", Vec(2 * TrackHalfWidth, 0.2f, 0.05f), Rgba(0.95f, 0.8f, 0.2f)),
                                            Object("Lanterns", Vec(0, 0, 0), json::array(), lamps), crowd})));
    }

    // Pickups: coin lines along the track and gifts, each with a stable id.
    json pickups = json::array(), refs = json::array();
    // The counts run on through all the lines, and the ids are made from them. Coins added in the
    // middle of a recipe therefore renumber those after them and give them new ids, while coins
    // added at the end leave the earlier ids as they were.
    int coin = 0, gift = 0;
    for (const auto& line : r.coinLines) {
        const float z = line.value("at", 0.2f) * r.length, x = line.value("x", 0.0f), wave = line.value("wave", 0.0f);
        const int count = line.value("count", 8);
        // An event level's lines can carry the event's own pickups instead of coins.
        const std::string kind = line.value("kind", std::string("coin")) == "event" ? "event" : "coin";
        for (int i = 0; i < count; ++i) {
            // Coins stand 3 m apart, and each is set 1 m above the ground at its own place, so a
            // line follows rolls and banks. The sideways wave turns by a third of a radian a coin,
            // about 19 coins for a full swing.
            const float cz = z + 3.0f * static_cast<float>(i);
            const float cx = x + wave * std::sin(static_cast<float>(i) / 3.0f);
            const std::string name = "Coin_" + std::to_string(++coin);
            pickups.push_back(Object(name, Vec(cx, ground(cx, cz) + 1.0f, cz),
                                     json::array({Component("Collectable", {{"id", StableGuid(r.name + "/coin/" + std::to_string(coin))}, {"kind", kind}, {"amount", 1}}),
                                                  Component("SphereCollider", {{"radius", 0.6f}, {"isTrigger", true}})}),
                                     json::array({Object("Visual", Vec(0, 0, 0), json::array({Component("LevelProp", {{"shape", "coin"}, {"size", Vec(1, 1, 1)}, {"color", Rgba(1, 1, 1)}})}))})));
            // The service below gets this list of paths, so each object put into pickups needs its
            // path added here as well.
            refs.push_back("Pickups/" + name);
        }
    }
    for (const auto& g : r.gifts) {
        const float z = g.value("at", 0.5f) * r.length, x = g.value("x", 0.0f);
        const std::string name = "Gift_" + std::to_string(++gift);
        pickups.push_back(Object(name, Vec(x, ground(x, z), z),
                                 json::array({Component("Collectable", {{"id", StableGuid(r.name + "/gift/" + std::to_string(gift))}, {"kind", "gift"}, {"amount", g.value("amount", 1)}}),
                                              Component("BoxCollider", {{"size", Vec(1.2f, 1.2f, 1.2f)}, {"isTrigger", true}})}),
                                 json::array({Object("Visual", Vec(0, 0, 0), json::array({Component("LevelProp", {{"shape", "gift"}, {"size", Vec(1.1f, 1.1f, 1.1f)}, {"color", Rgba(1, 1, 1)}})}))})));
        refs.push_back("Pickups/" + name);
    }
    // Rocket boosters (a boost at their level when taken) and magnets (coins pulled in for the rest of the run).
    auto powerUp = [&](const json& p, const std::string& kind, int number, json fields, const json& colour) {
        // Shared by both kinds. The kind's text serves as the collectable's kind, as the shape and
        // as part of the id, and also picks the name. The fields come in by value, so id and kind
        // are added to a copy.
        const float z = p.value("at", 0.5f) * r.length, x = p.value("x", 0.0f);
        const std::string name = (kind == "booster" ? "Booster_" : "Magnet_") + std::to_string(number);
        fields["id"] = StableGuid(r.name + "/" + kind + "/" + std::to_string(number));
        fields["kind"] = kind;
        pickups.push_back(Object(name, Vec(x, ground(x, z) + 1.0f, z),
                                 json::array({Component("Collectable", fields),
                                              Component("SphereCollider", {{"radius", 0.7f}, {"isTrigger", true}})}),
                                 json::array({Object("Visual", Vec(0, 0, 0), json::array({Component("LevelProp", {{"shape", kind}, {"size", Vec(1, 1, 1)}, {"color", colour}})}))})));
        refs.push_back("Pickups/" + name);
    };
    int booster = 0, magnet = 0;
    // The level is limited to 1 to 10 and is 3 when not given. Magnets carry no field of their
    // own, hence the empty object.
    for (const auto& b : r.boosters) powerUp(b, "booster", ++booster, {{"level", std::clamp(b.value("level", 3), 1, 10)}}, Rgba(0.9f, 0.2f, 0.15f));
    for (const auto& m : r.magnets) powerUp(m, "magnet", ++magnet, json::object(), Rgba(0.3f, 0.4f, 0.95f));
    roots.push_back(Object("Pickups", nullptr,
                           json::array({Component("LevelCollectablesService", {{"scope", r.scope}, {"collectables", refs}}),
                                        Component("LevelCoinsRewardConfigurator")}),
                           pickups));

    // Trees and rocks off the track, thicker further out.
    json trees = json::array(), rocks = json::array();
    // Scales with the whole ground and not with the level alone: a 300 m hill with trees at 1
    // gives 500 * 0.55 = 275. A value of 0 gives no trees, and no rocks either.
    const int treeCount = static_cast<int>(r.trees * (r.length + RunOut + StartMargin) * 0.55f);
    for (int i = 0; i < treeCount; ++i) {
        const float side = rng.Unit() < 0.5f ? -1.0f : 1.0f;
        // Squared below, which crowds the trees towards the near end of their range: half of them
        // have u under 0.5 and lie within the first 10 of the 40 m, between 26 and 36 m from the
        // middle.
        const float u = rng.Unit();
        const float x = side * (TrackHalfWidth + 12 + u * u * 40); // clear of the rider camera's view
        const float z = rng.Range(-StartMargin + 4, zEnd + 40);
        // An entry is x, y, z, scale and turn; the far forest below reads them by index. The two
        // draws happen from left to right, because a braced list fixes that order, and so the
        // result is the same with each compiler.
        trees.push_back(json::array({Round(x, 0.01f), Round(ground(x, z) - 0.2f, 0.01f), Round(z, 0.01f), Round(rng.Range(0.8f, 1.7f), 0.01f), Round(rng.Range(0, 360), 0.1f)}));
    }
    // One rock for five trees. The draws continue the trees' stream, so a changed number of trees
    // moves the rocks and the peaks too.
    for (int i = 0; i < treeCount / 5; ++i) {
        const float side = rng.Unit() < 0.5f ? -1.0f : 1.0f;
        const float x = side * rng.Range(TrackHalfWidth + 6, 55);
        const float z = rng.Range(-StartMargin + 4, zEnd + 40);
        rocks.push_back(json::array({Round(x, 0.01f), Round(ground(x, z) - 0.1f, 0.01f), Round(z, 0.01f), Round(rng.Range(0.6f, 1.8f), 0.01f), Round(rng.Range(0, 360), 0.1f)}));
    }
    // Peaks beyond the banks give the valley its depth.
    json peaks = json::array();
    // At least ten peaks, and one more for each 60 m: 15 on a 300 m hill. They take their height
    // from the centre line and not from Height, whose banks keep climbing with x and would lift
    // them by some 35 m or more.
    for (int i = 0; i < 10 + static_cast<int>(r.length / 60); ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float x = side * rng.Range(150, 260);
        const float z = rng.Range(0, zEnd + 150);
        peaks.push_back(json::array({Round(x, 0.1f), Round(hill.Base(z) - 20, 0.1f), Round(z, 0.1f), Round(rng.Range(45, 80), 0.1f), Round(rng.Range(0, 360), 0.1f)}));
    }
    roots.push_back(Object("Peaks", nullptr, json::array({Component("LevelPropField", {{"shape", "mountain"}, {"color", Rgba(1, 1, 1)}, {"instances", peaks}})})));
    if (r.grass) {
        roots.push_back(Object("Forest", nullptr, json::array({Component("LevelPropField", {{"shape", "tree"}, {"color", Rgba(1, 1, 1)}, {"instances", trees}})})));
    } else {
        // Near trees stay whole; far ones switch to flat cards facing the camera beyond 140 m.
        json nearTrees = json::array();
        // Trees 38 m or more from the middle are sorted into stretches of 80 m, left and right
        // apart. Each stretch then switches between detail levels as a whole.
        std::vector<json> bands;
        constexpr float BandLength = 80.0f;
        for (const auto& t : trees) {
            const float x = t[0].get<float>(), z = t[2].get<float>();
            if (std::abs(x) < TrackHalfWidth + 24) {
                nearTrees.push_back(t);
                continue;
            }
            // Even numbers are the left side and odd the right. A tree at z = 100 on the right
            // falls into (100 + 60) / 80 = 2, so band 5. The lower bound keeps a negative value
            // from being turned into an unsigned number.
            const std::size_t band = static_cast<std::size_t>(std::max(0.0f, (z + StartMargin) / BandLength)) * 2 + (x < 0 ? 0 : 1);
            // New bands are filled with empty arrays, not null, since gaps can stay in between
            // when trees arrive in random order.
            if (bands.size() <= band) bands.resize(band + 1, json::array());
            bands[band].push_back(t);
        }
        roots.push_back(Object("Forest", nullptr, json::array({Component("LevelPropField", {{"shape", "tree"}, {"color", Rgba(1, 1, 1)}, {"instances", nearTrees}})})));
        json groups = json::array();
        for (std::size_t b = 0; b < bands.size(); ++b) {
            // Skipping the empty bands also keeps the averages below from dividing by zero.
            if (bands[b].empty()) continue;
            float cx = 0, cy = 0, cz = 0, ex = 0, ez = 0;
            for (const auto& t : bands[b]) {
                cx += t[0].get<float>();
                cy += t[1].get<float>();
                cz += t[2].get<float>();
            }
            const float count = static_cast<float>(bands[b].size());
            // The group is placed at the mean of its trees, and both detail levels are stored
            // relative to that point. The distance that decides between them is thus measured near
            // the trees and not from the level's origin.
            cx /= count, cy /= count, cz /= count;
            json local = json::array(), cards = json::array();
            int card = 0;
            for (const auto& t : bands[b]) {
                const float x = t[0].get<float>() - cx, y = t[1].get<float>() - cy, z = t[2].get<float>() - cz, scale = t[3].get<float>();
                // Half sizes of the box around the group, measured from the mean, with 2 m added
                // for the width of the crowns.
                ex = std::max(ex, std::abs(x) + 2), ez = std::max(ez, std::abs(z) + 2);
                local.push_back(json::array({Round(x, 0.01f), Round(y, 0.01f), Round(z, 0.01f), scale, t[4]}));
                json c = Object("Card_" + std::to_string(++card), Vec(x, y, z),
                                json::array({Component("Billboard")}),
                                json::array({Object("Shape", Vec(0, 2.6f * scale, 0),
                                                    json::array({Component("LevelProp", {{"shape", "cone"}, {"size", Vec(2.6f * scale, 5.2f * scale, 1)},
                                                                                         {"color", Rgba(0.16f, 0.34f, 0.26f)}})}))}));
                // Squashes the cone to a thin card. The shape is a child of the billboard, so the
                // flattening stays aligned with the card as the parent turns. It is raised by half
                // its height, which puts its foot at the tree's place.
                c["children"][0]["scale"] = Vec(1, 1, 0.06f);
                cards.push_back(c);
            }
            json lod1 = Object("LOD1", Vec(0, 0, 0), json::array(), cards);
            lod1["active"] = false;
            // Numbered by the groups made so far and not by the band, so skipped bands leave no
            // holes. The paths below are built from the same name.
            const std::string name = "FarTrees_" + std::to_string(groups.size() + 1);
            groups.push_back(Object(name, Vec(cx, cy, cz),
                                    json::array({Component("DistanceBasedLOD", {{"extents", Vec(ex, 8, ez)},
                                                                                {"lods", json::array({{{"object", "FarForest/" + name + "/LOD0"}, {"fromDistance", 0}},
                                                                                                      {{"object", "FarForest/" + name + "/LOD1"}, {"fromDistance", 140}}})}})}),
                                    json::array({Object("LOD0", Vec(0, 0, 0), json::array({Component("LevelPropField", {{"shape", "tree"}, {"color", Rgba(1, 1, 1)}, {"instances", local}})})),
                                                 lod1})));
        }
        roots.push_back(Object("FarForest", nullptr, json::array(), groups));
    }
    roots.push_back(Object("Rocks", nullptr, json::array({Component("LevelPropField", {{"shape", "rock"}, {"color", Rgba(1, 1, 1)}, {"instances", rocks}})})));
    // Called last, but without effect on what came before: the hazards draw from their own stream.
    // The shelves they need were already part of the hill when the terrain was sampled.
    PlaceHazards(r, hill, roots);
    PlaceHillHelpers(r, hill, roots);
    return json{{"objects", roots}};
}

// The scenery of the "Winter" theme: snowmen and lights by the slingshot.
json WinterScenery() {
    json objects = json::array();
    // Beside the menu camera's view, so that none stands behind the title.
    const float xs[] = {5, -12, 7, -16};
    const float zs[] = {3, -2, 8, 0};
    // Four snowmen at fixed places and at height 0. They know nothing of a hill, which is why one
    // scenery file can serve all the levels.
    for (int i = 0; i < 4; ++i) {
        json parts = json::array({Object("Body", Vec(0, 0.8f, 0), json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(1.6f, 1.6f, 1.6f)}, {"color", Rgba(0.97f, 0.98f, 1)}})})),
                                  Object("Head", Vec(0, 2.0f, 0), json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(1.0f, 1.0f, 1.0f)}, {"color", Rgba(0.97f, 0.98f, 1)}})})),
                                  Object("Hat", Vec(0, 2.6f, 0), json::array({Component("LevelProp", {{"shape", "cylinder"}, {"size", Vec(0.7f, 0.6f, 0.7f)}, {"color", Rgba(0.15f, 0.15f, 0.18f)}})})),
                                  Object("Nose", Vec(0, 2.0f, -0.55f), json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(0.18f, 0.18f, 0.18f)}, {"color", Rgba(0.95f, 0.5f, 0.1f)}})}))});
        objects.push_back(Object("Snowman_" + std::to_string(i + 1), Vec(xs[i], 0, zs[i]), json::array(), parts));
    }
    return json{{"objects", objects}};
}

// The double with the fewest digits that reads back (parsed as a double, then narrowed as the
// game narrows it) as exactly f; the game loads these files on every level change, and most of
// that time goes on reading numbers.
double Shortest(float f) {
    char text[32];
    // Tries one digit more at a time until the text reads back as f. For 0.1f one digit is enough:
    // "0.1" narrows to the same float, whereas the float widened to a double would print as
    // 0.10000000149011612.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
        const double d = std::strtod(text, nullptr);
        // Compares bits and not values, so that -0 does not pass as 0.
        if (std::bit_cast<std::uint32_t>(static_cast<float>(d)) == std::bit_cast<std::uint32_t>(f)) return d;
    }
    // The exact value, should none of the nine attempts read back the same. The result is then
    // longer but still right.
    return f;
}

// Every number made from a float is written with only the digits that float needs.
void ShortenFloats(json& node) {
    if (node.is_number_float()) {
        const double d = node.get<double>();
        const float f = static_cast<float>(d);
        // A double that is no exact float did not come from one, and shortening it would change
        // its value, so it is left alone. Integers never get here, as they are not stored as
        // floats.
        if (static_cast<double>(f) == d) node = Shortest(f);
    } else if (node.is_structured()) {
        // Goes through arrays and objects alike, down to the vertices and heights. For an object
        // the loop visits the values and not the keys.
        for (auto& child : node) ShortenFloats(child);
    }
}

bool Write(const std::filesystem::path& file, json document) {
    // Works on the function's own copy and must come before the text is made. The twin is packed
    // from that text, so both files hold the shortened numbers.
    ShortenFloats(document);
    const std::string text = document.dump() + '\n';
    // Binary mode keeps the line end from being rewritten on Windows, where the file would
    // otherwise differ from the one made elsewhere.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // The twin holds what the game would parse from the text, number for number.
    const std::vector<std::uint8_t> packed = json::to_msgpack(json::parse(text));
    // The twin lies beside the scene under the name that SceneTwin gives it. Its header is made
    // from the exact text written to the scene, so editing that text by hand leaves the two out of
    // step.
    std::filesystem::path twinFile = file;
    twinFile.replace_filename(Engine::SceneTwin::TwinName(file.filename().string()));
    std::ofstream twin(twinFile, std::ios::binary | std::ios::trunc);
    twin << Engine::SceneTwin::Header(text);
    twin.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    // True only if neither stream has failed so far, which covers a file that could not be opened.
    // main stops at the first false.
    return out && twin;
}

} // namespace

#ifndef LEVELGEN_NO_MAIN
// Returns 2 for wrong arguments, 1 for a bad recipe or a failed write and 0 when all is written,
// so a build script can tell them apart.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: levelgen <recipes.json> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    // The last argument turns exceptions off. A file that is missing, empty or malformed then
    // gives a discarded value, and one test below covers them all.
    const json recipes = json::parse(in, nullptr, false);
    if (recipes.is_discarded() || !recipes.contains("levels")) {
        std::cerr << "levelgen: " << argv[1] << " is not a recipe file\n";
        return 1;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    int written = 0;
    for (const auto& entry : recipes["levels"]) {
        // Covers building as well as reading, because hazards and ramps are read from json only
        // while the level is built and can throw there. The first bad recipe ends the run; the
        // levels written before it stay on disk.
        try {
            const Recipe recipe = ReadRecipe(entry);
            if (!Write(out / (recipe.name + ".scene.json"), BuildLevel(recipe))) return 1;
        } catch (const std::exception& e) {
            std::cerr << "levelgen: recipe " << written + 1 << " of " << argv[1] << ": " << e.what() << "\n";
            return 1;
        }
        // Counted after the file is written, so written + 1 in the message above is the place of
        // the failing recipe in the list, starting from 1.
        ++written;
    }
    if (!Write(out / "theme_winter_scenery.scene.json", WinterScenery())) return 1;
    std::cout << "levelgen: " << written << " levels in " << out.string() << "\n";
    return 0;
}
#endif

// Builds the level scenes from the recipes in content/levels/recipes.json. The same recipes give
// the same files byte for byte: every random choice comes from the recipe's seed.
//
//     levelgen <recipes.json> <output folder>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
constexpr float TileLength = 120.0f;
constexpr int Resolution = 65;
constexpr int SplatResolution = 32;
constexpr float TrackHalfWidth = 14.0f;
constexpr float StartMargin = 60.0f;
constexpr float RunOut = 140.0f;

// SplitMix64: small, fast and the same on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
    float Range(float a, float b) { return a + (b - a) * Unit(); }

private:
    std::uint64_t _state;
};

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
    const std::uint64_t a = Fnv(key, 0xCBF29CE484222325ull), b = Fnv(key + "#", 0x84222325CBF29CE4ull);
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(a >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<unsigned char>(b >> (8 * i));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

float Round(float v, float step = 1e-4f) { return std::round(v / step) * step; }
json Vec(float x, float y, float z) { return json::array({Round(x, 1e-3f), Round(y, 1e-3f), Round(z, 1e-3f)}); }
json Rgba(float r, float g, float b, float a = 1) { return json::array({r, g, b, a}); }
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

struct Patch {
    float z0, z1, x, halfWidth;
};

struct Recipe {
    std::string name;
    std::uint64_t seed = 1;
    float length = 300;
    std::vector<std::pair<float, float>> slope; // (fraction of length, gradient)
    float undulation = 0.5f;
    json ramps, coinLines, ice, gifts;
    float trees = 1.0f;
    std::string lighting = "day";
    std::string scope = "Level";
    bool theme = true;
    bool grass = false;  // a grass environment: grass over the hill, snow left in patches
};

// The hill: a smoothed slope profile along z, gentle rolls, banks that rise at the sides.
class Hill {
public:
    explicit Hill(const Recipe& r) : _r(r) {
        Rng rng(r.seed * 31 + 7);
        for (float& p : _phase) p = rng.Range(0, 2 * Pi);
        // Integrate the gradient once on a fine grid, so heights are exact to look up.
        const float z0 = -StartMargin, z1 = r.length + RunOut + TileLength;
        _step = 0.5f;
        _base.resize(static_cast<std::size_t>((z1 - z0) / _step) + 2);
        float y = 0;
        for (std::size_t i = 0; i < _base.size(); ++i) {
            _base[i] = y;
            y -= Gradient(z0 + _step * static_cast<float>(i)) * _step;
        }
        _z0 = z0;
    }

    float Gradient(float z) const {
        if (z < 0) return 0.04f + 0.04f * Smooth((z + StartMargin) / StartMargin); // the slingshot's plateau
        if (z > _r.length + 40) return 0.02f;                                      // the run-out levels off
        const float f = z / _r.length;
        const auto& s = _r.slope;
        float g = s.front().second;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (f <= s[i].first) {
                const float t = (f - s[i - 1].first) / std::max(1e-3f, s[i].first - s[i - 1].first);
                g = s[i - 1].second + (s[i].second - s[i - 1].second) * Smooth(t);
                break;
            } else {
                g = s[i].second;
            }
        if (z > _r.length) g = g + (0.02f - g) * Smooth((z - _r.length) / 40.0f);
        return g;
    }

    float Base(float z) const {
        const float u = (z - _z0) / _step;
        const std::size_t i = static_cast<std::size_t>(std::clamp(u, 0.0f, static_cast<float>(_base.size() - 2)));
        const float t = std::clamp(u - static_cast<float>(i), 0.0f, 1.0f);
        return _base[i] + (_base[i + 1] - _base[i]) * t;
    }

    float Height(float x, float z) const {
        const float ax = std::abs(x);
        const float side = std::max(0.0f, ax - TrackHalfWidth);
        // Banks rise quickly by the track and then roll off into a wide shoulder.
        const float bank = 9.0f * (1.0f - std::exp(-side / 14.0f)) + side * 0.16f;
        const float track = 1.0f - Smooth(side / 20.0f);
        const float rolls = _r.undulation * (0.9f * std::sin(z / 37.0f + _phase[0]) + 0.5f * std::sin(z / 17.0f + _phase[1])) *
                            (0.5f + 0.5f * track);
        const float cross = 0.35f * std::sin(x / 9.0f + z / 29.0f + _phase[2]) * (1.0f - track * 0.8f) +
                            0.9f * std::sin(x / 21.0f + _phase[3]) * std::sin(z / 53.0f + _phase[4]) * (1 - track);
        return Base(z) + bank + rolls + cross;
    }

private:
    const Recipe& _r;
    float _phase[5];
    std::vector<float> _base;
    float _z0 = 0, _step = 0.5f;
};

float IceWeight(const std::vector<Patch>& ice, float x, float z) {
    float w = 0;
    for (const auto& p : ice) {
        const float along = std::min(Smooth((z - p.z0) / 4.0f), Smooth((p.z1 - z) / 4.0f));
        const float across = Smooth((p.halfWidth - std::abs(x - p.x)) / 2.5f);
        w = std::max(w, along * across);
    }
    return w;
}

json Component(const char* type, json fields = json::object()) {
    fields["type"] = type;
    return fields;
}

json Object(const std::string& name, json position = nullptr, json components = json::array(), json children = json::array()) {
    json o{{"name", name}};
    if (!position.is_null()) o["position"] = position;
    if (!components.empty()) o["components"] = components;
    if (!children.empty()) o["children"] = children;
    return o;
}

struct Lighting {
    json sunEuler;
    json sunColor, ambient, fog, sky;
    float sunIntensity, fogDensity;
};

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
    Recipe r;
    r.name = j.at("name").get<std::string>();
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
    r.trees = j.value("trees", 1.0f);
    r.lighting = j.value("lighting", std::string("day"));
    r.scope = j.value("scope", std::string("Level"));
    r.theme = j.value("theme", true);
    r.grass = j.value("environment", std::string("snow")) == "grass";
    if (!(r.length >= 50 && r.length <= 5000)) throw std::invalid_argument("a recipe's length must be 50-5000 m");
    if (r.slope.empty() || r.slope.size() > 64) throw std::invalid_argument("a recipe needs 1-64 slope points");
    for (const auto& [at, grade] : r.slope)
        if (!std::isfinite(at) || !std::isfinite(grade) || std::abs(grade) > 2) throw std::invalid_argument("a slope point is out of range");
    if (!std::isfinite(r.undulation) || std::abs(r.undulation) > 10 || !std::isfinite(r.trees) || r.trees < 0 || r.trees > 10)
        throw std::invalid_argument("a recipe's undulation or trees are out of range");
    for (const json* list : {&r.ramps, &r.coinLines, &r.ice, &r.gifts})
        if (!list->is_array() || list->size() > 256) throw std::invalid_argument("a recipe's lists must be arrays of at most 256");
    return r;
}

json BuildLevel(const Recipe& r) {
    const Hill hill(r);
    Rng rng(r.seed);
    auto ground = [&](float x, float z) { return hill.Height(x, z); };
    json roots = json::array();

    // The level scope comes first so that it builds before the rest of the scene wakes.
    roots.push_back(Object("LevelScope", nullptr, json::array({Component("LevelLifetimeScope", {{"levelController", "Level"}})})));

    // Level controller: slingshot, checkpoints, finish line, theme.
    json missions = json::array();
    for (int i = 1; i <= 3; ++i) {
        const float z = r.length * static_cast<float>(i) / 4.0f;
        json flags = json::array();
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
    json controller = {{"slingshotPosition", "Level/Slingshot"}, {"miniMissions", "Level/MiniMissions"},
                       {"levelFinishFX", "Level/Finish"}, {"id", StableGuid(r.name + "/level")}};
    if (r.theme) {
        levelChildren.push_back(Object("Theme", Vec(0, ground(0, 4), 4),
                                       json::array({Component("ThemeController", {{"variants", json::array({{{"name", "Winter"}, {"scenery", "theme_winter_scenery"}}})}})})));
        controller["themeController"] = "Level/Theme";
    }
    roots.push_back(Object("Level", Vec(0, 0, 0), json::array({Component("LevelController", controller)}), levelChildren));

    // Light, fog and the level's far clip plane.
    const Lighting light = LightingFor(r.lighting);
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
        const float z = p.value("at", 0.5f) * r.length;
        ice.push_back({z, z + p.value("length", 25.0f), p.value("x", 0.0f), p.value("width", 10.0f) * 0.5f});
    }
    const float zEnd = r.length + RunOut;
    const int tiles = static_cast<int>(std::ceil((zEnd + StartMargin) / TileLength));
    const float cell = TileLength / (Resolution - 1), cellX = TileWidth / (Resolution - 1);
    for (int t = 0; t < tiles; ++t) {
        const float z0 = -StartMargin + TileLength * static_cast<float>(t), x0 = -TileWidth / 2;
        std::vector<float> h(static_cast<std::size_t>(Resolution) * Resolution);
        float lo = 1e9f, hi = -1e9f;
        for (int iz = 0; iz < Resolution; ++iz)
            for (int ix = 0; ix < Resolution; ++ix) {
                const float v = ground(x0 + cellX * static_cast<float>(ix), z0 + cell * static_cast<float>(iz));
                h[static_cast<std::size_t>(iz) * Resolution + ix] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        lo = std::floor(lo - 1);
        hi = std::ceil(hi + 1);
        json heights = json::array();
        for (float v : h) heights.push_back(Round((v - lo) / (hi - lo), 1e-5f));
        json alpha = json::array();
        for (int iz = 0; iz < SplatResolution; ++iz)
            for (int ix = 0; ix < SplatResolution; ++ix) {
                const float x = x0 + TileWidth * static_cast<float>(ix) / (SplatResolution - 1);
                const float z = z0 + TileLength * static_cast<float>(iz) / (SplatResolution - 1);
                const float iceW = IceWeight(ice, x, z);
                // Grass shows through on the high banks, in patches.
                const float patchy = 0.5f + 0.5f * std::sin(x / 7.0f + z / 11.0f) * std::sin(z / 23.0f - x / 13.0f);
                float ic = 0, gr = 0;
                if (r.grass) {
                    // A green hill: the last snow lies in patches on the high banks.
                    const float left = Smooth((std::abs(x) - 30.0f) / 12.0f) * Smooth((patchy - 0.55f) / 0.25f) * 0.9f;
                    ic = iceW;
                    gr = (1 - ic) * (1 - left);
                } else {
                    const float grass = Smooth((std::abs(x) - 42.0f) / 10.0f) * Smooth((patchy - 0.35f) / 0.3f) * 0.85f;
                    const float packed = (1 - Smooth((std::abs(x) - 2.5f) / 2.0f)) * 0.25f; // the sled track
                    ic = std::max(iceW, packed);
                    gr = grass * (1 - ic);
                }
                const float snow = std::max(0.0f, 1 - ic - gr);
                for (float w : {snow, ic, gr, 0.0f}) alpha.push_back(Round(w, 1e-3f));
            }
        json terrain = {{"size", Vec(TileWidth, hi - lo, TileLength)}, {"resolution", Resolution}, {"heights", heights},
                        {"alphamapResolution", SplatResolution}, {"alphamap", alpha}};
        json components = json::array({Component("Terrain", terrain), Component("TerrainCollider"), Component("LevelTerrainView")});
        if (r.grass) {
            // Tufts over the grass, thinning out and gone where snow is painted (layer 0).
            components.push_back(Component("GrassPatchRenderer", {{"density", 6}, {"maxDrawDistance", 70}, {"streamMargin", 30},
                                                                  {"patchHeight", 0.55f}, {"patchWidth", 0.9f},
                                                                  {"sizeVariation", 0.6f}, {"suppressedLayerIndex", 0},
                                                                  {"layer2FadeStart", 0.25f}, {"layer2FadeEnd", 0.7f},
                                                                  {"windStrength", 0.12f}, {"color", Rgba(0.30f, 0.50f, 0.18f)},
                                                                  {"tipColor", Rgba(0.72f, 0.84f, 0.40f)},
                                                                  {"layer2Color", Rgba(0.55f, 0.58f, 0.36f)}}));
        }
        json tile = Object("Terrain_" + std::to_string(t), Vec(x0, lo, z0), components);
        // The sled reads the ground's environment from its tag.
        if (r.grass) tile["tag"] = "Grass";
        roots.push_back(tile);
    }

    // Ramps and kickers: tilted slabs with colliders, the lip above the snow.
    json props = json::array();
    int n = 0;
    for (const auto& p : r.ramps) {
        const bool kicker = p.value("kind", std::string("ramp")) == "kicker";
        const float z = p.value("at", 0.5f) * r.length, x = p.value("x", 0.0f);
        const float len = kicker ? 4.0f : 9.0f, width = p.value("width", kicker ? 5.0f : 8.0f), lift = p.value("height", kicker ? 1.0f : 2.2f);
        const float groundAngle = std::atan(hill.Gradient(z));
        const float rise = std::atan(lift / len);
        const float pitch = -(rise - groundAngle); // above the slope by rise, in world terms
        const float thick = 0.5f;
        const float backZ = z - len / 2;
        const float topCentre = ground(x, backZ) + 0.15f + len / 2 * std::sin(-pitch);
        const float y = topCentre - thick / 2 * std::cos(pitch);
        json o = Object((kicker ? "Kicker_" : "Ramp_") + std::to_string(++n), Vec(x, y, z),
                        json::array({Component("BoxCollider", {{"size", Vec(width, thick, len)}}),
                                     Component("LevelProp", {{"shape", "box"}, {"size", Vec(width, thick, len)},
                                                             {"color", kicker ? Rgba(0.80f, 0.88f, 0.98f) : Rgba(0.62f, 0.45f, 0.30f)}})}));
        o["rotation"] = Vec(pitch * 180 / Pi, 0, 0);
        o["tag"] = "Ramp";
        props.push_back(o);
    }
    roots.push_back(Object("Ramps", nullptr, json::array(), props));

    // Pickups: coin lines along the track and gifts, each with a stable id.
    json pickups = json::array(), refs = json::array();
    int coin = 0, gift = 0;
    for (const auto& line : r.coinLines) {
        const float z = line.value("at", 0.2f) * r.length, x = line.value("x", 0.0f), wave = line.value("wave", 0.0f);
        const int count = line.value("count", 8);
        for (int i = 0; i < count; ++i) {
            const float cz = z + 3.0f * static_cast<float>(i);
            const float cx = x + wave * std::sin(static_cast<float>(i) / 3.0f);
            const std::string name = "Coin_" + std::to_string(++coin);
            pickups.push_back(Object(name, Vec(cx, ground(cx, cz) + 1.0f, cz),
                                     json::array({Component("Collectable", {{"id", StableGuid(r.name + "/coin/" + std::to_string(coin))}, {"kind", "coin"}, {"amount", 1}}),
                                                  Component("SphereCollider", {{"radius", 0.6f}, {"isTrigger", true}})}),
                                     json::array({Object("Visual", Vec(0, 0, 0), json::array({Component("LevelProp", {{"shape", "coin"}, {"size", Vec(1, 1, 1)}, {"color", Rgba(1, 1, 1)}})}))})));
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
    roots.push_back(Object("Pickups", nullptr,
                           json::array({Component("LevelCollectablesService", {{"scope", r.scope}, {"collectables", refs}}),
                                        Component("LevelCoinsRewardConfigurator")}),
                           pickups));

    // Trees and rocks off the track, thicker further out.
    json trees = json::array(), rocks = json::array();
    const int treeCount = static_cast<int>(r.trees * (r.length + RunOut + StartMargin) * 0.55f);
    for (int i = 0; i < treeCount; ++i) {
        const float side = rng.Unit() < 0.5f ? -1.0f : 1.0f;
        const float u = rng.Unit();
        const float x = side * (TrackHalfWidth + 4 + u * u * 40);
        const float z = rng.Range(-StartMargin + 4, zEnd + 40);
        trees.push_back(json::array({Round(x, 0.01f), Round(ground(x, z) - 0.2f, 0.01f), Round(z, 0.01f), Round(rng.Range(0.8f, 1.7f), 0.01f), Round(rng.Range(0, 360), 0.1f)}));
    }
    for (int i = 0; i < treeCount / 5; ++i) {
        const float side = rng.Unit() < 0.5f ? -1.0f : 1.0f;
        const float x = side * rng.Range(TrackHalfWidth + 1, 55);
        const float z = rng.Range(-StartMargin + 4, zEnd + 40);
        rocks.push_back(json::array({Round(x, 0.01f), Round(ground(x, z) - 0.1f, 0.01f), Round(z, 0.01f), Round(rng.Range(0.6f, 1.8f), 0.01f), Round(rng.Range(0, 360), 0.1f)}));
    }
    // Peaks beyond the banks give the valley its depth.
    json peaks = json::array();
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
        std::vector<json> bands;
        constexpr float BandLength = 80.0f;
        for (const auto& t : trees) {
            const float x = t[0].get<float>(), z = t[2].get<float>();
            if (std::abs(x) < TrackHalfWidth + 24) {
                nearTrees.push_back(t);
                continue;
            }
            const std::size_t band = static_cast<std::size_t>(std::max(0.0f, (z + StartMargin) / BandLength)) * 2 + (x < 0 ? 0 : 1);
            if (bands.size() <= band) bands.resize(band + 1, json::array());
            bands[band].push_back(t);
        }
        roots.push_back(Object("Forest", nullptr, json::array({Component("LevelPropField", {{"shape", "tree"}, {"color", Rgba(1, 1, 1)}, {"instances", nearTrees}})})));
        json groups = json::array();
        for (std::size_t b = 0; b < bands.size(); ++b) {
            if (bands[b].empty()) continue;
            float cx = 0, cy = 0, cz = 0, ex = 0, ez = 0;
            for (const auto& t : bands[b]) {
                cx += t[0].get<float>();
                cy += t[1].get<float>();
                cz += t[2].get<float>();
            }
            const float count = static_cast<float>(bands[b].size());
            cx /= count, cy /= count, cz /= count;
            json local = json::array(), cards = json::array();
            int card = 0;
            for (const auto& t : bands[b]) {
                const float x = t[0].get<float>() - cx, y = t[1].get<float>() - cy, z = t[2].get<float>() - cz, scale = t[3].get<float>();
                ex = std::max(ex, std::abs(x) + 2), ez = std::max(ez, std::abs(z) + 2);
                local.push_back(json::array({Round(x, 0.01f), Round(y, 0.01f), Round(z, 0.01f), scale, t[4]}));
                json c = Object("Card_" + std::to_string(++card), Vec(x, y, z),
                                json::array({Component("Billboard")}),
                                json::array({Object("Shape", Vec(0, 2.6f * scale, 0),
                                                    json::array({Component("LevelProp", {{"shape", "cone"}, {"size", Vec(2.6f * scale, 5.2f * scale, 1)},
                                                                                         {"color", Rgba(0.16f, 0.34f, 0.26f)}})}))}));
                c["children"][0]["scale"] = Vec(1, 1, 0.06f);
                cards.push_back(c);
            }
            json lod1 = Object("LOD1", Vec(0, 0, 0), json::array(), cards);
            lod1["active"] = false;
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
    return json{{"objects", roots}};
}

// The scenery of the "Winter" theme: snowmen and lights by the slingshot.
json WinterScenery() {
    json objects = json::array();
    const float xs[] = {-9, 9, -12, 12};
    for (int i = 0; i < 4; ++i) {
        json parts = json::array({Object("Body", Vec(0, 0.8f, 0), json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(1.6f, 1.6f, 1.6f)}, {"color", Rgba(0.97f, 0.98f, 1)}})})),
                                  Object("Head", Vec(0, 2.0f, 0), json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(1.0f, 1.0f, 1.0f)}, {"color", Rgba(0.97f, 0.98f, 1)}})})),
                                  Object("Hat", Vec(0, 2.6f, 0), json::array({Component("LevelProp", {{"shape", "cylinder"}, {"size", Vec(0.7f, 0.6f, 0.7f)}, {"color", Rgba(0.15f, 0.15f, 0.18f)}})})),
                                  Object("Nose", Vec(0, 2.0f, -0.55f), json::array({Component("LevelProp", {{"shape", "sphere"}, {"size", Vec(0.18f, 0.18f, 0.18f)}, {"color", Rgba(0.95f, 0.5f, 0.1f)}})}))});
        objects.push_back(Object("Snowman_" + std::to_string(i + 1), Vec(xs[i], 0, static_cast<float>(i) * 3.0f), json::array(), parts));
    }
    return json{{"objects", objects}};
}

bool Write(const std::filesystem::path& file, const json& document) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << document.dump() << '\n';
    return static_cast<bool>(out);
}

} // namespace

#ifndef LEVELGEN_NO_MAIN
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: levelgen <recipes.json> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    const json recipes = json::parse(in, nullptr, false);
    if (recipes.is_discarded() || !recipes.contains("levels")) {
        std::cerr << "levelgen: " << argv[1] << " is not a recipe file\n";
        return 1;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    int written = 0;
    for (const auto& entry : recipes["levels"]) {
        try {
            const Recipe recipe = ReadRecipe(entry);
            if (!Write(out / (recipe.name + ".scene.json"), BuildLevel(recipe))) return 1;
        } catch (const std::exception& e) {
            std::cerr << "levelgen: recipe " << written + 1 << " of " << argv[1] << ": " << e.what() << "\n";
            return 1;
        }
        ++written;
    }
    if (!Write(out / "theme_winter_scenery.scene.json", WinterScenery())) return 1;
    std::cout << "levelgen: " << written << " levels in " << out.string() << "\n";
    return 0;
}
#endif

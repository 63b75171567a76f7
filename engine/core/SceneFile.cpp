/*
 * Reads a scene document from disk and turns it into live objects. Read prefers the binary twin
 * beside the JSON file and parses the text when the twin is missing or refused. Instantiate works
 * in passes: build every object with the roots switched off, collect ids, create components, run
 * the fixups, then switch the roots back on. The order matters, because each pass relies on the
 * earlier ones being complete for the whole file.
 */
#include "engine/core/SceneFile.h"

#include "engine/core/FileBytes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneTwin.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <type_traits>

namespace Engine {
namespace {

// Pairs a built object with its JSON for the later passes. The node points into the caller's
// document, which must stay unchanged until Instantiate returns.
struct Pending {
    GameObject* object;
    const nlohmann::json* node;
};

// Creates the object and its subtree; components are added later, once every object exists,
// so that readers can look up any object of the file by id or path.
GameObject& BuildObject(const nlohmann::json& node, Scene& scene, GameObject* parent, SceneReadContext& ctx,
                        std::vector<Pending>& pending) {
    const std::string name = Fields::String(node, "name", "GameObject");
    GameObject& object = parent ? parent->CreateChild(name) : scene.CreateObject(name);
    object.SetTag(Fields::String(node, "tag"));
    const int layer = Fields::Int(node, "layer", 0);
    // Layers run from 0 to 31; a value outside, such as 40, becomes 0.
    object.SetLayer(layer >= 0 && layer <= 31 ? layer : 0);
    Transform& t = object.GetTransform();
    t.SetLocalPosition(Fields::Vec3(node, "position", {0, 0, 0}));
    t.SetLocalRotation(Math::EulerDegrees(Fields::Vec3(node, "rotation", {0, 0, 0})));
    t.SetLocalScale(Fields::Vec3(node, "scale", {1, 1, 1}));
    if (!Fields::Bool(node, "active", true)) object.SetActive(false);
    // Added before the children, so later passes meet a parent ahead of its subtree.
    pending.push_back({&object, &node});
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (auto& child : *it)
            if (child.is_object()) BuildObject(child, scene, &object, ctx, pending);
    return object;
}

} // namespace

// Returns the created roots in file order, placed under parent if one is given and otherwise at
// the top of the scene. A document without an "objects" array is logged and gives an empty list.
std::vector<GameObject*> SceneFile::Instantiate(const nlohmann::json& document, Scene& scene, GameObject* parent) {
    std::vector<GameObject*> roots;
    const nlohmann::json* objects = nullptr;
    if (document.is_object()) {
        auto it = document.find("objects");
        if (it != document.end() && it->is_array()) objects = &*it;
    }
    if (!objects) {
        Log::Error("[SceneFile] '{}': the document has no \"objects\" list", scene.Name());
        return roots;
    }

    SceneReadContext ctx;
    std::vector<Pending> pending;
    std::vector<bool> rootActive;
    for (auto& node : *objects) {
        // Skipped entries get no place in either list, so roots and rootActive keep matching by
        // index.
        if (!node.is_object()) continue;
        GameObject& root = BuildObject(node, scene, parent, ctx, pending);
        // Roots stay inactive until the whole file is built, so nothing wakes up half-made.
        rootActive.push_back(root.ActiveSelf());
        root.SetActive(false);
        roots.push_back(&root);
    }
    ctx._roots = roots;
    for (auto& p : pending) {
        const std::string id = Fields::String(*p.node, "id");
        // If an id occurs twice, the later object in file order takes it.
        if (!id.empty()) ctx._ids[id] = p.object;
    }

    const ComponentRegistry& registry = scene.GetRuntime().Components();
    for (auto& p : pending) {
        auto it = p.node->find("components");
        if (it == p.node->end() || !it->is_array()) continue;
        for (auto& component : *it) {
            const std::string type = Fields::String(component, "type");
            // An unknown type costs only that component; the object and its other components are
            // still built, and the warning appears once per type.
            if (!registry.Create(type, *p.object, component, ctx))
                Log::WarningOnce("scene-type:" + type, "[SceneFile] Unknown component type '{}' in '{}'; skipped", type,
                                 scene.Name());
        }
    }
    // Runs when every component exists, so a reference may point forward in the file. Each fixup
    // has its own try, so one that fails does not hold back the rest.
    for (auto& fixup : ctx._fixups) {
        try {
            fixup();
        } catch (const std::exception& e) {
            Log::Warning("[SceneFile] A reference in '{}' did not resolve: {}", scene.Name(), e.what());
        }
    }
    // Gives each root the state the file asked for, in file order. A root that wakes early finds
    // the later ones fully built but still inactive.
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->SetActive(rootActive[i]);
    return roots;
}

namespace {
// MessagePack to a document, as nlohmann's own reader would give it (unsigned and signed
// integers, floats, strings, arrays, maps), but without its per-byte calls: the twins hold
// tens of thousands of numbers. Anything else, a cut-short input or nesting past a scene's
// depth fails the whole twin.
class TwinReader {
public:
    // Keeps pointers into the bytes without copying them, so the buffer must outlive the reader.
    explicit TwinReader(std::string_view bytes) : _p(bytes.data()), _end(bytes.data() + bytes.size()) {}

    // The value must use up the input exactly; leftover bytes fail the document.
    bool Document(nlohmann::json& out) { return Value(out, 0) && _p == _end; }

private:
    // Bounds the recursion of Value through Array and Map, so deep nesting fails instead of
    // exhausting the stack. The outermost value has depth 0.
    static constexpr int MaxDepth = 256;

    // Checks only that n bytes remain and does not advance. Comparing with the remainder avoids
    // forming a pointer past the end when n is huge.
    bool Take(std::size_t n) { return static_cast<std::size_t>(_end - _p) >= n; }
    // Reads a big-endian number of any width used here, floats included: bytes 0x01 0x2C become 1
    // * 256 + 44 = 300. On short input it fails without moving.
    template <typename T>
    bool Big(T& v) {
        if (!Take(sizeof(T))) return false;
        std::uint64_t u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) u = (u << 8) | static_cast<unsigned char>(_p[i]);
        _p += sizeof(T);
        if constexpr (sizeof(T) == 8) std::memcpy(&v, &u, 8);
        else {
            // Narrowed to the exact width first, so memcpy takes the right bytes whatever the byte
            // order of the machine.
            const auto narrow = static_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                                               std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>(
                u);
            std::memcpy(&v, &narrow, sizeof(T));
        }
        return true;
    }
    bool String(std::size_t n, std::string& out) {
        if (!Take(n)) return false;
        out.assign(_p, n);
        _p += n;
        return true;
    }
    bool Array(std::size_t n, nlohmann::json& out, int depth) {
        if (!Take(n)) return false; // every element takes a byte at least
        out = nlohmann::json::array();
        auto& items = out.get_ref<nlohmann::json::array_t&>();
        // The check above caps n at the bytes left, so a false count cannot ask for an enormous
        // allocation. Elements are then read in place, without a temporary for each.
        items.resize(n);
        for (auto& item : items)
            if (!Value(item, depth + 1)) return false;
        return true;
    }
    bool Map(std::size_t n, nlohmann::json& out, int depth) {
        // An entry needs at least two bytes, so this is a loose bound that merely stops absurd
        // counts early; the reads inside do the exact checks.
        if (!Take(n)) return false;
        out = nlohmann::json::object();
        auto& fields = out.get_ref<nlohmann::json::object_t&>();
        std::string key;
        for (std::size_t i = 0; i < n; ++i) {
            if (!Key(key)) return false;
            nlohmann::json value;
            if (!Value(value, depth + 1)) return false;
            // The end hint makes insertion cheap when keys arrive sorted. Unsorted keys still land
            // correctly, and a repeated key keeps its last value.
            fields.insert_or_assign(fields.end(), key, std::move(value));
        }
        return true;
    }
    // Accepts string tags only, since JSON object keys are strings. Short strings carry their
    // length in the low five bits, so 0xa5 announces five bytes; the other tags are followed by a
    // length of one, two or four bytes.
    bool Key(std::string& key) {
        if (!Take(1)) return false;
        const auto tag = static_cast<unsigned char>(*_p++);
        if (tag >= 0xa0 && tag <= 0xbf) return String(tag & 0x1fu, key);
        if (tag == 0xd9) {
            std::uint8_t n;
            return Big(n) && String(n, key);
        }
        if (tag == 0xda) {
            std::uint16_t n;
            return Big(n) && String(n, key);
        }
        if (tag == 0xdb) {
            std::uint32_t n;
            return Big(n) && String(n, key);
        }
        return false;
    }
    // Reads one tag byte and dispatches on it, with small values and lengths packed into the tag
    // itself. On failure out may be half filled, so callers must discard it.
    bool Value(nlohmann::json& out, int depth) {
        if (depth > MaxDepth || !Take(1)) return false;
        const auto tag = static_cast<unsigned char>(*_p++);
        if (tag <= 0x7f) {
            // Non-negative numbers are stored as unsigned, the type the JSON text parser gives
            // them too.
            out = static_cast<std::uint64_t>(tag);
            return true;
        }
        if (tag >= 0xe0) {
            // The tag is itself a signed byte: 0xff is -1 and 0xe0 is -32.
            out = static_cast<std::int64_t>(static_cast<std::int8_t>(tag));
            return true;
        }
        // The low four bits hold the count, so 0x83 is a map of three entries.
        if (tag >= 0x80 && tag <= 0x8f) return Map(tag & 0x0fu, out, depth);
        if (tag >= 0x90 && tag <= 0x9f) return Array(tag & 0x0fu, out, depth);
        if (tag >= 0xa0 && tag <= 0xbf) {
            // Made a string first, because get_ref throws if the value holds another type.
            out = std::string();
            return String(tag & 0x1fu, out.get_ref<std::string&>());
        }
        switch (tag) {
        case 0xc0: out = nullptr; return true;
        case 0xc2: out = false; return true;
        case 0xc3: out = true; return true;
        case 0xca: {
            float f;
            if (!Big(f)) return false;
            // The document stores floating-point numbers as double, and widening a float loses
            // nothing.
            out = static_cast<double>(f);
            return true;
        }
        case 0xcb: {
            double d;
            if (!Big(d)) return false;
            out = d;
            return true;
        }
        case 0xcc: {
            std::uint8_t v;
            if (!Big(v)) return false;
            out = static_cast<std::uint64_t>(v);
            return true;
        }
        case 0xcd: {
            std::uint16_t v;
            if (!Big(v)) return false;
            out = static_cast<std::uint64_t>(v);
            return true;
        }
        case 0xce: {
            std::uint32_t v;
            if (!Big(v)) return false;
            out = static_cast<std::uint64_t>(v);
            return true;
        }
        case 0xcf: {
            std::uint64_t v;
            if (!Big(v)) return false;
            out = v;
            return true;
        }
        case 0xd0: {
            std::int8_t v;
            if (!Big(v)) return false;
            // Signed tags stay signed in the document even when the value is positive.
            out = static_cast<std::int64_t>(v);
            return true;
        }
        case 0xd1: {
            std::int16_t v;
            if (!Big(v)) return false;
            out = static_cast<std::int64_t>(v);
            return true;
        }
        case 0xd2: {
            std::int32_t v;
            if (!Big(v)) return false;
            out = static_cast<std::int64_t>(v);
            return true;
        }
        case 0xd3: {
            std::int64_t v;
            if (!Big(v)) return false;
            out = v;
            return true;
        }
        case 0xd9: {
            std::uint8_t n;
            out = std::string();
            return Big(n) && String(n, out.get_ref<std::string&>());
        }
        case 0xda: {
            std::uint16_t n;
            out = std::string();
            return Big(n) && String(n, out.get_ref<std::string&>());
        }
        case 0xdb: {
            std::uint32_t n;
            out = std::string();
            return Big(n) && String(n, out.get_ref<std::string&>());
        }
        case 0xdc: {
            std::uint16_t n;
            // depth goes on unchanged because Array and Map add the level for their elements.
            return Big(n) && Array(n, out, depth);
        }
        case 0xdd: {
            std::uint32_t n;
            return Big(n) && Array(n, out, depth);
        }
        case 0xde: {
            std::uint16_t n;
            return Big(n) && Map(n, out, depth);
        }
        case 0xdf: {
            std::uint32_t n;
            return Big(n) && Map(n, out, depth);
        }
        default: return false; // binary, extension and reserved kinds never appear in a scene
        }
    }

    const char* _p;
    const char* _end;
};
} // namespace

// Gives nothing if SceneTwin finds no payload for this text, if decoding fails, or if the top
// level is not an object. The caller can then use the text instead.
std::optional<nlohmann::json> SceneFile::FromTwin(std::string_view twin, std::string_view text) {
    const auto payload = SceneTwin::Payload(twin, text);
    if (!payload) return std::nullopt;
    nlohmann::json document;
    if (!TwinReader(*payload).Document(document) || !document.is_object()) return std::nullopt;
    return document;
}

std::optional<nlohmann::json> SceneFile::Read(const std::filesystem::path& path) {
    // The text is read even when a twin will serve, because FromTwin needs it to accept the twin.
    const auto text = ReadFileBytes(path);
    if (!text) {
        Log::Error("[SceneFile] Cannot open {}", path.string());
        return std::nullopt;
    }
    std::filesystem::path twinPath = path;
    twinPath.replace_filename(SceneTwin::TwinName(path.filename().string()));
    // If the twin's name equals the file's own, the scene would be taken as its own twin. A
    // missing or refused twin is not logged, since the text still holds the scene.
    if (twinPath != path)
        if (const auto twin = ReadFileBytes(twinPath))
            if (auto document = FromTwin(*twin, *text)) return document;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded()) {
        Log::Error("[SceneFile] {} is not valid JSON", path.string());
        return std::nullopt;
    }
    return document;
}

} // namespace Engine

/*
 * Gets Bullet's internal-edge data for a triangle mesh or heightfield from a file named after the
 * geometry's key, or has Bullet compute it and saves the result. A file is a fixed header (magic,
 * version, key, tolerances, count) followed by equal-sized entries, and decoding checks all of
 * these before a map is used. The tolerances are compared with those already in the caller's map,
 * so they must be set before the call. A decoded map still has to be attached to its shape, while
 * Bullet's generator attaches the one it fills. The batch version sorts jobs by key so that equal
 * keys stay on one worker.
 */
#include "engine/physics/detail/EdgeInfoCache.h"

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/core/ParallelFor.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace Engine::PhysicsDetail {
namespace {

constexpr char Magic[4] = {'B', 'E', 'D', 'G'};
// Goes up whenever the layout below changes, since decoding refuses files with a different number.
constexpr std::uint32_t Version = 1;
constexpr std::size_t Tolerances = 6;
// Magic, version, key, tolerances and count: 4 + 4 + 8 + 24 + 4 = 44 bytes. Put and Take must
// follow this same order.
constexpr std::size_t HeaderSize = 4 + 4 + 8 + Tolerances * 4 + 4;
constexpr std::size_t EntrySize = 4 + 4 + 3 * 4;
constexpr std::uint32_t MaxEntries = 1u << 24;
constexpr int KnownFlags = TRI_INFO_V0V1_CONVEX | TRI_INFO_V1V2_CONVEX | TRI_INFO_V2V0_CONVEX | TRI_INFO_V0V1_SWAP_NORMALB |
                           TRI_INFO_V1V2_SWAP_NORMALB | TRI_INFO_V2V0_SWAP_NORMALB;

// Appends the value's bytes as they lie in memory, so the byte order is the machine's own and T
// must be trivially copyable.
template <class T> void Put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// Take does not check the length, so DecodeEdgeInfo compares sizes before reading. Copying with
// memcpy allows values at unaligned offsets.
struct Reader {
    std::span<const std::byte> bytes;
    std::size_t at = 0;
    template <class T> T Take() {
        T value;
        std::memcpy(&value, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
};

// Encoding and decoding both narrow the tolerances to float here, so they compare equal even where
// btScalar is double.
void TolerancesOf(const btTriangleInfoMap& map, float (&t)[Tolerances]) {
    t[0] = map.m_convexEpsilon;
    t[1] = map.m_planarEpsilon;
    t[2] = map.m_equalVertexThreshold;
    t[3] = map.m_edgeDistanceThreshold;
    t[4] = map.m_maxEdgeAngleThreshold;
    t[5] = map.m_zeroAreaThreshold;
}

// What Bullet's generator does besides filling the map: the shape points at it.
void Attach(btCollisionShape& shape, btTriangleInfoMap& map) {
    // Any shape that is not a terrain is cast to a triangle mesh, so callers may pass only these
    // two kinds.
    if (shape.getShapeType() == TERRAIN_SHAPE_PROXYTYPE) static_cast<btHeightfieldTerrainShape&>(shape).setTriangleInfoMap(&map);
    else static_cast<btBvhTriangleMeshShape&>(shape).setTriangleInfoMap(&map);
}

void Compute(btCollisionShape& shape, btTriangleInfoMap& map) {
    if (shape.getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
        btGenerateInternalEdgeInfo(static_cast<btHeightfieldTerrainShape*>(&shape), &map);
    else btGenerateInternalEdgeInfo(static_cast<btBvhTriangleMeshShape*>(&shape), &map);
}

} // namespace

std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Hashing a second block with the first block's result as seed equals hashing both joined
    // together; a size of 0 returns the seed unchanged.
    for (std::size_t i = 0; i < size; ++i) seed = (seed ^ p[i]) * 0x100000001b3ull;
    return seed;
}

std::string EncodeEdgeInfo(const btTriangleInfoMap& map, std::uint64_t key) {
    std::string out;
    out.reserve(HeaderSize + static_cast<std::size_t>(map.size()) * EntrySize);
    out.append(Magic, 4);
    Put(out, Version);
    Put(out, key);
    float t[Tolerances];
    TolerancesOf(map, t);
    for (float v : t) Put(out, v);
    Put(out, static_cast<std::uint32_t>(map.size()));
    for (int i = 0; i < map.size(); ++i) {
        const btTriangleInfo& info = *map.getAtIndex(i);
        Put(out, static_cast<std::int32_t>(map.getKeyAtIndex(i).getUid1()));
        Put(out, static_cast<std::int32_t>(info.m_flags));
        Put(out, static_cast<float>(info.m_edgeV0V1Angle));
        Put(out, static_cast<float>(info.m_edgeV1V2Angle));
        Put(out, static_cast<float>(info.m_edgeV2V0Angle));
    }
    return out;
}

bool DecodeEdgeInfo(std::span<const std::byte> bytes, std::uint64_t key, btTriangleInfoMap& out, std::string& why) {
    if (bytes.size() < HeaderSize) return why = "it is shorter than its header", false;
    if (std::memcmp(bytes.data(), Magic, 4) != 0) return why = "it is not an edge file", false;
    Reader r{bytes, 4};
    if (r.Take<std::uint32_t>() != Version) return why = "it is of another version", false;
    if (r.Take<std::uint64_t>() != key) return why = "it was made for other geometry", false;
    float stored[Tolerances];
    for (float& v : stored) v = r.Take<float>();
    float wanted[Tolerances];
    TolerancesOf(out, wanted);
    // A bitwise comparison: the smallest difference in a tolerance rejects the file, because the
    // stored edges depend on it.
    if (std::memcmp(stored, wanted, sizeof stored) != 0) return why = "it was made with other tolerances", false;
    const auto count = r.Take<std::uint32_t>();
    // The length must match exactly, so 3 entries need 44 + 3 * 20 = 104 bytes. The cap on count
    // keeps the product from overflowing, and the entry loop can then read without further checks.
    if (count > MaxEntries || bytes.size() - HeaderSize != static_cast<std::size_t>(count) * EntrySize)
        return why = "its length does not match its count", false;
    // Up to here a rejected file leaves out untouched; from here on a failure empties it, so no
    // half-read map reaches Compute.
    out.clear();
    const auto fail = [&](const char* reason) {
        out.clear();
        why = reason;
        return false;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto id = r.Take<std::int32_t>();
        btTriangleInfo info;
        info.m_flags = r.Take<std::int32_t>();
        info.m_edgeV0V1Angle = r.Take<float>();
        info.m_edgeV1V2Angle = r.Take<float>();
        info.m_edgeV2V0Angle = r.Take<float>();
        if ((info.m_flags & ~KnownFlags) != 0) return fail("an entry has unknown flags");
        // The limit is 4 pi, about 12.57, twice the full turn; the finite test is separate because
        // a NaN would pass the comparison.
        for (btScalar a : {info.m_edgeV0V1Angle, info.m_edgeV1V2Angle, info.m_edgeV2V0Angle})
            if (!std::isfinite(a) || std::fabs(a) > 2 * SIMD_2_PI) return fail("an entry has a bad angle");
        const btHashInt hash(id);
        if (out.find(hash)) return fail("an entry is there twice");
        out.insert(hash, info);
    }
    return true;
}

std::string EdgeFileName(std::uint64_t key) {
    char name[32];
    // Padded to 16 digits, so key 0x2a gives 000000000000002a.edges; with the terminator that is
    // 23 characters, within the buffer.
    std::snprintf(name, sizeof name, "%016llx.edges", static_cast<unsigned long long>(key));
    return name;
}

namespace {

// Whether file holds valid data for key, read into map. A file that is there but not valid is
// logged once under logKey.
bool ReadStored(const std::filesystem::path& file, std::uint64_t key, btTriangleInfoMap& map, std::string_view logKey,
                std::string_view whose) {
    std::error_code ec;
    // A missing file is the normal case before the first save, so it returns without a warning;
    // the error code keeps the check from throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const auto bytes = ReadFileBytes(file);
    std::string why;
    if (bytes) {
        if (DecodeEdgeInfo(std::as_bytes(std::span(bytes->data(), bytes->size())), key, map, why)) return true;
    } else {
        why = "it cannot be read";
    }
    Log::WarningOnce(logKey, "[Physics] The {} edge data {} is not used ({}); it is made anew", whose, file.string(), why);
    return false;
}

} // namespace

void GenerateEdgeInfo(btCollisionShape& shape, btTriangleInfoMap& map, std::uint64_t key,
                      std::span<const std::filesystem::path> shipped, const std::filesystem::path& folder) {
    const std::string name = EdgeFileName(key);
    for (const auto& from : shipped)
        if (ReadStored(from / name, key, map, "physics.edges.shipped", "shipped")) return Attach(shape, map);
    if (folder.empty()) return Compute(shape, map);
    const auto file = folder / name;
    if (ReadStored(file, key, map, "physics.edges", "stored")) return Attach(shape, map);
    // The shape has its data from here on, so a failure to store it below costs only a new
    // computation next time.
    Compute(shape, map);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto temporary = folder / (name + ".tmp");
    {
        // The inner scope closes the stream before the rename, as some systems refuse to rename an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string bytes = EncodeEdgeInfo(map, key);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Also catches a failed open or write, since the stream keeps its error state; a folder
        // that could not be created shows up here too.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temporary, ec);
            Log::WarningOnce("physics.edges.write", "[Physics] The edge data cannot be stored in {}", folder.string());
            return;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

void GenerateEdgeInfo(std::vector<EdgeJob> jobs, std::span<const std::filesystem::path> shipped,
                      const std::filesystem::path& folder) {
    // Puts equal keys side by side; being stable, it keeps their given order.
    std::stable_sort(jobs.begin(), jobs.end(), [](const EdgeJob& a, const EdgeJob& b) { return a.key < b.key; });
    std::vector<std::size_t> groups; // where each run of one key starts
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (i == 0 || jobs[i].key != jobs[i - 1].key) groups.push_back(i);
    // An end mark, so that group g is always groups[g] up to groups[g + 1]. Keys 3, 3, 7 give 0,
    // 2, 3, which is two groups; no jobs give only 0 and no groups.
    groups.push_back(jobs.size());
    // One worker takes a whole group, so two workers in this call never write the same temporary
    // file.
    ParallelFor(groups.size() - 1, [&](std::size_t g) {
        for (std::size_t i = groups[g]; i < groups[g + 1]; ++i)
            GenerateEdgeInfo(*jobs[i].shape, *jobs[i].map, jobs[i].key, shipped, folder);
    });
}

} // namespace Engine::PhysicsDetail

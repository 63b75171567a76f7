#pragma once
// Bullet's internal-edge data for a large mesh or heightfield costs tens of milliseconds to make
// and depends only on the geometry, so it is kept on disk under a hash of that geometry.
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class btCollisionShape;

namespace Engine::PhysicsDetail {

// FNV-1a over the bytes, chained from seed.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = 0xcbf29ce484222325ull);

// Decodes a stored map into out; false, with why set, for anything that is not one written by
// EncodeEdgeInfo for this key (short, long, wrong key, counts past the file, bad numbers).
bool DecodeEdgeInfo(std::span<const std::byte> bytes, std::uint64_t key, btTriangleInfoMap& out, std::string& why);
std::string EncodeEdgeInfo(const btTriangleInfoMap& map, std::uint64_t key);

// The file name of the data for key, the same in the shipped folders and the cache.
std::string EdgeFileName(std::uint64_t key);

// Fills map for shape from the first valid file for key: in the shipped folders (read only), then
// in folder; otherwise computes it and stores it in folder (written to a temporary file and
// renamed, so a reader never sees half). An empty folder computes without storing.
void GenerateEdgeInfo(btCollisionShape& shape, btTriangleInfoMap& map, std::uint64_t key,
                      std::span<const std::filesystem::path> shipped, const std::filesystem::path& folder);

// The same for many shapes at once (a level's terrain tiles), spread over threads. Shapes with
// one key are done one after another, so the second reads what the first stored.
struct EdgeJob {
    btCollisionShape* shape;
    btTriangleInfoMap* map;
    std::uint64_t key;
};
void GenerateEdgeInfo(std::vector<EdgeJob> jobs, std::span<const std::filesystem::path> shipped,
                      const std::filesystem::path& folder);

} // namespace Engine::PhysicsDetail

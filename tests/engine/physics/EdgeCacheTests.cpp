// Large heightfields keep their internal-edge data on disk. A ride over stored data must be the
// very ride over freshly made data, and a damaged or foreign file is made anew, never trusted.
#include "PhysicsFixture.h"
#include "TestSupport.h"

#include "engine/core/Log.h"
#include "engine/physics/HeightfieldCollider.h"
#include "engine/physics/detail/EdgeInfoCache.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace Engine;
namespace fs = std::filesystem;

// Points on each side, hence 64 cells, each one unit wide at the size of 64 used in Ride.
constexpr int Resolution = 65;

std::shared_ptr<const std::vector<float>> Bumps() {
    // Rows run along x, one after another in z. The heights depend on nothing but the grid
    // position, so each call describes the same geometry, and a file stored by one ride fits the
    // next. The z term lowers the ground by 0.384 in all, before scaling, so the ball rolls
    // towards larger z.
    auto h = std::make_shared<std::vector<float>>(Resolution * Resolution);
    for (int z = 0; z < Resolution; ++z)
        for (int x = 0; x < Resolution; ++x)
            (*h)[z * Resolution + x] = 0.5f + 0.05f * std::sin(x * 0.7f) * std::cos(z * 0.45f) - z * 0.006f;
    return h;
}

// A ball rolling down the bumps: its path, step by step.
std::vector<Vector3> Ride(const fs::path& cache, const fs::path& shipped = {}) {
    // Each ride has its own runtime, so the files in the two folders are what one ride leaves to
    // the next.
    Runtime runtime;
    PhysicsSettings settings;
    settings.edgeCacheFolder = cache;
    if (!shipped.empty()) settings.edgeDataFolders.push_back(shipped);
    InstallPhysics(runtime, settings);
    auto& scene = runtime.Scenes().CreateScene("hill");
    scene.CreateObject("Ground").AddComponent<HeightfieldCollider>().SetHeights(Bumps(), Resolution, {64, 20, 64});
    auto& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetPosition({20, 12, 4});
    ball.AddComponent<SphereCollider>().SetRadius(0.4f);
    auto& body = ball.AddComponent<Rigidbody>();
    body.SetMass(1);
    std::vector<Vector3> path;
    for (int i = 0; i < 300; ++i) {
        runtime.Frame(0.02);
        // The push comes after the first frame, so the first point of the path still shows a ball
        // released from rest.
        if (i == 0) body.SetVelocity({3, 0, 9});
        // Paths are later compared with plain equality, so a difference in the last bit at one of
        // the 300 steps is enough to fail.
        path.push_back(ball.GetTransform().Position());
    }
    return path;
}

std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    // A missing folder counts as empty; iterating over it would throw.
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    return files;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the next ride opens it. Truncating matters when the new content is shorter than
    // the old.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(EdgeCache, StoredDataRidesExactlyLikeFreshData) {
    const auto fresh = Ride({});
    TestSupport::TempDir dir;
    const auto cache = dir.Path() / "physics";
    // This ride finds no file, so it makes the data and stores it; the next one has the file to
    // read. Both must match the ride that had no cache folder.
    EXPECT_EQ(Ride(cache), fresh);
    const auto files = Files(cache);
    ASSERT_EQ(files.size(), 1u) << "one file for one heightfield, no temporary left behind";
    const auto stored = Read(files[0]);
    EXPECT_EQ(Ride(cache), fresh);
    EXPECT_EQ(Read(files[0]), stored) << "a valid file is read, not written again";
}

TEST(EdgeCache, DamagedFilesAreMadeAnew) {
    const auto fresh = Ride({});
    TestSupport::TempDir dir;
    const auto cache = dir.Path() / "physics";
    // Run only to fill the cache; its path is not needed.
    Ride(cache);
    const auto file = Files(cache).at(0);
    const auto good = Read(file);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Works on a copy, so good stays as the reference for each case.
    auto poke = [&](std::size_t at, std::uint8_t value) {
        std::string b = good;
        b[at] = static_cast<char>(value);
        return b;
    };
    std::string nanAngle = good;
    const float nan = NAN;
    // The last four bytes of the file are a float, the angle that the case below refers to.
    std::memcpy(nanAngle.data() + good.size() - 4, &nan, 4);
    // Each case spoils one thing, so each check has to notice its own. The offsets follow the
    // layout of the stored file and must change with it. Flipping a bit at byte 8 gives a
    // different value whatever was stored there.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 7)},
        {"trailing bytes", good + "xx"},
        {"other geometry", poke(8, static_cast<std::uint8_t>(good[8] ^ 1))},
        {"other version", poke(4, 9)},
        {"unknown flags", poke(44 + 4 + 3, 0x40)},
        {"angle not a number", nanAngle},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(file, c.bytes);
        EXPECT_EQ(Ride(cache), fresh);
        // Equality with the first file also shows that the same geometry is encoded to the same
        // bytes each time.
        EXPECT_EQ(Read(file), good) << "the file is written again, whole";
    }
    EXPECT_TRUE(log.Contains("is not used"));
}

// Data shipped with the content is read before the cache, never written; a bad shipped file is
// passed over (logged once) for the cache, or for data made anew.
TEST(EdgeCache, ShippedDataIsReadFirstAndABadFileFallsBack) {
    const auto fresh = Ride({});
    TestSupport::TempDir dir;
    const auto shipped = dir.Path() / "shipped";
    // The shipped folder is filled by using it as a cache once, which gives a valid file of the
    // same format.
    Ride(shipped);
    const auto file = Files(shipped).at(0);
    const auto good = Read(file);
    const auto cache = dir.Path() / "cache";
    EXPECT_EQ(Ride(cache, shipped), fresh);
    EXPECT_TRUE(Files(cache).empty()) << "nothing made, so nothing stored";

    // Lets a message that is logged only once appear again here, even if an earlier test has
    // already caused it.
    Log::ResetOnce();
    LogCapture log;
    for (const std::string& bad : {good.substr(0, good.size() - 20), std::string("BEDG")}) {
        Write(file, bad);
        // The second case must start without the cache file left by the first, or nothing would be
        // made anew.
        fs::remove_all(cache);
        EXPECT_EQ(Ride(cache, shipped), fresh) << "made anew";
        ASSERT_EQ(Files(cache).size(), 1u);
        EXPECT_EQ(Read(Files(cache)[0]), good);
        EXPECT_EQ(Ride(cache, shipped), fresh) << "then read from the cache";
        EXPECT_EQ(Read(file), bad) << "the shipped file is left as it is";
    }
    // Four rides met a bad shipped file, two in each case, and together they leave one message.
    EXPECT_EQ(log.Count("shipped edge data"), 1);
}

TEST(EdgeCache, DecodeRefusesAForeignKeyAndLeavesTheMapEmpty) {
    btTriangleInfoMap map;
    btTriangleInfo info;
    info.m_flags = TRI_INFO_V0V1_CONVEX;
    info.m_edgeV0V1Angle = 0.25f;
    map.insert(btHashInt(7), info);
    const std::string bytes = PhysicsDetail::EncodeEdgeInfo(map, 42);
    // A view into bytes, which must stay alive and unchanged while both decodes read it.
    const auto span = std::as_bytes(std::span(bytes.data(), bytes.size()));
    btTriangleInfoMap out;
    std::string why;
    // The data was encoded under key 42, so 43 must be refused although the bytes themselves are
    // whole.
    EXPECT_FALSE(PhysicsDetail::DecodeEdgeInfo(span, 43, out, why));
    EXPECT_EQ(out.size(), 0);
    // The same map is used again, which shows that a refusal leaves it fit for a later decode.
    ASSERT_TRUE(PhysicsDetail::DecodeEdgeInfo(span, 42, out, why)) << why;
    ASSERT_NE(out.find(btHashInt(7)), nullptr);
    // 0.25 has an exact binary form, so plain equality is right here.
    EXPECT_EQ(out.find(btHashInt(7))->m_edgeV0V1Angle, 0.25f);
}

} // namespace

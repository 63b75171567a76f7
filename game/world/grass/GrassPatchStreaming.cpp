/*
 * Divides a terrain into a grid of chunk slots and keeps those near a centre point filled with
 * grass. A slot goes from idle to building when its jobs are scheduled, to built when they are
 * collected, and back to idle when it is too far away. InitializeGrid comes first; without slots,
 * Update does nothing. Update collects finished jobs, then frees and schedules slots, and
 * SelectDraws lists the live chunks worth drawing. The counters must change together with the slot
 * flags, since they limit the builds and decide when the sampling data is dropped.
 */
#include "game/world/grass/GrassPatchStreaming.h"

#include "engine/core/Log.h"
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Frostmere {

GrassPatchStreaming::GrassPatchStreaming(Engine::JobSystem& jobs, Clock realTime) : _jobs(jobs), _realTime(std::move(realTime)) {}

// Running jobs write through raw pointers into lists the slots own, so they have to be waited for
// before the slots go.
GrassPatchStreaming::~GrassPatchStreaming() { Release(); }

float GrassPatchStreaming::BuildRadius() const { return _settings._maxDrawDistance + std::max(_settings._streamMargin, 0.0f); }
// The gap between the two radii stops a chunk on the border from being built and freed in turn as
// the camera moves slightly. With a draw distance of 80 and a margin of 10, chunks are built
// within 90 m and freed beyond 95 m; with no margin the gap is still 0.5 m.
float GrassPatchStreaming::ReleaseRadius() const { return BuildRadius() + std::max(_settings._streamMargin, 1.0f) * 0.5f; }

void GrassPatchStreaming::InitializeGrid(const GrassPatchSettings& settings, std::shared_ptr<const Engine::TerrainData> terrain,
                                         const Engine::Vector3& terrainPosition, double gameTime) {
    Release();
    if (!terrain) return;
    _settings = settings;
    _terrain = std::move(terrain);
    _terrainPosition = terrainPosition;
    _terrainSize = _terrain->Size();
    _buildStartTime = gameTime + settings._buildDelay;
    // Normalising a zero vector would divide by zero and put NaN into the wind, so a negligible
    // direction becomes no direction.
    const Engine::Vector2 wind = glm::length(settings._windDirection) > 1e-6f ? glm::normalize(settings._windDirection)
                                                                              : Engine::Vector2(0);
    _windVector = {wind.x, wind.y, settings._windSpeed, settings._windStrength};
    _sqrMaxDrawDistance = settings._maxDrawDistance * settings._maxDrawDistance;
    // The normal's y is the cosine of the slope angle and tan² = 1 / cos² - 1. A minimum of 0.8
    // gives 1 / 0.64 - 1 = 0.5625, a rise of 0.75 m per metre. Near zero the division would blow
    // up, so any slope is allowed instead.
    _maxSlopeSq = settings._minNormalY > 0.0001f ? 1.0f / (settings._minNormalY * settings._minNormalY) - 1.0f
                                                 : std::numeric_limits<float>::max();
    // Density is patches per square metre: 4 gives a spacing of 0.5 m. The lower limit of 0.01
    // caps the spacing at 10 m and avoids dividing by zero.
    _spacing = 1.0f / std::sqrt(std::max(settings._density, 0.01f));

    const float c = std::max(settings._chunkSize, 1.0f);
    // A level from outside may ask for more than memory holds: such a terrain stays bare.
    const double slotsX = std::ceil(static_cast<double>(_terrainSize.x) / c),
                 slotsZ = std::ceil(static_cast<double>(_terrainSize.z) / c);
    // The counts are estimated in double before anything is converted to int or allocated, since a
    // huge value would overflow the int casts below. The + 1 makes this an estimate on the high
    // side.
    const double perChunk = std::floor(std::min<double>(c, _terrainSize.x) / _spacing + 1) *
                            std::floor(std::min<double>(c, _terrainSize.z) / _spacing + 1);
    // Written as negated comparisons so that a NaN size, for which every comparison is false, is
    // rejected as well.
    if (!(slotsX * slotsZ <= MaxSlots) || !(perChunk <= MaxCandidatesPerChunk)) {
        Engine::Log::WarningOnce("grass-grid",
                                 "[GrassPatchRenderer] A terrain of {} x {} m in {} m chunks is too much grass; left bare",
                                 _terrainSize.x, _terrainSize.z, c);
        _terrain.reset();
        return;
    }
    const int alongX = std::max(1, static_cast<int>(slotsX));
    const int alongZ = std::max(1, static_cast<int>(slotsZ));
    _slots.resize(static_cast<std::size_t>(alongX) * static_cast<std::size_t>(alongZ));
    for (int ix = 0; ix < alongX; ++ix)
        for (int iz = 0; iz < alongZ; ++iz) {
            ChunkSlot& s = _slots[static_cast<std::size_t>(ix) * static_cast<std::size_t>(alongZ) + static_cast<std::size_t>(iz)];
            s.localMin = {c * static_cast<float>(ix), c * static_cast<float>(iz)};
            // The last row and column are cut at the terrain's edge: 250 m in 64 m chunks makes
            // four, the last one 250 - 192 = 58 m long.
            s.localSize = {std::min(c, _terrainSize.x - s.localMin.x), std::min(c, _terrainSize.z - s.localMin.y)};
            s.worldMinXZ = Engine::Vector2(_terrainPosition.x, _terrainPosition.z) + s.localMin;
            s.worldMaxXZ = s.worldMinXZ + s.localSize;
            // Rounding down keeps the candidate cells inside the chunk, while the minimum of one
            // still gives a narrow edge chunk a candidate.
            const int countX = std::max(1, static_cast<int>(std::floor(s.localSize.x / _spacing)));
            s.countZ = std::max(1, static_cast<int>(std::floor(s.localSize.y / _spacing)));
            s.candidateCount = countX * s.countZ;
            // The seed comes from the chunk's world corner, so a chunk that was freed and is built
            // again gets the same grass.
            s.seed = GrassRandom::HashFloats(s.worldMinXZ.x, s.worldMinXZ.y) | 1u;
        }
}

// Safe to call repeatedly and on an empty grid. It blocks until every scheduled build has ended.
void GrassPatchStreaming::Release() {
    for (auto& slot : _slots) {
        if (slot.building) {
            // A failed build leaves the chunk empty; the game carries on without it.
            try {
                // The wait must come before the list and range are reset, because the jobs still
                // write to them.
                slot.handle.Complete();
            } catch (...) {
            }
            slot.patches.reset();
            slot.yRange.reset();
            slot.building = false;
        }
        if (slot.built) ReleaseSlot(slot);
    }
    _slots.clear();
    _buildingCount = _builtCount = _liveChunkCount = _livePatchCount = 0;
    _sampling.Release();
    _terrain.reset();
}

void GrassPatchStreaming::Update(std::optional<Engine::Vector2> centre, double gameTime) {
    if (_slots.empty()) return;
    // Collecting first lowers the building count, so UpdateStreaming can fill the freed places in
    // the same call.
    CollectFinishedChunks();
    if (gameTime >= _buildStartTime) UpdateStreaming(centre);
}

void GrassPatchStreaming::CollectFinishedChunks() {
    if (_buildingCount <= 0) return;
    // The budget is real time, at least 0.1 ms. It is checked after each chunk, so a call finishes
    // at least one if one is ready, however small the budget; the others wait for a later call.
    const double deadline = _realTime() + std::max(_settings._buildBudgetMs, 0.1f) / 1000.0;
    for (auto& slot : _slots) {
        if (!slot.building || !slot.handle.IsCompleted()) continue;
        FinishChunk(slot);
        if (_realTime() >= deadline) break;
    }
}

void GrassPatchStreaming::FinishChunk(ChunkSlot& slot) {
    bool ok = true;
    try {
        slot.handle.Complete();
    } catch (...) {
        ok = false;
    }
    slot.building = false;
    // A failed or empty chunk also counts as built. Otherwise it would be found idle and scheduled
    // again and again; now it is retried only after it has gone out of the release radius.
    slot.built = true;
    --_buildingCount;
    ++_builtCount;
    if (ok && slot.patches && slot.patches->Length() > 0) CreateChunk(slot);
    // The records have been copied into the instance buffer by now, so the job's larger list
    // needn't stay in memory.
    slot.patches.reset();
    slot.yRange.reset();
}

void GrassPatchStreaming::CreateChunk(ChunkSlot& slot) {
    auto chunk = std::make_unique<GrassChunk>();
    chunk->count = slot.patches->Length();
    constexpr int Floats = GrassPatchData::STRIDE / static_cast<int>(sizeof(float));
    std::vector<float> records(static_cast<std::size_t>(chunk->count) * Floats);
    // A raw copy works because a patch is exactly seven packed floats, 28 / 4, which the
    // static_assert on its size guards. A field added there changes the instance layout too.
    std::memcpy(records.data(), slot.patches->Data(), records.size() * sizeof(float));
    chunk->patchBuffer = std::make_shared<Engine::InstanceBuffer>();
    chunk->patchBuffer->SetRecords(std::move(records), Floats);
    // The quad's six indices from the start, every patch, from instance 0.
    chunk->argsBuffer = {6, static_cast<std::uint32_t>(chunk->count), 0, 0, 0};
    chunk->bounds = CalculateChunkBounds(slot);
    ++_liveChunkCount;
    _livePatchCount += chunk->count;
    slot.live = std::move(chunk);
}

// Needs a non-empty list: for an empty one the range is inverted and the box would be meaningless.
// FinishChunk checks the length before it gets here.
Engine::Bounds GrassPatchStreaming::CalculateChunkBounds(const ChunkSlot& slot) const {
    const auto& s = _settings;
    // Patches stand on points inside the chunk, but their quads and the wind reach beyond it.
    // Widths of 0.6 and 0.4 with a wind strength of 0.2 give a pad of 0.3 + 0.2 = 0.5 m.
    const float padXZ = std::max(s._patchWidth, s._layer2PatchWidth) * 0.5f + s._windStrength;
    const float padY = std::max(s._patchHeight, s._layer2PatchHeight) * (1 + s._sizeVariation * 0.5f) + s._windStrength;
    const Engine::Vector2 y = *slot.yRange;
    return Engine::Bounds::FromMinMax({slot.worldMinXZ.x - padXZ, y.x - padY, slot.worldMinXZ.y - padXZ},
                                      {slot.worldMaxXZ.x + padXZ, y.y + padY, slot.worldMaxXZ.y + padXZ});
}

// Call it only for a built slot, or the count goes wrong. A chunk that got no grass has no live
// part, so only the built count changes for it.
void GrassPatchStreaming::ReleaseSlot(ChunkSlot& slot) {
    slot.built = false;
    --_builtCount;
    if (slot.live) {
        --_liveChunkCount;
        _livePatchCount -= slot.live->count;
        slot.live.reset();
    }
}

float GrassPatchStreaming::SqrDistanceToRect(const Engine::Vector2& p, const Engine::Vector2& min, const Engine::Vector2& max) {
    // At most one of the two differences is positive, and inside the span zero wins. For a
    // rectangle from (0, 0) to (10, 10) and the point (13, 14) the result is 9 + 16 = 25; a point
    // inside gives 0.
    const float dx = std::max({min.x - p.x, p.x - max.x, 0.0f});
    const float dz = std::max({min.y - p.y, p.y - max.y, 0.0f});
    return dx * dx + dz * dz;
}

// Scans all slots on each call and returns null when no idle one lies within the radius, which
// ends the scheduling loop.
ChunkSlot* GrassPatchStreaming::FindNearestIdleSlot(const Engine::Vector2& centre, float sqrRadius) {
    ChunkSlot* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (auto& slot : _slots) {
        if (slot.built || slot.building) continue;
        const float d = SqrDistanceToRect(centre, slot.worldMinXZ, slot.worldMaxXZ);
        // Ties go to the later slot.
        if (d <= sqrRadius && d <= bestDistance) {
            best = &slot;
            bestDistance = d;
        }
    }
    return best;
}

void GrassPatchStreaming::UpdateStreaming(std::optional<Engine::Vector2> centre) {
    if (_slots.empty()) return;
    // Without a camera the grass grows around the terrain's minimum corner.
    const Engine::Vector2 p = centre ? *centre : Engine::Vector2(_terrainPosition.x, _terrainPosition.z);
    const float r = BuildRadius(), q = ReleaseRadius();
    // Slots being built are left alone even when they are out of range; they are freed once they
    // have been collected.
    for (auto& slot : _slots)
        if (slot.built && SqrDistanceToRect(p, slot.worldMinXZ, slot.worldMaxXZ) > q * q) ReleaseSlot(slot);
    const int limit = std::max(1, _settings._maxConcurrentBuilds);
    while (_buildingCount < limit) {
        ChunkSlot* slot = FindNearestIdleSlot(p, r * r);
        if (!slot) break;
        if (!_sampling._samplingDataReady) {
            _sampling.Prepare(*_terrain, _settings._suppressedLayerIndex);
            // Preparing the arrays can be costly on a large terrain, so it takes up this update
            // and scheduling begins with the next one.
            return;
        }
        ScheduleChunk(*slot);
    }
    // With no chunk built or under way, the centre is away from the terrain and the arrays are
    // dropped. The next slot in range prepares them again.
    if (_buildingCount == 0 && _builtCount == 0) _sampling.Release();
}

void GrassPatchStreaming::ScheduleChunk(ChunkSlot& slot) {
    // Each candidate adds at most one patch, so this capacity is enough for all of them and the
    // list never has to drop one.
    slot.patches = std::make_unique<GrassPatchList>(slot.candidateCount);
    // Allocated separately so that its address stays put while the bounds job holds a pointer to
    // it.
    slot.yRange = std::make_unique<Engine::Vector2>(0.0f);
    GrassPatchBuildJob job;
    job.Heights = _sampling._heights;
    job.Layer2Weights = _sampling._layer2Weights;
    job.HeightmapResolution = _sampling._heightmapResolution;
    job.AlphamapSize[0] = _sampling._alphamapSize[0];
    job.AlphamapSize[1] = _sampling._alphamapSize[1];
    job.HeightToSlopeScale = _sampling._heightToSlopeScale;
    job.TerrainPosition = _terrainPosition;
    job.TerrainSize = _terrainSize;
    job.ChunkLocalMin = slot.localMin;
    job.ChunkLocalSize = slot.localSize;
    job.CountZ = slot.countZ;
    job.Seed = slot.seed;
    job.Spacing = _spacing;
    job.MaxSlopeSq = _maxSlopeSq;
    job.Layer2FadeStart = _settings._layer2FadeStart;
    // The minimum avoids a division by zero in the job. If the fade's end isn't beyond its start,
    // the fade becomes almost a hard step at the start.
    job.Layer2FadeRange = std::max(_settings._layer2FadeEnd - _settings._layer2FadeStart, 0.001f);
    job.Layer1WidthHeight = {_settings._patchWidth, _settings._patchHeight};
    job.Layer2WidthHeight = {_settings._layer2PatchWidth, _settings._layer2PatchHeight};
    job.SizeVariation = _settings._sizeVariation;
    job.MinPatchHeight = _settings._minPatchHeight;
    job.Patches = slot.patches.get();
    // The lambda holds its own copy of the job, including the shared pointers, so the sampled
    // arrays outlive any release of _sampling while it runs.
    const Engine::JobHandle build = _jobs.ScheduleParallelFor(slot.candidateCount, 128, [job](int i) { job.Execute(i); });
    GrassPatchBoundsJob bounds{slot.patches.get(), slot.yRange.get()};
    // Depending on the build makes the scan see the complete list. The slot keeps only this last
    // handle, and waiting for it covers both jobs.
    slot.handle = _jobs.Schedule([bounds] { bounds.Execute(); }, build);
    slot.building = true;
    ++_buildingCount;
}

bool GrassPatchStreaming::IntersectsInteractionArea(const Engine::Bounds& bounds, const Engine::Vector3& position, float radius) {
    const Engine::Vector3 c = bounds.Center(), e = bounds.Extents();
    // The area is a square on the ground with the radius as half its side; height is ignored and
    // touching counts. A chunk centred at 10 with extent 5 meets an area at 17 with radius 2,
    // since 7 <= 7.
    return std::abs(c.z - position.z) <= e.z + radius && std::abs(c.x - position.x) <= e.x + radius;
}

bool GrassPatchStreaming::IsChunkVisible(const Engine::Bounds& bounds, const GrassFrameView& view, float sqrMaxDrawDistance) {
    // Without a camera there is nothing to cull against, so every live chunk is drawn.
    if (!view.hasCamera) return true;
    // Clamping the camera position to the box gives the box's nearest point, or the camera itself
    // when inside. Unlike the streaming radii, this distance includes height, so a camera high
    // above may draw nothing although the chunks exist.
    const Engine::Vector3 nearest = glm::clamp(view.cameraPosition, bounds.min, bounds.max);
    const Engine::Vector3 d = nearest - view.cameraPosition;
    if (glm::dot(d, d) > sqrMaxDrawDistance) return false;
    return view.frustum.Intersects(bounds);
}

// Appends to the list without clearing it, in slot order. The pointers refer to chunks the slots
// own and become invalid when those are freed.
void GrassPatchStreaming::SelectDraws(const GrassFrameView& view, std::vector<GrassDraw>& out) const {
    if (_liveChunkCount <= 0) return;
    for (const auto& slot : _slots) {
        if (!slot.live) continue;
        const GrassChunk& chunk = *slot.live;
        if (!IsChunkVisible(chunk.bounds, view, _sqrMaxDrawDistance)) continue;
        const bool interactive = view.hasInteractionRt &&
                                 IntersectsInteractionArea(chunk.bounds, Engine::Vector3(view.interactionPosition),
                                                           view.interactionRadius);
        out.push_back({&chunk, interactive});
    }
}

} // namespace Frostmere

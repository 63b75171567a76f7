/*
 * Turns the saved queue text into scene names and back, and fits levels added by an update into a
 * queue that already exists. No state is kept here: the caller passes the queue, the configured
 * levels and the two versions. Both merge functions leave an empty queue empty, so a default queue
 * has to come from BuildDefaultQueue.
 */
#include "game/levels/LevelsQueueUtility.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <set>

namespace Frostmere::Runtime::Features::Levels {

bool LevelsQueueUtility::HasLevel(std::string_view sceneName, const LevelsList& levels) {
    return std::any_of(levels.begin(), levels.end(), [&](const LevelInfo& l) { return l.SceneName == sceneName; });
}

// Keeps the saved order and drops names the config no longer has: "A,X,B" without a configured X
// gives A, B. Repeated names are kept.
LevelsQueue LevelsQueueUtility::ParseSavedQueue(std::string_view text, const LevelsList& levels) {
    LevelsQueue queue;
    if (text.empty()) return queue;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece = text.substr(start, comma == text.npos ? text.npos : comma - start);
        if (HasLevel(piece, levels)) queue.emplace_back(piece);
        else Engine::Log::Warning("[LevelsQueueUtility] Level {} not found in current config.", piece);
        // Leaves only after the last piece was handled, so a text without a comma still gives one
        // name.
        if (comma == text.npos) break;
        start = comma + 1;
    }
    return queue;
}

LevelsQueue LevelsQueueUtility::BuildDefaultQueue(const LevelsList& levels) {
    LevelsQueue queue;
    for (const auto& level : levels) queue.push_back(level.SceneName);
    return queue;
}

// With saved version 1.2, a level added in 1.3 is appended in config order, unless it is queued
// already.
void LevelsQueueUtility::PushBack(LevelsQueue& queue, const Version& saved, const Version& running, const LevelsList& levels) {
    if (!(running > saved) || queue.empty()) return;
    std::set<std::string, std::less<>> present(queue.begin(), queue.end());
    for (const auto& level : levels) {
        if (!(level.AddedInVersion > saved) || present.count(level.SceneName)) continue;
        queue.push_back(level.SceneName);
        present.insert(level.SceneName);
    }
}

// A, B, C with a new D becomes A, D, B, C. The head stays first because it is the level the player
// is on.
void LevelsQueueUtility::InjectNewLevels(LevelsQueue& queue, const Version& saved, const Version& running,
                                         const LevelsList& levels) {
    if (!(running > saved) || queue.empty()) return;
    // Copied first, since the queue is cleared and rebuilt in place.
    const std::vector<std::string> previous(queue.begin(), queue.end());
    queue.clear();
    std::set<std::string, std::less<>> seen;
    queue.push_back(previous[0]);
    seen.insert(previous[0]);
    for (const auto& level : levels) {
        if (!(level.AddedInVersion > saved) || seen.count(level.SceneName)) continue;
        queue.push_back(level.SceneName);
        seen.insert(level.SceneName);
    }
    for (std::size_t i = 1; i < previous.size(); ++i) {
        // A new level that was already queued further back has moved up by now, so its old place
        // is skipped.
        if (seen.insert(previous[i]).second) queue.push_back(previous[i]);
        else Engine::Log::Warning("[LevelsQueueUtility] Prevented duplicate level '{}' in queue.", previous[i]);
    }
}

// Scene names must hold no comma, because ParseSavedQueue splits on it.
std::string LevelsQueueUtility::Serialize(const LevelsQueue& queue) {
    std::string text;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (i) text += ',';
        text += queue[i];
    }
    return text;
}

} // namespace Frostmere::Runtime::Features::Levels

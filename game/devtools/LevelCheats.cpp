/*
 * Draws the level page: the queue position, the step buttons and one row for each loadable scene.
 * The row list is built once, on first use, from the configured levels followed by numbered scenes
 * found only among the scene keys. Building it also starts a background task that asks for the
 * extra scenes' download sizes one by one. Each frame then picks a row's form from the download
 * service's current state, so a row can change from load button to download button to progress
 * without the list being rebuilt. End cancels the size task.
 */
#include "game/devtools/LevelCheats.h"

#include "engine/core/Log.h"
#include "game/devtools/CheatManager.h"
#include "game/levels/ILevelDownloadService.h"
#include "game/levels/ILevelsManager.h"
#include "game/levels/LevelsConfig.h"
#include "game/run/GameManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>

namespace Frostmere::Runtime::Cheats {

using Features::Levels::LevelsConfig;
namespace Dl = Features::Levels::Downloading;

namespace {
constexpr CheatManager::Colour ExtraLevelTint{1, 0.65f, 0.25f, 1};
constexpr CheatManager::Colour White{1, 1, 1, 1};

// The names are taken by value because the coroutine can outlive the caller's list; the service is
// held by reference and must outlive the task. The sizes aren't used here: DrawLevelRow asks the
// service for its cached ones.
Engine::Task<> ResolveSizes(Dl::ILevelDownloadService& service, std::vector<std::string> names, Engine::CancellationToken token) {
    for (const std::string& name : names) {
        if (token.IsCancellationRequested()) co_return;
        try {
            co_await service.GetDownloadSizeAsync(name);
        } catch (const std::exception& e) {
            // The rest stay plain load buttons.
            Engine::Log::Warning("[LevelCheats] Could not get the download size of {}: {}", name, e.what());
            co_return;
        }
    }
}
} // namespace

LevelCheats::LevelCheats(GameManager& gameManager, Features::Levels::ILevelsManager& levelsManager,
                         Dl::ILevelDownloadService& downloadService, SceneKeys sceneKeys)
    : _gameManager(gameManager), _levelsManager(levelsManager), _downloadService(downloadService),
      _sceneKeys(std::move(sceneKeys)) {}

// Needs at least one digit and nothing but digits after the prefix: "level_12" passes, "level_"
// and "level_12b" don't.
bool LevelCheats::IsNumberedLevelName(std::string_view name) {
    const std::string_view prefix = EXTRA_LEVEL_PREFIX;
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Skips six characters, the length of "level_", without checking what they are, then reads the
// leading digits: "level_12b" gives 12. Names without a number there, or with one too large for
// int, give INT_MAX and so sort last.
int LevelCheats::ExtractNumber(std::string_view name) {
    if (name.size() <= 6) return INT_MAX;
    const std::string_view rest = name.substr(6);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    int value = 0;
    if (digits == 0) return INT_MAX;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, value);
    return error == std::errc() ? value : INT_MAX;
}

// Comparing numbers first puts "level_2" before "level_10". Equal numbers fall back to the text,
// so "level_02" and "level_2" still have a fixed order.
bool LevelCheats::CompareLevelNames(std::string_view a, std::string_view b) {
    const int na = ExtractNumber(a), nb = ExtractNumber(b);
    if (na != nb) return na < nb;
    return a < b;
}

const std::vector<LevelCheats::Row>& LevelCheats::Rows() {
    // The optional tells a list not yet built from one that is empty, so an empty result isn't
    // built again.
    if (!_levels) BuildLevelList();
    return *_levels;
}

void LevelCheats::BuildLevelList() {
    _levels.emplace();
    std::set<std::string, std::less<>> listed;
    for (const auto& level : LevelsConfig::Levels()) {
        _levels->push_back({level.SceneName, level.SceneName, false});
        listed.insert(level.SceneName);
    }
    std::vector<std::string> extra;
    std::set<std::string, std::less<>> counted;
    // A key is kept if it is numbered, not configured and not met before. The insert copies the
    // key into the set before the move empties it, so that order must stay.
    if (_sceneKeys)
        for (std::string& key : _sceneKeys())
            if (IsNumberedLevelName(key) && !listed.count(key) && counted.insert(key).second) extra.push_back(std::move(key));
    std::sort(extra.begin(), extra.end(), [](const std::string& a, const std::string& b) { return CompareLevelNames(a, b); });
    for (const std::string& name : extra) _levels->push_back({name + " (not in CSV)", name, true});
    // The task gets its own copy of the names, since the local list ends with this method.
    if (!extra.empty())
        _sizes.Start([this, extra](Engine::CancellationToken token) { return ResolveSizes(_downloadService, extra, token); });
}

std::string LevelCheats::HeaderText() const {
    const int overall = _levelsManager.OverallLevelIndex();
    const int count = _levelsManager.LevelsCount();
    // Whole passes through the list: overall 25 with 10 levels gives loop 2. The test avoids
    // dividing by zero when there are no levels.
    const int loop = count > 0 ? overall / count : 0;
    return fmt::format("Overall: {}   Index: {}   Loop: {}", overall, _levelsManager.LevelIndex(), loop);
}

void LevelCheats::DrawCategory() {
    const bool wasEnabled = CheatManager::Enabled();
    CheatManager::Label(HeaderText());
    CheatManager::Space(12);
    // Stepping needs a loaded level, but the list below doesn't, so the earlier state is restored
    // after the pair.
    CheatManager::SetEnabled(wasEnabled && _levelsManager.IsLevelLoaded());
    const auto [prev, next] = CheatManager::ButtonPair("< Prev Level", "Next Level >", 60);
    if (prev) _gameManager.PrevLevel();
    if (next) _gameManager.NextLevel();
    CheatManager::SetEnabled(wasEnabled);
    CheatManager::Separator();
    CheatManager::SectionHeader("Select Level:");
    CheatManager::Space(6);
    for (const Row& row : Rows()) {
        DrawLevelRow(row);
        CheatManager::Space(4);
    }
    CheatManager::SetEnabled(wasEnabled);
}

// The order of the tests matters: a running download wins over a known size, and a size above zero
// wins over loading. An unknown size or a size of zero leads to the plain load button.
void LevelCheats::DrawLevelRow(const Row& row) {
    const Dl::LevelDownloadState state = _downloadService.State();
    if (state.IsDownloading && state.SceneName == row.sceneName) {
        DrawPendingRow(row,
                       fmt::format("{:.0f}%  {:.1f}/{:.1f} MB", state.Progress() * 100.0f,
                                   static_cast<float>(state.DownloadedBytes) / BYTES_IN_MB,
                                   static_cast<float>(state.TotalBytes) / BYTES_IN_MB),
                       false);
        return;
    }
    std::int64_t size = 0;
    if (_downloadService.TryGetCachedDownloadSize(row.sceneName, size) && size > 0) {
        DrawPendingRow(row, fmt::format("Download {:.1f} MB", static_cast<float>(size) / BYTES_IN_MB), true);
        return;
    }
    if (CheatManager::Button(row.displayName, 56, row.extra ? ExtraLevelTint : White)) _levelsManager.LoadLevel(row.sceneName);
}

// Only the second button's click is acted on, so a scene still to be downloaded can't be loaded
// from here. Progress rows pass canStart as false so that a running download isn't requested
// again.
void LevelCheats::DrawPendingRow(const Row& row, const std::string& label, bool canStart) {
    const bool wasEnabled = CheatManager::Enabled();
    const auto clicked = CheatManager::ButtonPair(row.displayName, label, 56, false, canStart && wasEnabled,
                                                  row.extra ? ExtraLevelTint : White);
    if (clicked.second) _downloadService.RequestDownload(row.sceneName);
}

} // namespace Frostmere::Runtime::Cheats

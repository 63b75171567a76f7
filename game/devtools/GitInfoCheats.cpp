/*
 * Draws a developer page with the build's version and commit, the recent commits and the local
 * changes, and can write the same history to the log as text. DrawCategory loads the history and
 * build SHA on its first call and keeps them in the object, so later frames read no files and
 * later changes on disk don't show. A missing history is a normal state: the log button is
 * disabled and both sections draw a fallback line. FormatForLog works only on the history passed
 * to it and can be called without a page.
 */
#include "game/devtools/GitInfoCheats.h"

#include "engine/core/Log.h"
#include "game/devtools/CheatManager.h"

namespace Frostmere::Runtime::Cheats {
namespace {
// True for empty text as well, because the search then finds nothing either.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }
} // namespace

// The commits heading is always written, with "(none)" for a missing or empty list. The local
// changes section appears only when the history carries that part, so "(clean)" means known to
// have no changes.
std::string GitInfoCheats::FormatForLog(const CommitHistory& history) {
    std::string text = "HEAD  " + history.headSha + "   " + history.headDate;
    text += "\nCommits \xE2\x80\x94 last 3 days:";
    if (!history.commits || history.commits->empty()) text += "\n  (none)";
    else
        for (const auto& c : *history.commits) text += "\n  " + c.shortSha + "  " + c.date + "  " + c.message;
    if (history.localChanges) {
        text += "\nLocal changes:";
        const LocalChanges& changes = *history.localChanges;
        if (changes.hasChanges) {
            text += "\n" + changes.statusSummary;
            if (!Blank(changes.diffStat)) text += "\nDiff stat:\n" + changes.diffStat;
        } else {
            text += "\n  (clean)";
        }
    }
    // The summary and diff stat are appended as they come, so trailing line breaks are cut once
    // here instead of at each append.
    const auto end = text.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

void GitInfoCheats::DrawCategory() {
    if (!_isLoaded) {
        _cachedHistory = MetaInfo::History();
        _buildSha = MetaInfo::BuildSha(_content);
        _isLoaded = true;
    }
    CheatManager::CardBegin();
    CheatManager::Label("Version: " + MetaInfo::Version());
    // The configured commit stands in only when BuildSha returns no value; an empty string from a
    // blank file counts as a value and is shown as it is.
    CheatManager::Label("Build: " + _buildSha.value_or(MetaInfo::ConfiguredCommit()));
    CheatManager::CardEnd();
    CheatManager::Space(8);

    const bool wasEnabled = CheatManager::Enabled();
    CheatManager::SetEnabled(wasEnabled && _cachedHistory.has_value());
    // The second test keeps the dereference below valid whatever the button returns while
    // disabled.
    if (CheatManager::Button("Print Git Info", 60) && _cachedHistory)
        Engine::Log::Info("[CommitHistory]\n{}", FormatForLog(*_cachedHistory));
    CheatManager::SetEnabled(true);

    CheatManager::Separator();
    CheatManager::SectionHeader("Recent Commits (last 3 days)");
    CheatManager::Space(6);
    if (!_cachedHistory) {
        CheatManager::Label("commit_history.json not found (not generated for PRODUCTION builds)");
    } else if (!_cachedHistory->commits || _cachedHistory->commits->empty()) {
        CheatManager::Label("(no commits in the last 3 days)");
    } else {
        for (const auto& c : *_cachedHistory->commits) {
            CheatManager::CardBegin();
            CheatManager::Label(c.shortSha + "  " + c.date + "  " + c.message);
            CheatManager::CardEnd();
            CheatManager::Space(4);
        }
    }
    CheatManager::Separator();
    CheatManager::SectionHeader("Local Changes");
    CheatManager::Space(6);
    // The history must be tested before its local changes are reached. Here a history without that
    // part also reads "(clean)", whereas FormatForLog leaves the section out.
    if (!_cachedHistory) {
        CheatManager::Label("No data available");
    } else if (!_cachedHistory->localChanges || !_cachedHistory->localChanges->hasChanges) {
        CheatManager::Label("(clean)");
    } else {
        CheatManager::CardBegin();
        CheatManager::Label(_cachedHistory->localChanges->statusSummary);
        CheatManager::CardEnd();
        if (!Blank(_cachedHistory->localChanges->diffStat)) {
            CheatManager::Space(4);
            CheatManager::CardBegin();
            CheatManager::Label(_cachedHistory->localChanges->diffStat);
            CheatManager::CardEnd();
        }
    }
}

} // namespace Frostmere::Runtime::Cheats

/*
 * Routes events to the SDK, to the log or nowhere, depending on the options, and keeps the user id
 * in step with the installation id. The id flows from the SDK listener through SetUserId into
 * memory, local storage and the change callbacks. User properties go to the SDK whatever the
 * options say.
 */
#include "game/analytics/SdkAnalyticsProvider.h"

#include "engine/core/Log.h"
#include "engine/services/IAnalyticsSink.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Analytics {

SdkAnalyticsProvider::SdkAnalyticsProvider(Engine::IAnalyticsSink& sdk, Options options)
    : _sdk(sdk), _options(options), _progression(std::make_unique<SdkAnalyticsProgressionProvider>(sdk)) {
    // Registered in the body, when all members are built, because the callback uses the cached id
    // and the change list.
    _installationListener = _sdk.AddInstallationIdListener([this](const std::string& id) { SetUserId(id); });
}

SdkAnalyticsProvider::~SdkAnalyticsProvider() {
    // Several providers share the SDK; one that goes must not be called back.
    _sdk.RemoveInstallationIdListener(_installationListener);
}

std::string SdkAnalyticsProvider::UserId() {
    if (_userId) return *_userId;
    std::string stored;
    if (LocalStorage::HasStore() && LocalStorage::HasKey(USER_ID_KEY)) stored = LocalStorage::GetString(USER_ID_KEY);
    // The first answer is cached even when it is empty, so storage is read at most once.
    _userId = stored;
    return stored;
}

void SdkAnalyticsProvider::SetUserId(const std::string& value) {
    // Compares with the stored id as well, so an SDK that reports the same id again after a
    // restart raises no change.
    if (UserId() == value) return;
    _userId = value;
    if (LocalStorage::HasStore()) LocalStorage::SetString(USER_ID_KEY, value);
    // Comes last so that a subscriber asking for UserId already gets the new value.
    _userIdChanged();
}

void SdkAnalyticsProvider::LogEvent(std::string_view eventName, const AnalyticsParams& eventParams, bool /*timed*/) {
    // Batch mode wins over the other option: the event is not even written to the log.
    if (_options.batchMode) return;
    if (_options.analyticsEnabled) {
        _sdk.LogEvent(eventName, eventParams);
        return;
    }
    LogDebug(eventName, eventParams);
}

std::string SdkAnalyticsProvider::DebugLine(std::string_view eventName, const std::optional<AnalyticsParams>& eventParams) {
    std::string line = "[Analytics]: ";
    line += eventName;
    // No parameters at all gives the name alone, while an empty set still adds the line break.
    if (!eventParams) return line;
    line += "\n";
    for (const auto& [key, value] : *eventParams) line += fmt::format("{0}: {1}\n", key, AnalyticsParams::ToText(value));
    return line;
}

void SdkAnalyticsProvider::LogDebug(std::string_view eventName, std::optional<AnalyticsParams> eventParams) {
    Engine::Log::Info("{}", DebugLine(eventName, eventParams));
}

void SdkAnalyticsProvider::SetSoftCurrency(std::string_view currency) { _sdk.SetUserProperty("soft_currency", currency); }
void SdkAnalyticsProvider::SetHardCurrency(std::string_view currency) { _sdk.SetUserProperty("hard_currency", currency); }
void SdkAnalyticsProvider::SetCustomSegment(std::string_view segment) { _sdk.SetUserProperty("custom_segment", segment); }

} // namespace Frostmere::Analytics

#pragma once
// Shows a notification on the desktop right now, through the desktop's notification service on
// the session bus. The programs are run with fixed arguments and never through a shell; when no
// bus or program is reachable, Show says so and the caller logs the notification instead.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class INotificationPresenter {
public:
    virtual ~INotificationPresenter() = default;
    // False when the notification could not be handed to the desktop.
    virtual bool Show(std::string_view title, std::string_view body) = 0;
    // Called every frame, for housekeeping.
    virtual void Update() {}
};

class DesktopNotifier final : public INotificationPresenter {
public:
    using Environment = std::function<const char*(const char*)>;

    DesktopNotifier();
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void SetEnvironment(Environment environment) { _environment = std::move(environment); }

    bool Show(std::string_view title, std::string_view body) override;
    // Collects finished helper processes; a notification the desktop refused is logged.
    void Update() override { Reap(); }
    void Reap();

    // The program and its arguments for one notification, or none when no session bus or
    // program can be found. notify-send is preferred; gdbus takes GVariant text arguments.
    std::optional<std::vector<std::string>> CommandFor(std::string_view title, std::string_view body) const;
    // A GVariant string literal: single quotes, with backslash escapes inside.
    static std::string GVariantString(std::string_view text);

private:
    std::optional<std::filesystem::path> FindProgram(std::string_view name) const;
    bool HasSessionBus() const;

    struct Child {
        int pid;
        std::string title;
        std::string body;
    };
    Environment _environment;
    std::vector<Child> _children;
};

} // namespace Engine

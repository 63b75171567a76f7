// notifications.json (and its previous copy) may be anything: the schedule loads what reads and
// drops the rest, never crashing.
#include "engine/services/DesktopNotificationService.h"
#include "engine/services/DesktopNotifier.h"

#include "FuzzScratch.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The input is written as the notification file in a folder of this process, and a service is
// built over it with a presenter that shows nothing and a clock fixed at zero. Each pending
// notification that has a repeat interval must have one above zero.
struct SilentPresenter final : Engine::INotificationPresenter {
    bool Show(std::string_view, std::string_view) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process id keeps parallel fuzzing processes from overwriting each other's file.
    static const auto folder = ScratchFolder() / ("brindle-fuzz-notifications-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / Engine::DesktopNotificationService::FileName;
    // A backup left by an earlier input could otherwise influence this run, and a crash would not
    // reproduce from its input alone.
    std::filesystem::remove(file.string() + ".bak");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the service is built.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Engine::DesktopNotificationService service(folder, std::make_shared<SilentPresenter>(), [] { return std::int64_t{0}; });
    for (const auto& n : service.Pending())
        if (n.repeatIntervalSeconds && *n.repeatIntervalSeconds <= 0) __builtin_trap();
    return 0;
}

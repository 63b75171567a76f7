#pragma once
// The completion of one upgrade cycle, shared by the presenters that show it: each takes a lease
// while it animates, and the completion fires when the last lease is let go.
#include "game/shell/events/IEvent.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/UpgradeType.h"

#include <memory>
#include <string>

namespace Frostmere::Upgrades {

class CycleCompleteHandle : public std::enable_shared_from_this<CycleCompleteHandle> {
public:
    class Lease {
    public:
        explicit Lease(std::shared_ptr<CycleCompleteHandle> handle) : _handle(std::move(handle)) {}
        ~Lease() { Dispose(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // A second dispose does nothing.
        void Dispose();

    private:
        std::shared_ptr<CycleCompleteHandle> _handle;
    };

    static std::shared_ptr<CycleCompleteHandle> Create() { return std::make_shared<CycleCompleteHandle>(); }

    std::unique_ptr<Lease> Acquire();
    bool IsAcquired() const { return _count > 0; }
    int Count() const { return _count; }

    CallbackList<> OnComplete;

private:
    void Release();
    int _count = 0;
};

// One visual level of an upgrade's look.
struct UpgradeInfo {
    UpgradeType type = UpgradeType::Slingshot;
    int visualLevel = 0;
    std::string displayName;
};

// A look whose visual level rose asks the game manager for the showcase.
struct UpgradeLevelUpEvent : IEvent {
    UpgradeInfo upgradeInfo;
    std::shared_ptr<CycleCompleteHandle> handle; // none for the rocket booster

    UpgradeLevelUpEvent() = default;
    UpgradeLevelUpEvent(UpgradeInfo info, std::shared_ptr<CycleCompleteHandle> h)
        : upgradeInfo(std::move(info)), handle(std::move(h)) {}
};

} // namespace Frostmere::Upgrades

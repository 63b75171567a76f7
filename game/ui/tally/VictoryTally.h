/*
 * Carries a tally as plain values from its starting amounts to its totals. VictoryTallyCalculator
 * reads a VictoryTallyInput and returns a VictoryTallyResult, whose steps each name their bonus by
 * id; VictoryBonusCatalog maps such an id to colours, keys and reveal style. The offer and the
 * timings stand beside this path and do not enter the arithmetic. ReducedMotion is the one piece
 * of state shared by the whole program.
 */
#pragma once
// The victory tally's data: what a tally starts from, the bonus steps the calculator makes of it,
// the totals, what is offered, the bonus catalogue and the timings of the screen.
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Frostmere::Runtime::UI::GameOver {

// Multipliers here are whole factors: 3 means three times the base, so the bonus adds twice the
// base. The default of 0, like any factor up to 1, yields no bonus step.
class VictoryTallyInput {
public:
    VictoryTallyInput() = default;
    VictoryTallyInput(std::int32_t baseCoins, std::int32_t baseGems, float tripleMultiplier, float energyMultiplier,
                      std::int32_t airTimeCoins);
    // Leaves this object unchanged, so the same base amounts can be tallied with and without a
    // triple.
    VictoryTallyInput WithTriple(float tripleMultiplier) const;

    std::int32_t BaseCoins = 0;
    std::int32_t BaseGems = 0;
    float TripleMultiplier = 0;
    float EnergyMultiplier = 0;
    std::int32_t AirTimeCoins = 0;
};

// What one bonus adds on top of the base, not a running total.
struct VictoryBonusStep {
    std::string BonusId;
    std::int32_t CoinDelta = 0;
    std::int32_t GemDelta = 0;
    float Multiplier = 0;
    // Calculate gives a multiplier step a factor above 1 and a flat step 0, so this test tells the
    // two apart.
    bool IsFlat() const { return Multiplier <= 0; }
    // Compares every field, the float exactly, so a factor that differs only by rounding makes two
    // steps unequal.
    bool operator==(const VictoryBonusStep&) const = default;
};

namespace VictoryBonusIds {
// These ids join a step to its catalogue entry. An id added to the calculator needs an entry too,
// or TryGet returns false for it.
inline constexpr const char* Triple = "triple";
// The same arithmetic as the plain triple; the separate id lets it have its own name and tint.
inline constexpr const char* TripleAuto = "triple_auto";
inline constexpr const char* Energy = "energy";
inline constexpr const char* Air = "air";
} // namespace VictoryBonusIds

// The totals are computed in the constructor and there are no setters, so they stay in line with
// the steps. Once a total is clamped, adding the deltas to the base by hand gives a larger number
// than the total.
class VictoryTallyResult {
public:
    VictoryTallyResult() = default;
    VictoryTallyResult(std::int32_t baseCoins, std::int32_t baseGems, std::vector<VictoryBonusStep> steps);

    std::int32_t BaseCoins() const { return _baseCoins; }
    std::int32_t BaseGems() const { return _baseGems; }
    std::int32_t TotalCoins() const { return _totalCoins; }
    std::int32_t TotalGems() const { return _totalGems; }
    // The reference lives only as long as this result, so do not keep it from a temporary.
    const std::vector<VictoryBonusStep>& Steps() const { return _steps; }

private:
    std::int32_t _baseCoins = 0, _baseGems = 0, _totalCoins = 0, _totalGems = 0;
    std::vector<VictoryBonusStep> _steps;
};

class VictoryTallyOffer {
public:
    VictoryTallyOffer() = default;
    // A bonus multiplier below 2 is stored as 1: -1, 0 and 1 all become 1, while 2 stays 2. The
    // flags and the time left are stored as given, without being checked against each other.
    VictoryTallyOffer(bool tripleOffered, bool autoTriple, std::chrono::seconds autoTripleTimeLeft,
                      std::int32_t tripleBonusMultiplier)
        : TripleOffered(tripleOffered), AutoTriple(autoTriple), AutoTripleTimeLeft(autoTripleTimeLeft),
          TripleBonusMultiplier(tripleBonusMultiplier < 2 ? 1 : tripleBonusMultiplier) {}

    bool TripleOffered = false;
    bool AutoTriple = false;
    std::chrono::seconds AutoTripleTimeLeft{0};
    std::int32_t TripleBonusMultiplier = 1;
};

enum class VictoryTallyOutcome : std::int32_t { Completed = 0, Cancelled = 1 };
enum class VictoryRevealStyle : std::int32_t { Pop = 0, Slam = 1, Zap = 2 };

// Tally-wide switch: with it the presenter, view, cards and effects show their end states at once.
class VictoryMotion {
public:
    // Starts false and keeps its value from one tally to the next until something writes it again.
    // It is a plain bool without synchronisation.
    static bool ReducedMotion;
};

// The presentation of one bonus, holding no amounts. An entry needs a non-empty id to be found
// through the catalogue.
struct VictoryBonusConfig {
    std::string _id;
    std::string _displayName;
    std::string _badgeIcon;        // sprite key
    std::string _backgroundPrefab; // template key
    Engine::Color _labelColor{1, 1, 1, 1};
    VictoryRevealStyle _revealStyle = VictoryRevealStyle::Pop;
    std::string _idleEffect;
    Engine::Color _stampColor{1, 1, 1, 1};
    Engine::Color _flashColor{1, 1, 1, 1};
    float _fxIntensity = 1;

    const std::string& Id() const { return _id; }
    const std::string& DisplayName() const { return _displayName; }
    const std::string& BadgeIcon() const { return _badgeIcon; }
    const std::string& BackgroundPrefab() const { return _backgroundPrefab; }
    Engine::Color LabelColor() const { return _labelColor; }
    VictoryRevealStyle RevealStyle() const { return _revealStyle; }
    const std::string& IdleEffect() const { return _idleEffect; }
    Engine::Color StampColor() const { return _stampColor; }
    Engine::Color FlashColor() const { return _flashColor; }
    float FxIntensity() const { return _fxIntensity; }
};

// TryGet hands out pointers into this object's own list, so they must not be used after SetBonuses
// or after the catalogue is gone.
class VictoryBonusCatalog {
public:
    VictoryBonusCatalog() = default;
    explicit VictoryBonusCatalog(std::vector<VictoryBonusConfig> bonuses) : _bonuses(std::move(bonuses)) {}
    // The index is built on the first lookup; a later entry with the same id wins.
    bool TryGet(const std::string& id, const VictoryBonusConfig*& config) const;
    // Editing drops the index so that it is rebuilt.
    void SetBonuses(std::vector<VictoryBonusConfig> bonuses);
    // The game's own four bonuses.
    static VictoryBonusCatalog Default();

private:
    std::vector<VictoryBonusConfig> _bonuses;
    // Stores positions rather than pointers, so a copied catalogue's index refers to the copy's
    // own entries.
    mutable std::map<std::string, std::size_t> _byId;
    mutable bool _indexed = false;
};

// Plain defaults that nothing here validates or ties together. For example, TripleSlamImpactAt is
// 0.28, half of the 0.56 in TripleSlamDuration, and changing one leaves the other as it was.
struct VictoryTallyTimings {
    float EarnedRevealStart = 0.05f, EarnedRevealDuration = 0.4f, RewardBoxRevealStart = 0.25f;
    float RewardBoxRevealStagger = 0.1f, RewardBoxRevealDuration = 0.32f, RewardCountUpDuration = 0.5f;
    float TripleRevealStart = 0.55f, BonusPanelRevealStart = 0.7f, CardRevealStart = 0.85f;
    float CardRevealStagger = 0.09f, CardRevealDuration = 0.42f, ZapRevealDuration = 0.5f;
    float ContinueRevealGap = 0.1f, TripleButtonCollapse = 0.26f, TripleSlamDuration = 0.56f;
    float TripleSlamImpactAt = 0.28f, TripleToTallyDelay = 0.65f, TripleButtonFade = 0.16f;
    float TitleFlipOut = 0.12f, TitleFlipIn = 0.26f, PauseAfterTitle = 0.45f;
    float CardLiftWait = 0.34f, TripleCardLiftWait = 0.52f, CoinChipFlight = 0.9f;
    float GemChipFlight = 0.85f, GemChipDelay = 0.12f, TotalPop = 0.3f;
    float CountUp = 0.56f, CardGap = 0.24f, FinalGlowWait = 0.25f;
    std::int32_t MaxDotCount = 30;
    float MaxDotSpread = 0.5f, HudFlightSpeed = 1.25f;
    float CoinDotStagger = 0.055f, GemDotStagger = 0.065f, GemDotStart = 0.12f;
    float HoldBeforeClose = 0.2f, CloseDuration = 0.18f, CloseSlide = 28;
    float CloseScale = 0.96f, ReducedMotionCountFactor = 0.3f, ReducedMotionTripleToTallyDelay = 0.3f;
};

class VictoryTallyCalculator {
public:
    // With no bonus active the steps are empty and the totals equal the base amounts. autoTriple
    // changes only the id of the triple step, not its deltas.
    static VictoryTallyResult Calculate(const VictoryTallyInput& input, bool autoTriple);
    // Appends at most one step, so the order of calls is the order of the steps.
    static void AddMultiplierStep(std::vector<VictoryBonusStep>& steps, const std::string& bonusId, float multiplier,
                                  const VictoryTallyInput& input);
    // (factor − 1) × base, ties away from zero, saturating at the 32-bit range.
    static std::int32_t BonusDelta(std::int32_t baseAmount, float multiplier);
};

// The text is the bare number, without a multiplication sign; infinity and NaN give "0".
class VictoryFormat {
public:
    // Two decimals at most, ties to even, no trailing zeros: 3 → "3", 1.5 → "1.5", 1.125 → "1.12".
    static std::string Multiplier(float value);
};

// The default energy factor of 4 would add 20757 coins and 168 gems to these base amounts.
struct VictoryTallyDebugRequest {
    std::int32_t BaseCoins = 6919;
    std::int32_t BaseGems = 56;
    bool TripleOffered = true;
    bool AutoTriple = false;
    std::int32_t TripleBonusMultiplier = 1;
    float EnergyMultiplier = 4.0f;
    std::int32_t AirTimeCoins = 245;
    bool ReducedMotion = false;
};

// The entry point of debugging tools: nothing in the game calls Play.
class VictoryTallyDebugHub {
public:
    VictoryTallyDebugRequest Values;
    CallbackList<const VictoryTallyDebugRequest&> PlayRequested;
    // Passes Values as it stands at the call, so fill it in first.
    void Play() { PlayRequested(Values); }
};

} // namespace Frostmere::Runtime::UI::GameOver

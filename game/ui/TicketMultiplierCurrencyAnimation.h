#pragma once
// The launch screen's stack of tickets: it grows by one ticket per step of the multiplier and
// shrinks again, playing one section of an authored clip per change. A change made while a
// section plays starts the next one from where the pieces are, so the stack never jumps. The
// label lands and punches in step with the ticket it announces.
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ListenerList.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace Frostmere::UI {

class TicketMultiplierCurrencyAnimation final : public Engine::Component {
public:
    // What one piece of the stack shows: anchored position, size delta, scale, angle (degrees).
    struct Pose {
        Engine::Vector2 Position{0, 0};
        Engine::Vector2 Size{0, 0};
        Engine::Vector3 Scale{1, 1, 1};
        float Angle = 0;
        static Pose Read(const Engine::RectTransform& rect);
    };

    Engine::Ref<Engine::GameObject> _animationRoot;
    Engine::AnimationClipPtr _increase, _decrease;
    std::vector<float> _increaseBoundaries{0, 0.56f, 1.12f, 1.82f};
    std::vector<float> _decreaseBoundaries{0, 0.34f, 0.68f, 1.02f};
    Engine::Ref<Engine::GameObject> _labelTarget;
    float _increaseImpactTime = 0.23f;
    float _decreaseImpactTime = 0.1f;
    float _punchLead = 0.08f;
    Engine::Vector2 _punchScale{0.12f, 0.65f};
    Engine::Vector2 _punchDuration{0.25f, 0.55f};
    Engine::Vector2 _punchFollowThrough{1, 0.35f};

    // The new multiplier's ticket landed; the label punch started.
    Engine::ListenerList<int> Landed;
    Engine::ListenerList<int> Punched;

    // The game's own clips for a stack of tickets: each step up drops the next ticket from
    // above onto the stack at its impact time, each step down lifts the top one away. Paths are
    // below the animation root; the label's track keeps it at its rest scale between punches.
    struct StackClips {
        Engine::AnimationClipPtr increase, decrease;
    };
    static StackClips MakeStackClips(const std::vector<std::string>& tickets, const std::vector<Pose>& rests,
                                     const std::string& label, const std::vector<float>& increaseBoundaries,
                                     const std::vector<float>& decreaseBoundaries, float impact);

    void SetMultiplier(int multiplier, bool animate);
    bool IsAnimating() const { return _playing != nullptr; }
    int Multiplier() const { return _multiplier; }
    bool IsPunching() const { return _punching; }
    float PunchStrength() const { return _punchStrength; }
    float PunchLength() const { return _punchLength; }
    // The section running now: its start in its clip and its length.
    float SectionStart() const { return _sectionStart; }
    float SectionDuration() const { return _sectionDuration; }

    // Advances by real time; the screen calls it after the frame's updates.
    void Advance(float dt);

    void LateUpdate() override;
    void OnDisable() override;
    const char* TypeName() const override { return "TicketMultiplierCurrencyAnimation"; }

private:
    void CollectPieces();
    void Sample(const Engine::AnimationClip& clip, float time);
    void ApplyCorrections(float weight);
    void StartPunch();
    void Land();
    void Settle();
    void SetLabelScale(const Engine::Vector3& scale);
    Engine::Vector3 LabelScale() const;
    int Highest() const { return static_cast<int>(_increaseBoundaries.size()); }

    std::vector<Engine::Ref<Engine::RectTransform>> _pieces;
    bool _piecesCollected = false;
    std::vector<Pose> _displayed, _corrections;
    const Engine::AnimationClip* _playing = nullptr;
    float _elapsed = 0, _sectionStart = 0, _sectionDuration = 0;
    int _multiplier = 0;
    bool _landed = false;
    bool _labelInitialized = false;
    float _impactTime = 0;
    Engine::Vector3 _labelRestScale{1, 1, 1};
    Engine::Vector3 _labelScaleOffset{0, 0, 0};
    bool _punchOnLand = false;
    bool _punching = false;
    float _punchElapsed = 0, _punchStrength = 0, _punchLength = 0, _punchFollowThroughScale = 1;
};

} // namespace Frostmere::UI

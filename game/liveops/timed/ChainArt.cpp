/*
 * Builds two sets of animation data in code and hands each out as a shared pointer to const: a 2D
 * skeleton for the lock and a state machine for the backdrop. The lock is built up from bones to
 * slots to the skin's shapes, then three animations whose timelines aim at bones or slots by
 * number. The backdrop is two clips moving one child found by name, joined by a trigger. No state
 * is kept between calls, so each call makes fresh data.
 */
#include "game/liveops/timed/ChainArt.h"

#include <glm/gtc/quaternion.hpp>

#include <string>

namespace Frostmere::Runtime::Features::ChainOffer::UI::ChainArt {

using namespace Engine::Skeletal2D;
using Engine::Color;

namespace {

// These values are indices into data->bones in BuildLock. They serve as parents, slot owners and
// timeline targets, so a bone added here must take the same place in that list.
enum Bone { Root, LeftRun, RightRun, Lock, Shackle, Body };
// Indices into data->slots, under the same rule. FadeAll counts up to KeyholeSlot, so it has to
// stay last or the slots after it would not fade.
enum Slot { LeftOuter, LeftInner, RightInner, RightOuter, ShackleSlot, BodySlot, KeyholeSlot };

const Color Steel{0.72f, 0.76f, 0.84f, 1};
const Color Gold{0.98f, 0.76f, 0.22f, 1};
const Color GoldShade{0.74f, 0.5f, 0.1f, 1};
const Color Keyhole{0.28f, 0.16f, 0.05f, 1};

// What a to d mean depends on the timeline: an angle for Rotate, x and y for Translate and Scale,
// red, green, blue and alpha for Color.
Key K(float t, float a, float b = 0, float c = 0, float d = 0) { return {t, a, b, c, d, {}}; }

// Every slot's tint to the given alpha, over the same keys.
void FadeAll(AnimationData& animation, std::initializer_list<std::pair<float, float>> keys) {
    for (int slot = 0; slot <= KeyholeSlot; ++slot) {
        Timeline line{TimelineKind::Color, slot, {}};
        for (auto [time, alpha] : keys) line.keys.push_back(K(time, 1, 1, 1, alpha));
        animation.timelines.push_back(std::move(line));
    }
}

} // namespace

std::shared_ptr<const SkeletonData> BuildLock() {
    auto data = std::make_shared<SkeletonData>();
    data->bones = {{"root", -1, 0, 0, 0, 1, 1},     {"left", Root, -6, 18, 0, 1, 1},   {"right", Root, 6, 18, 0, 1, 1},
                   {"lock", Root, 0, -14, 0, 1, 1}, {"shackle", Lock, 0, 18, 0, 1, 1}, {"body", Lock, 0, -6, 0, 1, 1}};
    const Color white{1, 1, 1, 1};
    data->slots = {{"leftOuter", LeftRun, "link", white},   {"leftInner", LeftRun, "link", white},
                   {"rightInner", RightRun, "link", white}, {"rightOuter", RightRun, "link", white},
                   {"shackle", Shackle, "shackle", white},  {"body", Body, "body", white},
                   {"keyhole", Body, "keyhole", white}};
    SkinData skin{"default", {}};
    // Each entry is found by its slot and the attachment name that slot was given above, so the
    // two names must agree. The right links mirror the left ones by negating x and the angle.
    skin.attachments[{LeftOuter, "link"}] = {"pill", -62, 10, 18, 40, 16, Steel};
    skin.attachments[{LeftInner, "link"}] = {"pill", -26, 2, 18, 40, 16, Steel};
    skin.attachments[{RightInner, "link"}] = {"pill", 26, 2, -18, 40, 16, Steel};
    skin.attachments[{RightOuter, "link"}] = {"pill", 62, 10, -18, 40, 16, Steel};
    skin.attachments[{ShackleSlot, "shackle"}] = {"circle", 0, 0, 0, 46, 46, GoldShade};
    skin.attachments[{BodySlot, "body"}] = {"panel", 0, 0, 0, 64, 52, Gold};
    skin.attachments[{KeyholeSlot, "keyhole"}] = {"circle", 0, 2, 0, 14, 14, Keyhole};
    data->skins.push_back(std::move(skin));

    AnimationData idle{IdleAnimation, 2.4f, {}};
    // Both idle timelines end on the values they start with, so repeating the animation shows no
    // jump.
    idle.timelines.push_back({TimelineKind::Rotate, Lock, {K(0, 0), K(0.6f, 5), K(1.8f, -5), K(2.4f, 0)}});
    idle.timelines.push_back({TimelineKind::Translate, Root, {K(0, 0, 0), K(1.2f, 0, 4), K(2.4f, 0, 0)}});
    data->animations.push_back(std::move(idle));

    AnimationData progress{ProgressAnimation, 1.0f, {}};
    // A shake, the shackle springs, the pieces fall away and stay gone: the next lock comes with
    // the next card, not before the claimed one has left.
    progress.timelines.push_back(
        {TimelineKind::Rotate,
         Lock,
         {K(0, 0), K(0.06f, 12), K(0.12f, -12), K(0.18f, 10), K(0.24f, -8), K(0.3f, 0), K(0.5f, 0), K(0.9f, 40)}});
    // The shackle opens from 0.3 to 0.4 s, while the lock's zero keys at 0.3 and 0.5 s hold it
    // straight. As a child of Lock it then falls with it; the chain runs hang from Root and need
    // their own timelines.
    progress.timelines.push_back({TimelineKind::Translate, Shackle, {K(0.3f, 0, 0), K(0.4f, 0, 26)}});
    progress.timelines.push_back({TimelineKind::Translate, Lock, {K(0.4f, 0, 0), K(0.9f, 0, -150)}});
    progress.timelines.push_back({TimelineKind::Rotate, LeftRun, {K(0.4f, 0), K(0.8f, 38)}});
    progress.timelines.push_back({TimelineKind::Rotate, RightRun, {K(0.4f, 0), K(0.8f, -38)}});
    progress.timelines.push_back({TimelineKind::Translate, LeftRun, {K(0.4f, 0, 0), K(0.8f, -20, -60)}});
    progress.timelines.push_back({TimelineKind::Translate, RightRun, {K(0.4f, 0, 0), K(0.8f, 20, -60)}});
    FadeAll(progress, {{0.45f, 1}, {0.9f, 0}, {1.0f, 0}});
    data->animations.push_back(std::move(progress));

    AnimationData arrive{ArriveAnimation, 0.3f, {}};
    // Grows past full size to 1.12, then settles at 1. Idle keys no tint, so the fade below is
    // what keys alpha back up after progress has taken it to 0.
    arrive.timelines.push_back({TimelineKind::Scale, Root, {K(0, 0.3f, 0.3f), K(0.2f, 1.12f, 1.12f), K(0.3f, 1, 1)}});
    FadeAll(arrive, {{0, 0}, {0.15f, 1}});
    data->animations.push_back(std::move(arrive));
    return data;
}

std::shared_ptr<const Engine::AnimatorController> BuildBackdrop() {
    auto turn = [](float degrees) { return glm::angleAxis(glm::radians(degrees), Engine::Vector3(0, 0, 1)); };
    auto idle = std::make_shared<Engine::AnimationClip>("Idle", 3.0f, Engine::WrapMode::Loop);
    auto& breathe = idle->AddTrack(RaysPath);
    breathe.scale = {{0, Engine::Vector3(1)}, {1.5f, Engine::Vector3(1.06f, 1.06f, 1)}, {3.0f, Engine::Vector3(1)}};
    breathe.rotation = {{0, turn(0)}, {1.5f, turn(4)}, {3.0f, turn(0)}};
    auto move = std::make_shared<Engine::AnimationClip>("Move", 0.7f, Engine::WrapMode::Once);
    auto& swing = move->AddTrack(RaysPath);
    swing.scale = {{0, Engine::Vector3(1)}, {0.25f, Engine::Vector3(1.3f, 1.3f, 1)}, {0.7f, Engine::Vector3(1)}};
    // Starts and ends at the pose that opens Idle, so entering from Idle needs only a short blend.
    swing.rotation = {{0, turn(0)}, {0.35f, turn(20)}, {0.7f, turn(0)}};

    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->parameters = {{"Move", Engine::AnimatorParameterType::Trigger, 0}};
    controller->states = {{"Idle", idle, 1}, {"Move", move, 1}};
    Engine::AnimatorTransition toMove;
    toMove.from = "Idle";
    toMove.to = "Move";
    // "Move" here is the trigger parameter; the state of the same name is a separate string that
    // must match its own entry.
    toMove.conditions = {{"Move", Engine::AnimatorConditionMode::If, 0}};
    toMove.duration = 0.1f;
    controller->transitions = {toMove};
    controller->defaultState = "Idle";
    return controller;
}

} // namespace Frostmere::Runtime::Features::ChainOffer::UI::ChainArt

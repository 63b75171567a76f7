/*
 * Builds the chest's skeleton data in code: bones and slots first, then a shared skin and six
 * coloured ones, then the idle and open animations. Everything is linked by index, so the Bone and
 * Slot enums must follow the order of the lists filled in Build. Each call creates a new,
 * independent set of data, handed out as read-only.
 */
#include "game/economy/rewards/ui/ChestArt.h"

#include <string>

namespace Frostmere::Runtime::Features::Rewards::ChestArt {

using namespace Engine::Skeletal2D;
using Engine::Color;

namespace {

// These values are used as indexes into data->bones, both as parents and as timeline targets;
// inserting a bone in one place only would shift all that follow.
enum Bone { Root, Body, Lid, Lock, Glow };
// Same rule for data->slots. Attachment and colour timelines target slots, while movement,
// rotation and scale target bones.
enum Slot { ShadowSlot, GlowSlot, BodySlot, InsideSlot, LidSlot, BandSlot, LockSlot };

struct Look {
    Color wood, band;
};

// Wood and metal of each look, plainest first.
const Look Looks[6] = {
    {{0.66f, 0.40f, 0.20f, 1}, {0.80f, 0.82f, 0.86f, 1}}, // oak and iron
    {{0.30f, 0.55f, 0.85f, 1}, {0.86f, 0.90f, 0.96f, 1}}, // frost blue and silver
    {{0.30f, 0.70f, 0.35f, 1}, {1.00f, 0.84f, 0.30f, 1}}, // pine green and brass
    {{0.62f, 0.32f, 0.80f, 1}, {1.00f, 0.84f, 0.30f, 1}}, // royal purple and gold
    {{0.95f, 0.72f, 0.18f, 1}, {1.00f, 0.95f, 0.70f, 1}}, // gold
    {{0.20f, 0.22f, 0.30f, 1}, {0.55f, 0.90f, 1.00f, 1}}, // midnight and crystal
};

// The meaning of a to d depends on the timeline: x and y for Translate and Scale, an angle in a
// for Rotate, red, green, blue and alpha for Color.
Key K(float t, float a, float b = 0, float c = 0, float d = 0) { return {t, a, b, c, d, {}}; }
Key Named(float t, std::string name) { return {t, 0, 0, 0, 0, std::move(name)}; }

} // namespace

std::shared_ptr<const SkeletonData> Build() {
    auto data = std::make_shared<SkeletonData>();
    // Each parent is listed before its children. Lid and lock hang from the body and follow its
    // squash, while the glow hangs from the root and does not.
    data->bones = {{"root", -1, 0, 0, 0, 1, 1},
                   {"body", Root, 0, -40, 0, 1, 1},
                   {"lid", Body, 0, 62, 0, 1, 1},
                   {"lock", Body, 0, 50, 0, 1, 1},
                   {"glow", Root, 0, 30, 0, 1, 1}};
    // The band sits on the body bone and so stays behind when the lid flies off; the lock has a
    // bone of its own to fall with.
    data->slots = {{"shadow", Root, "shadow", {1, 1, 1, 1}}, {"glow", Glow, "", {1, 1, 1, 1}},
                   {"body", Body, "body", {1, 1, 1, 1}},     {"inside", Body, "", {1, 1, 1, 1}},
                   {"lid", Lid, "lid", {1, 1, 1, 1}},        {"band", Body, "band", {1, 1, 1, 1}},
                   {"lock", Lock, "lock", {1, 1, 1, 1}}};

    // Holds the pieces that look the same on all chests: shadow, glow and dark inside. The chest
    // skins below don't repeat them.
    SkinData common{"default", {}};
    common.attachments[{ShadowSlot, "shadow"}] = {"circle", 0, -135, 0, 300, 46, {0.02f, 0.05f, 0.12f, 0.28f}};
    common.attachments[{GlowSlot, "glow"}] = {"glow", 0, 0, 0, 420, 420, {1, 0.94f, 0.62f, 1}};
    common.attachments[{InsideSlot, "inside"}] = {"panel", 0, 58, 0, 236, 40, {0.18f, 0.08f, 0.03f, 1}};
    data->skins.push_back(common);
    for (int i = 0; i < 6; ++i) {
        const Look& look = Looks[i];
        // Names count from 1 while Looks counts from 0, so Looks[0] becomes "chest1" and Looks[5]
        // "chest6". Body and lid share the wood colour, band and lock the metal.
        SkinData skin{"chest" + std::to_string(i + 1), {}};
        skin.attachments[{BodySlot, "body"}] = {"chest_body", 0, 0, 0, 290, 210, look.wood};
        skin.attachments[{LidSlot, "lid"}] = {"chest_lid", 0, 24, 0, 300, 160, look.wood};
        skin.attachments[{BandSlot, "band"}] = {"white", 0, 56, 0, 296, 16, look.band};
        skin.attachments[{LockSlot, "lock"}] = {"circle", 0, 0, 0, 54, 54, look.band};
        data->skins.push_back(std::move(skin));
    }

    // All three timelines end at 1.6, the clip's length, on the values they began with, so the
    // loop has no jump.
    AnimationData idle{IdleAnimation, 1.6f, {}};
    idle.timelines.push_back({TimelineKind::Translate, Root, {K(0, 0, 0), K(0.8f, 0, 7), K(1.6f, 0, 0)}});
    idle.timelines.push_back({TimelineKind::Rotate, Lid, {K(0, 0), K(0.4f, 1.5f), K(1.2f, -1.5f), K(1.6f, 0)}});
    idle.timelines.push_back({TimelineKind::Scale, Lock, {K(0, 1, 1), K(0.8f, 1.1f, 1.1f), K(1.6f, 1, 1)}});
    data->animations.push_back(std::move(idle));

    // The body squashes first, to 0.86 of its height at 0.15, and the lid and lock only start at
    // 0.2, so the chest seems to gather itself before it bursts.
    AnimationData open{OpenAnimation, 0.9f, {}};
    open.timelines.push_back(
        {TimelineKind::Scale, Body, {K(0, 1, 1), K(0.15f, 1.1f, 0.86f), K(0.3f, 0.95f, 1.1f), K(0.45f, 1, 1)}});
    // The lid overshoots to 80 and -14 degrees at 0.45, then settles at 72 and -9 by the end.
    open.timelines.push_back({TimelineKind::Translate, Lid, {K(0.2f, 0, 0), K(0.45f, 0, 80), K(0.9f, 0, 72)}});
    open.timelines.push_back({TimelineKind::Rotate, Lid, {K(0.2f, 0), K(0.45f, -14), K(0.9f, -9)}});
    open.timelines.push_back({TimelineKind::Scale, Lid, {K(0.2f, 1, 1), K(0.45f, 1.04f, 0.62f)}});
    open.timelines.push_back({TimelineKind::Translate, Lock, {K(0.2f, 0, 0), K(0.5f, 70, -140)}});
    open.timelines.push_back({TimelineKind::Rotate, Lock, {K(0.2f, 0), K(0.5f, -160)}});
    // Fades the lock out by 0.5, the moment its fall and spin end, so it is never seen hanging in
    // the air.
    open.timelines.push_back({TimelineKind::Color, LockSlot, {K(0.3f, 1, 1, 1, 1), K(0.5f, 1, 1, 1, 0)}});
    // The inside appears at 0.25, just after the lid begins to lift at 0.2.
    open.timelines.push_back({TimelineKind::Attachment, InsideSlot, {Named(0.25f, "inside")}});
    open.timelines.push_back({TimelineKind::Attachment, GlowSlot, {Named(0.25f, "glow")}});
    open.timelines.push_back({TimelineKind::Scale, Glow, {K(0.25f, 0.2f, 0.2f), K(0.6f, 1.25f, 1.25f), K(0.9f, 1.1f, 1.1f)}});
    // Alpha starts at 0 at 0.25, the same time the glow is attached, so it grows in instead of
    // popping up at full strength.
    open.timelines.push_back(
        {TimelineKind::Color, GlowSlot, {K(0.25f, 1, 1, 1, 0), K(0.45f, 1, 1, 1, 0.95f), K(0.9f, 1, 1, 1, 0.7f)}});
    data->animations.push_back(std::move(open));
    return data;
}

} // namespace Frostmere::Runtime::Features::Rewards::ChestArt

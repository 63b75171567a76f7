// The toast views: where they hide, how a completion counts merged tasks and pops its check
// mark, and how a progress toast fills its bar from the value the last toast showed.
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/tasks/ui/TasksMenu.h"
#include "game/ui/ProgressBar.h"
#include "tests/game/ui/UiTestFixture.h"

#include <memory>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Quests;
using namespace Frostmere::Runtime::Features::Quests::UI::Content;

namespace {

class TaskToastViews : public UiTestFixture {
protected:
    Task& Add(const std::string& type, float value, float target) {
        records.push_back(std::make_unique<TaskProgress>(type + std::to_string(records.size()), target));
        records.back()->SetValue(value);
        TaskDefinition d;
        d.id = records.back()->ID();
        d.type = type;
        d.description = "Jump {0} ramps";
        d.satisfyValue = static_cast<std::int32_t>(target);
        tasks.push_back(std::make_unique<Task>(d, *records.back()));
        return *tasks.back();
    }
    Engine::GameObject& Toast(const char* name) {
        auto& o = Rect(nullptr, name);
        o.GetComponent<Engine::RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {0, -20}, {560, 120});
        return o;
    }
    std::vector<std::unique_ptr<TaskProgress>> records;
    std::vector<std::unique_ptr<Task>> tasks;
};

struct Bar final : Frostmere::UI::ProgressBar {
    const char* TypeName() const override { return "Bar"; }
    void ApplyValue() override {}
};

TEST_F(TaskToastViews, CompletionToastCountsMergedTasksAndHidesAboveItsAnchors) {
    auto& o = Toast("Completion");
    auto& title = o.CreateChild("Title").AddComponent<Engine::Text>();
    title.SetText("TASK COMPLETED!");
    auto& check = o.CreateChild("Check").AddComponent<Engine::Image>();
    auto& view = o.AddComponent<CompletionContent>();
    view.SetParts(&check, &title);
    view.Init();
    view.UpdateOutOfScreenPosition();
    EXPECT_FALSE(o.ActiveSelf());
    // Half the width up from the anchors, less the top edge's offset (-20).
    EXPECT_EQ(view.OutOfScreenPosition(), Engine::Vector2(0, 300));

    Task& task = Add("ramp_jumps", 3, 3);
    int hidden = 0;
    view.SetCount(3);
    view.Show(task, [&] { ++hidden; });
    EXPECT_EQ(view.ShownTitle(), "3 TASKS");
    EXPECT_EQ(title.GetText(), "3 TASKS");
    EXPECT_FLOAT_EQ(check.GetColor().a, 0);
    EXPECT_FLOAT_EQ(check.GetGameObject().GetTransform().LocalScale().x, 0.8f);
    Step(0.5);
    EXPECT_NEAR(o.GetComponent<Engine::RectTransform>()->AnchoredPosition().y, -20, 0.01f);
    Step(0.7); // the check mark pops in from 0.75 s
    EXPECT_FLOAT_EQ(check.GetColor().a, 1);
    EXPECT_NEAR(check.GetGameObject().GetTransform().LocalScale().x, 1, 1e-4f);
    EXPECT_EQ(hidden, 0);
    Step(2.1); // rests until 2.65 s, then leaves over 0.5 s
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(o.ActiveSelf());

    // The count was for that toast only.
    view.Show(task, {});
    EXPECT_EQ(view.ShownTitle(), "TASK COMPLETED!");
}

TEST_F(TaskToastViews, ProgressToastFillsFromItsStartValueAndPicksItsCheer) {
    auto& o = Toast("Progress");
    auto& title = o.CreateChild("Title").AddComponent<Engine::Text>();
    auto& bottom = o.CreateChild("Bottom").AddComponent<Engine::Text>();
    auto& bar = o.CreateChild("Bar").AddComponent<Bar>();
    auto& view = o.AddComponent<ProgressContent>();
    view.SetParts(&title, &bottom, &bar);
    view._labelsTypes = {{0.5f, {0, 1, 0, 1}, {"ALMOST!"}, 120}, {0.0f, {1, 0, 0, 1}, {"GO ON!"}, 90}};
    view.Init();

    Task& task = Add("ramp_jumps", 2, 10);
    view.SetStartValue(0);
    view.Show(task, {});
    EXPECT_EQ(title.GetText(), "Jump 10 ramps");
    EXPECT_EQ(bottom.GetText(), "<size=90%>GO ON!</size>");
    EXPECT_FLOAT_EQ(bar.Value(), 0);
    Step(0.7);
    EXPECT_FLOAT_EQ(bar.Value(), 0); // waits 0.75 s
    Step(1.2);
    EXPECT_FLOAT_EQ(bar.Value(), 2);
    Step(2);

    task.progress.SetValue(6);
    view.SetStartValue(2);
    view.Show(task, {});
    EXPECT_FLOAT_EQ(bar.Value(), 2);
    EXPECT_EQ(bottom.GetText(), "<size=120%>ALMOST!</size>");
    Step(2);
    EXPECT_FLOAT_EQ(bar.Value(), 6);
    Step(2);

    // No styles: an empty cheer, and the toast still runs.
    view._labelsTypes.clear();
    view.Show(task, {});
    EXPECT_EQ(bottom.GetText(), "");
}

} // namespace

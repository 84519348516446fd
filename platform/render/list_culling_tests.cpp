// Long lists cost what their visible rows cost: culled children are not visited by the walks
// over the screen, and components that need no frames are not stepped.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/render/draw_list.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// A viewport of 400 x 300 units at (100, 500) on a screen of one pixel per unit, with a content
// holding `rows` rows of 100 x 40 (plus a margin of 10) running down from its top.
class ListTest : public testing::Test {
protected:
    ListTest() : engine_({{720, 1280}, 60, false}) {
        view_ = engine_.root().Add<PictureView>("view");
        view_->SetAnchor({0, 0}, {0, 0});
        view_->anchoredPosition = {100, 500};
        view_->sizeDelta = {400, 300};
        view_->clipChildren = true;
        view_->color = {0, 0, 0, 0};
        content_ = view_->Add<Widget>("content");
        content_->anchorMin = {0, 1};
        content_->anchorMax = {1, 1};
        content_->pivot = {0.5f, 1};
        content_->sizeDelta = {0, 0};
    }
    // Rows in order down the list, each a button with a label inside it; an inactive template
    // first, as the browser keeps its row templates beside its rows.
    void AddRows(int rows, bool withTemplate = true) {
        if (withTemplate) {
            auto* t = content_->Add<Button>("template");
            t->SetActive(false);
        }
        for (int i = 0; i < rows; ++i) {
            auto* row = content_->Add<Button>("row." + std::to_string(i));
            row->anchorMin = {0, 1};
            row->anchorMax = {1, 1};
            row->pivot = {0.5f, 1};
            row->sizeDelta = {0, 40};
            row->anchoredPosition = {0, -50.0f * static_cast<float>(i)};
            auto* text = row->Add<Label>("text." + std::to_string(i));
            text->StretchToParent(10, 0, 10, 0);
            text->text = "row";
        }
    }
    std::set<std::string> Listed() {
        std::set<std::string> names;
        const DrawList list = DrawList::Collect(engine_.root(), 0);
        for (const DrawList::Entry& e : list.entries())
            names.insert(e.widget->name());
        return names;
    }

    Engine engine_;
    PictureView* view_ = nullptr;
    Widget* content_ = nullptr;
};

TEST_F(ListTest, EachCullingDrawsWhatEveryChildWouldDrawInTheView) {
    AddRows(40);
    std::set<std::string> all = Listed();
    content_->childCulling = Widget::ChildCulling::Each;
    std::set<std::string> culled = Listed();
    // The view shows rows 0 to 5 (300 units of rows 50 apart): those and their text stay.
    for (int i = 0; i <= 5; ++i) {
        EXPECT_TRUE(culled.contains("row." + std::to_string(i))) << i;
        EXPECT_TRUE(culled.contains("text." + std::to_string(i))) << i;
    }
    EXPECT_FALSE(culled.contains("row.7"));
    EXPECT_FALSE(culled.contains("text.39"));
    EXPECT_LT(culled.size(), all.size() - 60);
}

TEST_F(ListTest, ColumnCullingFindsTheRowsInViewWhereverTheListIsScrolled) {
    AddRows(2000);
    content_->childCulling = Widget::ChildCulling::Column;
    for (float scrolled : {0.0f, 25.0f, 4000.0f, 4010.0f, 99700.0f, 99990.0f, 200000.0f}) {
        SCOPED_TRACE(scrolled);
        content_->anchoredPosition.y = scrolled;
        std::set<std::string> culled = Listed();
        content_->childCulling = Widget::ChildCulling::Each;
        std::set<std::string> each = Listed();
        content_->childCulling = Widget::ChildCulling::Column;
        EXPECT_EQ(culled, each) << "halving finds exactly the rows the one-by-one look finds";
        int rows = 0;
        for (const std::string& n : culled)
            rows += n.rfind("row.", 0) == 0;
        EXPECT_LE(rows, 8) << "only the rows near the view";
        if (scrolled < 99990.0f) {
            EXPECT_GE(rows, 6);
        }
    }
}

TEST_F(ListTest, RowCullingRunsLeftToRight) {
    content_->anchorMin = {0, 0};
    content_->anchorMax = {0, 1};
    content_->pivot = {0, 0.5f};
    content_->childCulling = Widget::ChildCulling::Row;
    for (int i = 0; i < 500; ++i) {
        auto* cell = content_->Add<PictureView>("cell." + std::to_string(i));
        cell->SetAnchor({0, 0.5f}, {0, 0.5f});
        cell->anchoredPosition = {60.0f * static_cast<float>(i), 0};
        cell->sizeDelta = {50, 50};
        if (i % 7 == 3) cell->SetActive(false);  // gaps of inactive ones anywhere
    }
    content_->anchoredPosition.x = -60.0f * 200;
    std::set<std::string> culled = Listed();
    content_->childCulling = Widget::ChildCulling::Each;
    EXPECT_EQ(culled, Listed());
    EXPECT_TRUE(culled.contains("cell.202"));
    EXPECT_FALSE(culled.contains("cell.100"));
    EXPECT_FALSE(culled.contains("cell.300"));
}

TEST_F(ListTest, HitTestsFindCulledRowsUnderThePointer) {
    AddRows(1000);
    content_->childCulling = Widget::ChildCulling::Column;
    content_->anchoredPosition.y = 50 * 600;  // row 600 at the top of the view
    // The middle of row 601: 50 units below the view's top, 20 into the row.
    std::vector<Widget*> hits = engine_.events().RaycastAll({300, 800 - 50 - 20});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front()->name(), "row.601");
    EXPECT_TRUE(engine_.events().RaycastAll({300, 1000}).empty()) << "above the view";
}

// A component that only answers calls says it needs no frames: the engine then never steps
// it, however many there are, yet it wakes, hears pauses and the quit, and leaves cleanly.
class Row : public Component {
public:
    explicit Row(std::vector<std::string>& log) : log_(log) {}
    bool StepsEachFrame() const override { return false; }
    void Awake() override { log_.push_back("awake"); }
    void Start() override { log_.push_back("start"); }
    void Update() override { log_.push_back("update"); }
    void LateUpdate() override { log_.push_back("late"); }
    double NextFrameDue() const override { return 0; }
    void OnApplicationPause(bool) override { log_.push_back("pause"); }
    void OnApplicationQuit() override { log_.push_back("quit"); }

private:
    std::vector<std::string>& log_;
};

class Counter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

TEST(EngineSteps, ComponentsThatNeedNoFramesAreNotStepped) {
    Engine engine({{720, 1280}, 60, false});
    std::vector<std::string> log;
    auto* list = engine.root().Add<Widget>();
    for (int i = 0; i < 3; ++i)
        list->Add<Widget>()->AddComponent<Row>(log);
    auto* counter = engine.root().Add<Widget>()->AddComponent<Counter>();
    engine.StartScene();
    engine.RunFrame(0.01f, {});
    engine.RunFrame(0.01f, {});
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "awake", "awake"}));
    EXPECT_EQ(engine.NextFrameDue(), Engine::kNever) << "they ask for no frames either";
    engine.SetPaused(true);
    engine.Quit();
    EXPECT_EQ(std::count(log.begin(), log.end(), "pause"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "quit"), 3);

    // Many rows come and go; the others are stepped as before.
    for (int i = 0; i < 5000; ++i)
        list->Add<Widget>()->AddComponent<Row>(log);
    engine.RunFrame(0.01f, {});
    list->Destroy();
    engine.RunFrame(0.01f, {});
    engine.RunFrame(0.01f, {});
    EXPECT_EQ(counter->updates, 5);
}

}  // namespace
}  // namespace bw

/*
 * Checks layout, cloning, hit-testing, input and text editing through the public interfaces.
 * Layout tests read rectangles straight from the tree without running a frame, while input tests
 * add widgets, call StartScene, and then feed raw events through RunFrame before reading the state
 * they left. Focus comes from a simulated press in those tests, so typed text takes the whole path
 * from the event system to the field. Each engine is local to its test or case, so no focus or
 * widgets carry over. The pixel texture and caret tests need no engine and work on a lone object.
 */
#include "platform/widget.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// Tolerance in layout units for rectangles, which pass through chained float offsets and scales
// such as 1 / 1.5. The pixel test compares exactly instead, because its expected values are whole
// bytes divided by 255.
constexpr float kEps = 1e-3f;

TEST(WidgetTest, AnchoredRectanglesFollowTheirParent) {
    Engine engine({{1440, 2560}, 60, false});  // 720 × 1280 units
    auto* box = engine.root().Add<Widget>();
    // Anchor at the screen's corner but pivot in the middle, so the position names the box's
    // centre: 360 ± 360 by 460 ± 360 gives x 0 to 720 and y 100 to 820.
    box->SetAnchor({0, 0}, {0.5f, 0.5f});
    box->anchoredPosition = {360, 460};
    box->sizeDelta = {720, 720};
    auto* child = box->Add<Widget>();
    // Anchor and pivot are both the top-right corner, so the offset runs from the box's corner
    // (720, 820) to the child's own: (710, 800). Taking off the size gives a left edge of 610.
    child->SetAnchor({1, 1}, {1, 1});
    child->anchoredPosition = {-10, -20};
    child->sizeDelta = {100, 50};
    Rect r = child->screenRect();
    EXPECT_NEAR(r.min.x, 610, kEps);
    EXPECT_NEAR(r.max.y, 800, kEps);
    EXPECT_NEAR(r.height(), 50, kEps);

    auto* stretched = box->Add<Widget>();
    // The margins go left, bottom, right, top. All four differ, so swapping two of them would
    // show: 0 + 10, 100 + 20, 720 - 30 and 820 - 40.
    stretched->StretchToParent(10, 20, 30, 40);
    Rect s = stretched->screenRect();
    EXPECT_NEAR(s.min.x, 10, kEps);
    EXPECT_NEAR(s.min.y, 120, kEps);
    EXPECT_NEAR(s.max.x, 690, kEps);
    EXPECT_NEAR(s.max.y, 780, kEps);

    box->localScale = {2, 2};  // scales about the pivot, the box's centre
    r = child->screenRect();
    // The child's right edge is 350 units right of the box's pivot (710 - 360). Doubling that
    // distance puts it at 1060, beyond the screen, as nothing here clips layout.
    EXPECT_NEAR(r.max.x, 360 + 2 * 350, kEps);
    EXPECT_NEAR(r.width(), 200, kEps);
}

TEST(WidgetTest, ReparentingKeepsTheScreenPlace) {
    Engine engine({{720, 1280}, 60, false});
    auto* a = engine.root().Add<Widget>();
    a->SetAnchor({0, 0}, {0.5f, 0.5f});
    a->anchoredPosition = {300, 400};
    // With no size, the rectangle is just the pivot point at (300, 400), so the children's anchors
    // all fall there whatever fractions they use.
    a->sizeDelta = {0, 0};
    a->localScale = {1.5f, 1.5f};
    auto* b = engine.root().Add<Widget>();
    b->SetAnchor({0.5f, 0.5f});
    b->sizeDelta = {120, 80};
    b->anchoredPosition = {25, -30};
    Rect before = b->screenRect();
    // To look the same size under a parent scaled by 1.5, b must take on a local scale of 1 / 1.5,
    // about 0.667. Its position has to be converted too, since the anchor point is now a's.
    b->SetParent(a, true);
    Rect inside = b->screenRect();
    EXPECT_NEAR(inside.min.x, before.min.x, kEps);
    EXPECT_NEAR(inside.max.y, before.max.y, kEps);
    EXPECT_NEAR(inside.width(), before.width(), kEps);
    // Doubling the parent's scale brings b's scale on screen to 3 × 0.667 = 2. The root adds no
    // scale of its own, so moving back there must leave exactly that 2 in localScale.
    a->localScale = {3, 3};
    b->SetParent(&engine.root(), true);
    EXPECT_NEAR(b->localScale.x, 2, kEps) << "the scale taken on under the parent stays";
}

// Remembers a widget inside the template it was cloned with.
class Pointer : public Component {
public:
    Widget* target = nullptr;
    // Looks the target up among the cloned widgets. A target inside the template becomes its copy,
    // and one outside it, or null, is not in the map and is kept as it is.
    std::unique_ptr<Component> CloneFor(const CloneMap& map) const override {
        auto c = std::make_unique<Pointer>();
        auto it = map.find(target);
        c->target = it != map.end() ? it->second : target;
        return c;
    }
};

TEST(WidgetTest, CloneCopiesTheTreeAndPointsComponentsAtTheCopy) {
    Engine engine({{720, 1280}, 60, false});
    auto* list = engine.root().Add<Widget>("list");
    auto* tmpl = list->Add<PictureView>("row");
    auto* label = tmpl->Add<Label>("row.text");
    label->text = "hello";
    // The target is a child of the template, so the map must already hold the label's copy when
    // the component is cloned.
    tmpl->AddComponent<Pointer>()->target = label;
    Widget* copy = tmpl->Clone(list);
    ASSERT_EQ(list->children().size(), 2u);
    auto* p = copy->GetComponent<Pointer>();
    ASSERT_NE(p, nullptr);
    // Being different from the original is not enough: the next check, on the parent, shows that
    // the target is the label under this very copy.
    ASSERT_NE(p->target, label);
    EXPECT_EQ(p->target->parent(), copy);
    EXPECT_EQ(static_cast<Label*>(p->target)->text, "hello");
    copy->Destroy();
    EXPECT_EQ(list->children().size(), 1u) << "destroy takes it out of the tree at once";
}

TEST(EventSystemTest, HitsFrontMostFirstAndClipsToParents) {
    Engine engine({{720, 1280}, 60, false});
    auto* back = engine.root().Add<PictureView>("back");
    back->SetAnchor({0, 0}, {0, 0});
    back->sizeDelta = {400, 400};
    back->raycastTarget = true;
    // Without this the button would still be hit at (450, 450), because it reaches from 300 to 500
    // while its parent ends at 400.
    back->clipChildren = true;
    // No raycastTarget is set here, since Button's constructor turns it on; the plain picture
    // behind has to ask for it.
    auto* front = back->Add<Button>("front");
    front->SetAnchor({0, 0}, {0, 0});
    front->anchoredPosition = {300, 300};
    front->sizeDelta = {200, 200};  // sticks out of its clipping parent
    auto hits = engine.events().RaycastAll({350, 350});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], front);
    EXPECT_EQ(hits[1], back);
    EXPECT_TRUE(engine.events().RaycastAll({450, 450}).empty()) << "clipped away";
    // An inactive widget takes no hits, so only the picture behind is left at the same point.
    front->SetActive(false);
    EXPECT_EQ(engine.events().RaycastAll({350, 350}).size(), 1u);
}

TEST(EventSystemTest, ClickOnReleaseInsideAndFocusForTextFields) {
    Engine engine({{720, 1280}, 60, false});
    auto* b = engine.root().Add<Button>("b");
    b->SetAnchor({0, 0}, {0, 0});
    b->sizeDelta = {100, 100};
    int clicks = 0;
    b->onClick = [&] { ++clicks; };
    auto* f = engine.root().Add<TextField>("f");
    f->SetAnchor({0, 0}, {0, 0});
    f->anchoredPosition = {200, 0};
    f->sizeDelta = {200, 100};
    // Set before typing, as the content rule is applied to each inserted character and not to text
    // already there.
    f->content = TextField::Content::Integer;
    std::string changed, submitted;
    f->onValueChanged = [&](const std::string& t) { changed = t; };
    f->onSubmit = [&](const std::string& t) { submitted = t; };
    engine.StartScene();
    using K = RawEvent::Kind;
    // Runs one frame of a sixtieth of a second with the given events. Separate calls put press and
    // release in different frames.
    auto frame = [&](std::vector<RawEvent> e) { engine.RunFrame(1 / 60.0f, e); };

    frame({RawEvent::Make(K::MouseDown, 0, {50, 50})});
    frame({RawEvent::Make(K::MouseUp, 0, {50, 50})});
    EXPECT_EQ(clicks, 1);
    frame({RawEvent::Make(K::MouseDown, 0, {50, 50})});
    // The point x = 150 lies in the gap between the button, which ends at 100, and the field,
    // which starts at 200. The release therefore lands on neither.
    frame({RawEvent::Make(K::MouseMove, 0, {150, 50}), RawEvent::Make(K::MouseUp, 0, {150, 50})});
    EXPECT_EQ(clicks, 1) << "released outside: no click";

    frame({RawEvent::Make(K::MouseDown, 0, {250, 50})});
    frame({RawEvent::Make(K::MouseUp, 0, {250, 50})});
    EXPECT_TRUE(f->focused());
    RawEvent typed = RawEvent::Make(K::Text);
    // One text event may carry several characters. The letter is refused by itself and the 3 after
    // it still goes in.
    typed.text = "-12a3";
    frame({typed});
    EXPECT_EQ(f->text(), "-123") << "integer fields keep digits and a leading sign";
    EXPECT_EQ(changed, "-123");
    RawEvent back = RawEvent::Make(K::KeyDown);
    back.key = Key::Backspace;
    frame({back});
    EXPECT_EQ(f->text(), "-12");
    frame({RawEvent::Make(K::MouseDown, 0, {600, 600})});  // elsewhere: focus goes
    EXPECT_FALSE(f->focused());
    // Losing focus is what submits here; no Return was sent.
    EXPECT_EQ(submitted, "-12");
}

TEST(PixelTextureTest, StoresNearestMultipleOf255AndShowsOnlyAppliedWrites) {
    PixelTexture t(2, 1);
    // Red is 0.54 × 255 = 137.7, stored as 138. Green and blue lie outside 0 to 1 and are clamped
    // to the ends.
    t.SetPixel(0, 0, {0.54f, 1.5f, -0.2f, 0.5f});
    Rgba c = t.GetPixel(0, 0);
    EXPECT_EQ(c.r, 138 / 255.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 128 / 255.0f) << "127.5 goes to the even 128";
    EXPECT_EQ(t.appliedBytes()[0], 0) << "not visible before apply";
    uint64_t v = t.appliedVersion();
    t.Apply();
    EXPECT_EQ(t.appliedBytes()[0], 138);
    EXPECT_GT(t.appliedVersion(), v);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(EventSystemTest, TextTypedInTheFrameOfAPressGoesToTheFieldFocusedBefore) {
    Engine engine({{720, 1280}, 60, false});
    auto field = [&](float x) {
        auto* f = engine.root().Add<TextField>();
        f->SetAnchor({0, 0}, {0, 0});
        f->anchoredPosition = {x, 0};
        f->sizeDelta = {200, 100};
        return f;
    };
    TextField* a = field(0);
    TextField* b = field(300);
    engine.StartScene();
    using K = RawEvent::Kind;
    engine.RunFrame(1 / 60.0f, {RawEvent::Make(K::MouseDown, 0, {50, 50})});
    engine.RunFrame(1 / 60.0f, {RawEvent::Make(K::MouseUp, 0, {50, 50})});
    ASSERT_TRUE(a->focused());
    RawEvent typed = RawEvent::Make(K::Text);
    typed.text = "32";
    // The text comes before the press in the list, while a still has focus. The press at x = 350
    // falls on b, which spans 300 to 500, and moves the focus only after the text was delivered.
    engine.RunFrame(1 / 60.0f, {typed, RawEvent::Make(K::MouseMove, 0, {350, 50}),
                                RawEvent::Make(K::MouseDown, 0, {350, 50})});
    EXPECT_EQ(a->text(), "32");
    EXPECT_EQ(b->text(), "");
    EXPECT_TRUE(b->focused());
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// Code that moves the caret (a scene built again for a new screen) puts it where text goes in,
// never inside a character's bytes or past the end.
TEST(TextFieldTest, SetCaretKeepsInsideTheTextAndOnACharactersStart) {
    TextField f;
    f.SetTextWithoutNotify("a\u00e5\u4e2db");  // 1, 2, 3 and 1 bytes
    // InsertText does nothing without focus. Focus also puts the caret at the end, so it has to
    // come before the SetCaret calls.
    f.Focus();
    struct Case {
        size_t asked, got;
    };
    // Characters start at bytes 0, 1, 3 and 6, and the text ends at 7. Offset 2 falls back to 1, 4
    // and 5 fall back to 3, and 99 is cut to 7.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 7}, {99, 7}};
    for (const Case& c : cases) {
        f.SetCaret(c.asked);
        EXPECT_EQ(f.caret(), c.got) << c.asked;
    }
    f.SetCaret(3);
    f.InsertText("x");
    EXPECT_EQ(f.text(), "a\u00e5x\u4e2db");
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// Keys and text that come in one frame are applied in the order they came: a quick typist, or a
// phone's keyboard that sends a backspace and a letter together.
TEST(EventSystemTest, KeysAndTextOfOneFrameKeepTheirOrder) {
    using K = RawEvent::Kind;
    auto key = [](Key k) {
        RawEvent e = RawEvent::Make(K::KeyDown);
        e.key = k;
        return e;
    };
    auto text = [](const char* t) {
        RawEvent e = RawEvent::Make(K::Text);
        e.text = t;
        return e;
    };
    struct Case {
        std::string name;
        std::string before;
        std::vector<RawEvent> events;
        std::string after;
        bool focused;
    };
    // The fourth case goes "abc", "dabc", "deabc", then loses its last letter to give "deab".
    // Applying all text before the keys, or the reverse, would give another result. In the last
    // case Return takes the focus away, so the "c" finds no field.
    const std::vector<Case> cases = {
        {"backspace then a digit", "3", {key(Key::Backspace), text("4")}, "4", true},
        {"a digit then backspace", "3", {text("4"), key(Key::Backspace)}, "3", true},
        {"left, then text at the caret", "12", {key(Key::Left), text("x")}, "1x2", true},
        {"text pieces and keys between them",
         "ab",
         {text("c"), key(Key::Home), text("d"), text("e"), key(Key::End), key(Key::Backspace)},
         "deab",
         true},
        {"return ends the typing: what follows goes nowhere",
         "a",
         {text("b"), key(Key::Return), text("c")},
         "ab",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine({{720, 1280}, 60, false});
        auto* f = engine.root().Add<TextField>();
        f->SetAnchor({0, 0}, {0, 0});
        f->sizeDelta = {200, 100};
        engine.StartScene();
        engine.RunFrame(1 / 60.0f, {RawEvent::Make(K::MouseDown, 0, {50, 50})});
        engine.RunFrame(1 / 60.0f, {RawEvent::Make(K::MouseUp, 0, {50, 50})});
        ASSERT_TRUE(f->focused());
        // Set after the focusing click, and it leaves the caret at the end, where every case
        // expects to start.
        f->SetTextWithoutNotify(c.before);
        engine.RunFrame(1 / 60.0f, c.events);
        EXPECT_EQ(f->text(), c.after);
        EXPECT_EQ(f->focused(), c.focused);
    }
}

}  // namespace
}  // namespace bw

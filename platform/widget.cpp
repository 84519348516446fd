/*
 * Keeps a tree of widgets in which a parent owns its children, and works out sizes, rectangles and
 * screen transforms from anchors, pivot and the parent's rectangle whenever they are asked for; no
 * result is stored. A question about a single widget climbs to the root, while a walk over
 * children passes the parent's Placement down to spare that climb. Components join the current
 * engine when attached and leave it in Destroy, which also takes the widget out of its parent.
 * Cloning copies the widgets first and their components in a second pass.
 */
#include "platform/widget.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/layout_units.h"

namespace bw {

Widget::Widget(std::string name) : name_(std::move(name)) {}

Widget::~Widget() {
    // Components go first: they may still look at their widget while they leave.
    components_.clear();
    // Each child tells the event system about itself as it goes, before this widget does.
    children_.clear();
    if (Engine* e = Engine::current()) e->events().Forget(this);
}

// Takes ownership; the returned pointer stays owned by this widget. The child goes last in the
// order that ForEach and the culling search follow.
Widget* Widget::AdoptChild(std::unique_ptr<Widget> child) {
    assert(child && !child->parent_);
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

Widget* Widget::root() {
    Widget* w = this;
    while (w->parent_)
        w = w->parent_;
    return w;
}

// Moves the widget with its subtree; a root stays where it is, as no parent holds it to hand over.
// Keeping the screen place solves scale and position only: sizeDelta stays, so a widget with
// stretched anchors takes its size from the new parent.
void Widget::SetParent(Widget* newParent, bool keepScreenPlace) {
    if (!newParent || newParent == parent_ || !parent_) return;
    // Read while the old parent is still linked, since the transform is computed through it.
    WorldTransform before = worldTransform();
    auto it = std::find_if(parent_->children_.begin(), parent_->children_.end(),
                           [this](const auto& c) { return c.get() == this; });
    assert(it != parent_->children_.end());
    std::unique_ptr<Widget> self = std::move(*it);
    parent_->children_.erase(it);
    // AdoptChild accepts only a child without a parent.
    parent_ = nullptr;
    newParent->AdoptChild(std::move(self));
    if (!keepScreenPlace) return;

    // Solve for the local scale and pivot position that give the same screen transform.
    WorldTransform parentWorld = newParent->worldTransform();
    // World scale is the parent's times the local one, so dividing gives the local: 2 on screen
    // under a parent at 4 needs 0.5.
    localScale = {before.scale.x / parentWorld.scale.x, before.scale.y / parentWorld.scale.y};
    // Undoes the parent's Apply: a pivot at 300 under a parent at offset 100 and scale 2 lies at
    // 100 in the parent.
    Float2 pivotInParent{(before.offset.x - parentWorld.offset.x) / parentWorld.scale.x,
                         (before.offset.y - parentWorld.offset.y) / parentWorld.scale.y};
    Rect pr = ParentRect();
    Float2 ps{pr.width(), pr.height()};
    Float2 refMin{pr.min.x + anchorMin.x * ps.x, pr.min.y + anchorMin.y * ps.y};
    Float2 refMax{pr.min.x + anchorMax.x * ps.x, pr.min.y + anchorMax.y * ps.y};
    Float2 ref{refMin.x + (refMax.x - refMin.x) * pivot.x,
               refMin.y + (refMax.y - refMin.y) * pivot.y};
    // TransformIn adds anchoredPosition to this same anchor point, so the difference is what it
    // must hold.
    anchoredPosition = pivotInParent - ref;
}

// One inactive or destroyed ancestor is enough to make the whole subtree inactive.
bool Widget::activeInHierarchy() const {
    for (const Widget* w = this; w; w = w->parent_)
        if (!w->active_ || w->destroyed_) return false;
    return true;
}

void Widget::SetAnchor(Float2 anchorAndPivot) {
    SetAnchor(anchorAndPivot, anchorAndPivot);
}

// With both anchors on one point sizeDelta is the size itself. It is not recomputed here, so a
// widget that was stretched changes size.
void Widget::SetAnchor(Float2 anchor, Float2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
}

// The arguments are margins. In a parent 200 wide, left 10 and right 30 give sizeDelta -40 and
// position -10: a width of 160 centred at 90, so from 10 to 170.
void Widget::StretchToParent(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

// A root stands in as its own parent.
Rect Widget::ParentRect() const {
    if (!parent_) return localRect();
    return parent_->localRect();
}

Float2 Widget::size() const {
    if (!parent_) return sizeDelta;
    return SizeIn(parent_->localRect());
}

// The anchors' share of the parent plus sizeDelta: anchors 0.25 and 0.75 in a width of 400 with
// sizeDelta 20 give 220.
Float2 Widget::SizeIn(const Rect& pr) const {
    return {(anchorMax.x - anchorMin.x) * pr.width() + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * pr.height() + sizeDelta.y};
}

// The pivot is the origin of local space: pivot 0.5 and width 100 run from -50 to 50.
Rect Widget::RectOfSize(Float2 s) const {
    return {{-pivot.x * s.x, -pivot.y * s.y}, {(1 - pivot.x) * s.x, (1 - pivot.y) * s.y}};
}

// The inverse of SizeIn for the parent's present size; with stretched anchors the result changes
// again when the parent does.
void Widget::SetSize(Float2 s) {
    if (!parent_) {
        sizeDelta = s;
        return;
    }
    Rect pr = parent_->localRect();
    sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * pr.width(),
                 s.y - (anchorMax.y - anchorMin.y) * pr.height()};
}

Rect Widget::localRect() const {
    return RectOfSize(size());
}

WorldTransform Widget::worldTransform() const {
    if (!parent_) return {anchoredPosition, localScale};
    return WorldTransformUnder(parent_->worldTransform());
}

WorldTransform Widget::WorldTransformUnder(const WorldTransform& pw) const {
    if (!parent_) return {anchoredPosition, localScale};
    return TransformIn(pw, parent_->localRect());
}

// The offset is where the pivot lands on the screen. The pivot also picks the point between the
// two anchors: in a parent from -50 to 50, anchors 0 and 1 with pivot 0.5 meet at 0, and
// anchoredPosition 5 moves that to 5.
WorldTransform Widget::TransformIn(const WorldTransform& pw, const Rect& pr) const {
    Float2 ps{pr.width(), pr.height()};
    Float2 refMin{pr.min.x + anchorMin.x * ps.x, pr.min.y + anchorMin.y * ps.y};
    Float2 refMax{pr.min.x + anchorMax.x * ps.x, pr.min.y + anchorMax.y * ps.y};
    Float2 pivotPos{refMin.x + (refMax.x - refMin.x) * pivot.x + anchoredPosition.x,
                    refMin.y + (refMax.y - refMin.y) * pivot.y + anchoredPosition.y};
    return {pw.Apply(pivotPos), {pw.scale.x * localScale.x, pw.scale.y * localScale.y}};
}

namespace {

// A negative scale swaps the corners, so they are sorted: 0 to 10 at scale -1 becomes -10 to 0.
Rect ScreenRectOf(const WorldTransform& w, const Rect& r) {
    Float2 a = w.Apply(r.min);
    Float2 b = w.Apply(r.max);
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

}  // namespace

Rect Widget::screenRect() const {
    return ScreenRectOf(worldTransform(), localRect());
}

Rect Widget::ScreenRectUnder(const WorldTransform& parentWorld) const {
    return ScreenRectOf(WorldTransformUnder(parentWorld), localRect());
}

// Given the parent's placement, the cost does not grow with depth; without it everything is
// computed up from the root.
Widget::Placement Widget::PlaceIn(const Placement* parent) const {
    Placement p;
    if (!parent_ || !parent) {
        p.world = worldTransform();
        p.local = localRect();
    } else {
        p.world = TransformIn(parent->world, parent->local);
        p.local = RectOfSize(SizeIn(parent->local));
    }
    p.screen = ScreenRectOf(p.world, p.local);
    return p;
}

Widget::Placement Widget::placement() const {
    return PlaceIn(nullptr);
}

void Widget::ForEachChildIn(const Rect& clip, const std::function<void(Widget&)>& visit) const {
    ForEachChildIn(clip, placement(), [&visit](Widget& child, const Placement&) { visit(child); });
}

// The child count is read once, so `visit` must not remove children, and ones it appends are not
// reached. Only a child's own flags are tested, not its ancestors'.
void Widget::ForEachChildIn(const Rect& clip, const Placement& self,
                            const std::function<void(Widget&, const Placement&)>& visit) const {
    auto shown = [](const Widget& c) { return c.active_ && !c.destroyed_; };
    const size_t n = children_.size();
    if (childCulling == ChildCulling::None) {
        for (size_t i = 0; i < n; ++i)
            if (shown(*children_[i])) visit(*children_[i], children_[i]->PlaceIn(&self));
        return;
    }
    // The margin is in local units; the larger axis scale, without its sign, brings it to screen
    // pixels for flipped widgets too.
    const float margin =
        kCullMargin * std::max(std::abs(self.world.scale.x), std::abs(self.world.scale.y));
    auto reach = [&margin](const Placement& p) {
        Rect r = p.screen;
        r.min = {r.min.x - margin, r.min.y - margin};
        r.max = {r.max.x + margin, r.max.y + margin};
        return r;
    };
    // Rectangles that only touch count as meeting.
    auto meets = [&clip](const Rect& r) {
        return r.min.x <= clip.max.x && r.max.x >= clip.min.x && r.min.y <= clip.max.y &&
               r.max.y >= clip.min.y;
    };
    if (childCulling == ChildCulling::Each) {
        for (size_t i = 0; i < n; ++i) {
            if (!shown(*children_[i])) continue;
            Placement p = children_[i]->PlaceIn(&self);
            if (meets(reach(p))) visit(*children_[i], p);
        }
        return;
    }
    // In order along the axis: `before` holds for the children wholly before the clip, then
    // for none, and `after` for those wholly past it.
    const bool column = childCulling == ChildCulling::Column;
    // A column runs downwards while y grows upwards, so its first children are the ones above the
    // clip.
    auto before = [&](const Rect& r) {
        return column ? r.min.y > clip.max.y : r.max.x < clip.min.x;
    };
    auto after = [&](const Rect& r) {
        return column ? r.max.y < clip.min.y : r.min.x > clip.max.x;
    };
    auto nextShown = [&](size_t i) {
        while (i < n && !shown(*children_[i]))
            ++i;
        return i;
    };
    // Finds the first child not wholly before the clip, placing only the children it probes. A
    // hidden child is not compared: the probe slides to the next shown one. With child 4 hidden
    // and 5 before the clip, a probe at 4 moves `lo` to 6; if no shown child is left below `hi`,
    // the upper half is dropped.
    size_t lo = 0, hi = n;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        size_t j = nextShown(mid);
        if (j < hi && before(reach(children_[j]->PlaceIn(&self))))
            lo = j + 1;
        else
            hi = mid;
    }
    for (size_t i = nextShown(lo); i < n; i = nextShown(i + 1)) {
        Placement p = children_[i]->PlaceIn(&self);
        Rect r = reach(p);
        if (after(r)) break;
        // The search looked at one axis; this also checks the other.
        if (meets(r)) visit(*children_[i], p);
    }
}

// The widget is set before the engine is given the component.
Component* Widget::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->widget_ = this;
    components_.push_back(std::move(component));
    if (Engine* e = Engine::current()) e->Register(raw);
    return raw;
}

std::unique_ptr<Widget> Widget::CloneSelf() const {
    auto w = std::make_unique<Widget>(name_);
    CopyBaseTo(*w);
    return w;
}

void Widget::CopyBaseTo(Widget& t) const {
    t.name_ = name_;
    t.active_ = active_;
    t.anchorMin = anchorMin;
    t.anchorMax = anchorMax;
    t.pivot = pivot;
    t.anchoredPosition = anchoredPosition;
    t.sizeDelta = sizeDelta;
    t.localScale = localScale;
    t.color = color;
    t.groupAlpha = groupAlpha;
    t.raycastTarget = raycastTarget;
    t.clipChildren = clipChildren;
    t.composeChildren = composeChildren;
    t.selectable = selectable;
}

// The copies keep the order of the children, which CloneComponents relies on to pair them by
// index.
Widget* Widget::CloneInto(Widget* parent, CloneMap& map) const {
    Widget* copy = parent->AdoptChild(CloneSelf());
    map[this] = copy;
    for (const auto& child : children_)
        child->CloneInto(copy, map);
    return copy;
}

// A component whose CloneFor gives null is left out of the copy.
void Widget::CloneComponents(const Widget& source, const CloneMap& map) {
    for (const auto& c : source.components_)
        if (auto copy = c->CloneFor(map)) AttachComponent(std::move(copy));
    for (size_t i = 0; i < source.children_.size(); ++i)
        children_[i]->CloneComponents(*source.children_[i], map);
}

Widget* Widget::Clone(Widget* parent) const {
    assert(parent);
    CloneMap map;
    Widget* copy = CloneInto(parent, map);
    // Components come after the whole tree exists, so their references can be remapped.
    copy->CloneComponents(*this, map);
    return copy;
}

void Widget::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // The whole subtree's components leave the engine, though only this widget is marked
    // destroyed.
    ForEach([](Widget& w) {
        for (auto& c : w.components_)
            if (Engine* e = Engine::current()) e->Unregister(c.get());
    });
    // A root is only marked and unregistered; freeing it is left to its owner.
    if (!parent_) return;
    auto it = std::find_if(parent_->children_.begin(), parent_->children_.end(),
                           [this](const auto& c) { return c.get() == this; });
    if (it == parent_->children_.end()) return;
    // Holding the widget here keeps the erase from freeing it while this method still runs.
    std::unique_ptr<Widget> self = std::move(*it);
    parent_->children_.erase(it);
    parent_ = nullptr;
    if (Engine* e = Engine::current()) e->Bury(std::move(self));
    // Without an engine the widget is freed here and now.
}

// Prefers the first match that is active in the tree, then the first match of any kind, then null.
// This widget itself can match.
Widget* Widget::Find(const std::string& name) {
    Widget* first = nullptr;
    Widget* active = nullptr;
    ForEach([&](Widget& w) {
        if (w.name_ != name) return;
        if (!first) first = &w;
        if (!active && w.activeInHierarchy()) active = &w;
    });
    return active ? active : first;
}

// Parents come before their children. The index and the fresh size check let `fn` append children,
// which are then visited too.
void Widget::ForEach(const std::function<void(Widget&)>& fn) {
    fn(*this);
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->ForEach(fn);
}

// The width in units is the same on every screen and only the height varies. Pivot and position at
// zero put the origin in the bottom-left corner.
ScreenRoot::ScreenRoot(Int2 screenPixels) : Widget("screen"), screenPixels_(screenPixels) {
    pivot = {0, 0};
    anchoredPosition = {0, 0};
    float w = static_cast<float>(std::max(screenPixels.x, 1));
    sizeDelta = {units::kReferenceWidth, units::ToUnits(static_cast<float>(screenPixels.y), w)};
}

Float2 ScreenRoot::UnitsFromPixels(Float2 px) const {
    float k = units::UnitsPerPixel(static_cast<float>(screenPixels_.x));
    return {px.x * k, px.y * k};
}

Float2 ScreenRoot::PixelsFromUnits(Float2 units) const {
    float k = pixelsPerUnit();
    return {units.x * k, units.y * k};
}

}  // namespace bw

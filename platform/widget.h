#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/layout_units.h"
#include "platform/types.h"

namespace bw {

class Component;
class Widget;

// Maps each widget of a cloned template to its copy, so clones can point inside themselves.
using CloneMap = std::unordered_map<const Widget*, Widget*>;

// An axis-aligned rectangle in layout units.
struct Rect {
    Float2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Float2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    bool Contains(Float2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
};

// Where a widget's local space sits in the screen's layout space: screen = offset + scale · local.
struct WorldTransform {
    Float2 offset;
    Float2 scale{1, 1};
    Float2 Apply(Float2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
};

enum class WidgetKind { Panel, PictureView, TextureView, Label, Button, TextField, ScrollView };

// A scene object: an active flag, children, a layout rectangle and any number of components.
//
// Layout follows the usual anchored-rectangle model: the anchors are fractions of the parent's
// rectangle, the anchored position is the offset of the pivot from the anchor point, and the size
// is the anchor span plus the size delta. Local scale scales about the pivot. All lengths are
// layout units (platform/layout_units.h).
class Widget {
public:
    explicit Widget(std::string name = {});
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual WidgetKind kind() const { return WidgetKind::Panel; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Tree.
    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
    template <typename T, typename... Args>
    T* Add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = child.get();
        AdoptChild(std::move(child));
        return raw;
    }
    Widget* AdoptChild(std::unique_ptr<Widget> child);
    // Moves this widget under another parent; with keepScreenPlace the anchored position and
    // scale change so that it stays where it is on screen, at the same size.
    void SetParent(Widget* newParent, bool keepScreenPlace = true);
    Widget* root();

    // Active flags.
    bool active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool activeInHierarchy() const;

    // Layout.
    Float2 anchorMin{0.5f, 0.5f};
    Float2 anchorMax{0.5f, 0.5f};
    Float2 pivot{0.5f, 0.5f};
    Float2 anchoredPosition;
    Float2 sizeDelta{100, 100};
    Float2 localScale{1, 1};

    // Anchors the widget at one point of its parent (fractions), with its pivot there too.
    void SetAnchor(Float2 anchorAndPivot);
    void SetAnchor(Float2 anchor, Float2 pivotPoint);
    // Stretches the widget over its parent, inset by the given margins.
    void StretchToParent(float left = 0, float bottom = 0, float right = 0, float top = 0);
    Float2 size() const;
    // Sets the rectangle's size while keeping its anchors.
    void SetSize(Float2 size);
    void SetWidth(float w) { SetSize({w, size().y}); }
    void SetHeight(float h) { SetSize({size().x, h}); }
    // The rectangle in its own local space, around its pivot.
    Rect localRect() const;
    WorldTransform worldTransform() const;
    // The rectangle in screen layout units.
    Rect screenRect() const;
    // The same, given the parent's world transform: a walk that has it saves the climb to the
    // root.
    WorldTransform WorldTransformUnder(const WorldTransform& parentWorld) const;
    Rect ScreenRectUnder(const WorldTransform& parentWorld) const;

    // Where a widget lies, worked out from its parent's: a walk down the tree carries it from
    // parent to child, so that each step costs the same at any depth. The very numbers of
    // worldTransform(), localRect() and screenRect().
    struct Placement {
        WorldTransform world;
        Rect local;
        Rect screen;
    };
    // Given the parent's placement (null for a widget without a parent).
    Placement PlaceIn(const Placement* parent) const;
    // Climbs to the root for it, as screenRect() does.
    Placement placement() const;

    // Calls visit for each active child a walk inside `clip` (screen layout units) must visit,
    // in child order, with the child's placement: all of them, or, where the children are
    // culled, those that reach the clip. `self` is this widget's placement.
    void ForEachChildIn(const Rect& clip, const Placement& self,
                        const std::function<void(Widget&, const Placement&)>& visit) const;
    void ForEachChildIn(const Rect& clip, const std::function<void(Widget&)>& visit) const;

    // Looks shared by the visual kinds.
    Rgba color{1, 1, 1, 1};
    // Multiplies the alpha of this widget and everything under it.
    float groupAlpha = 1;
    // Whether hit-tests find this widget.
    bool raycastTarget = false;
    // Clips drawing and hit-testing of the children to this rectangle.
    bool clipChildren = false;
    // With clipChildren: the renderer may draw the children as one composed picture, kept
    // between frames and updated where their pixels change.
    bool composeChildren = false;
    // Lets the walks over the screen (drawing, the draw list, hit tests) leave out children
    // that lie outside the clip without visiting what they hold, so that a long list costs what
    // its visible rows cost. Each child must draw and take hits only inside its own rectangle
    // grown by kCullMargin units (its text included). Each: every child is looked at. Column:
    // besides, the active children run down the screen in child order (rows of a list), and
    // those across the clip are found by halving. Row: they run left to right.
    enum class ChildCulling { None, Each, Column, Row };
    ChildCulling childCulling = ChildCulling::None;
    static constexpr float kCullMargin = 8;
    // Whether pressing it gives it input focus.
    bool selectable = false;

    // Components.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Deep copy of this widget, its children and their components, placed under `parent`.
    Widget* Clone(Widget* parent) const;
    // Takes the widget out of the tree now and frees it at the end of the frame.
    void Destroy();
    bool destroyed() const { return destroyed_; }

    // Finds a descendant (or this) by name; the active one wins when names repeat.
    Widget* Find(const std::string& name);
    void ForEach(const std::function<void(Widget&)>& fn);

protected:
    // Copies this widget's own properties (not children or components).
    virtual std::unique_ptr<Widget> CloneSelf() const;
    void CopyBaseTo(Widget& target) const;

private:
    // The pieces of the layout, each from what the parent gives.
    Float2 SizeIn(const Rect& parentLocal) const;
    Rect RectOfSize(Float2 size) const;
    WorldTransform TransformIn(const WorldTransform& parentWorld, const Rect& parentLocal) const;
    Widget* CloneInto(Widget* parent, CloneMap& map) const;
    void CloneComponents(const Widget& source, const CloneMap& map);
    Rect ParentRect() const;

    std::string name_;
    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
};

// The root of the widget tree: the whole screen, units::kReferenceWidth wide, with its origin at
// the bottom-left corner.
class ScreenRoot : public Widget {
public:
    ScreenRoot(Int2 screenPixels);
    Int2 screenPixels() const { return screenPixels_; }
    // Screen pixels per layout unit.
    float pixelsPerUnit() const {
        return static_cast<float>(screenPixels_.x) / units::kReferenceWidth;
    }
    Float2 UnitsFromPixels(Float2 px) const;
    Float2 PixelsFromUnits(Float2 units) const;

private:
    Int2 screenPixels_;
};

}  // namespace bw

/*
 * Flattens the widget tree into entries in draw order, each with a hash of what sets its look and
 * the box of pixels it may touch, and compares two such lists to find what to redraw. Collect
 * sends a Walker down from the root's children; a widget's entry goes in before those of its
 * children, so a subtree is one unbroken run. ForEachChange walks an old and a new list side by
 * side, and Damage joins its reports into one box. The comparison uses widget addresses only as
 * identities and never reads the widgets.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

#include "platform/pixel_texture.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// Folds values in eight bytes at a time, each word spread by a 64-bit mixer first (the
// finaliser of splitmix64), so that any change of a value changes the sum.
class Hasher {
public:
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            Word(w);
        }
        if (n > 0) {
            uint64_t w = 0;
            std::memcpy(&w, p, n);
            // A tail has at most seven bytes, which on a little-endian machine leaves the top byte
            // clear for its length; a tail of one zero byte then differs from one of two.
            Word(w ^ (uint64_t{n} << 56));
        }
    }
    template <typename T>
    void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Add(const std::string& s) {
        // The length goes first so that text cannot slide between neighbouring strings: "ab" then
        // "c" must not hash like "a" then "bc".
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    void Add(Float2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const Rgba& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void AddTexture(const PixelTexture* t, bool withContents = true) {
        if (!t) {
            Add(uint64_t{0});
            return;
        }
        Add(t->id());
        // Without the version, new pixels applied to the same texture leave the hash as it was; a
        // different texture or size still changes it.
        if (withContents) Add(t->appliedVersion());
        Add(t->width());
        Add(t->height());
    }
    uint64_t value() const { return h_; }

private:
    void Word(uint64_t w) {
        // The finaliser alone would turn a zero word into zero; the constant prevents that.
        w += 0x9e3779b97f4a7c15ull;
        w = (w ^ (w >> 30)) * 0xbf58476d1ce4e5b9ull;
        w = (w ^ (w >> 27)) * 0x94d049bb133111ebull;
        w ^= w >> 31;
        // The running sum is multiplied after each word, so the order of the values counts as
        // well.
        h_ = (h_ ^ w) * 0x100000001b3ull + (h_ >> 29);
    }

    uint64_t h_ = 1469598103934665603ull;
};

struct Walker {
    float pixelsPerUnit = 1;
    int screenW = 0, screenH = 0;
    double time = 0;
    double nextChange = std::numeric_limits<double>::infinity();
    using Entry = DrawList::Entry;
    std::vector<Entry>* out = nullptr;
    int composed = 0;  // depth inside widgets that compose their children

    // Layout y grows upwards and pixel rows grow downwards, so the top edge comes from max.y. At
    // 1.5 pixels per unit on a screen 1600 high, the rectangle from (40, 200) to (640, 700) gives
    // {59, 549, 961, 1301}, margin included.
    PixelBox Box(const Rect& r) const {
        float k = pixelsPerUnit;
        float x = r.min.x * k, y = static_cast<float>(screenH) - r.max.y * k;
        float w = r.width() * k, h = r.height() * k;
        // One pixel more on every side: backends round positions each in their own way.
        return {static_cast<int>(std::floor(x)) - 1, static_cast<int>(std::floor(y)) - 1,
                static_cast<int>(std::ceil(x + w)) + 1, static_cast<int>(std::ceil(y + h)) + 1};
    }

    // A clip in screen layout units, for culled children.
    Rect UnitsOf(const PixelBox& b) const {
        // Undoes the scaling and the flip of Box, without its margin: y1, the lower edge on
        // screen, becomes min.y.
        float k = pixelsPerUnit;
        float h = static_cast<float>(screenH);
        return {{static_cast<float>(b.x0) / k, (h - static_cast<float>(b.y1)) / k},
                {static_cast<float>(b.x1) / k, (h - static_cast<float>(b.y0)) / k}};
    }

    // Appends the entry of w and then those of its subtree. The clip is what the ancestors leave
    // visible, and the alpha is their product, so fading a parent changes the hashes of everything
    // under it.
    void Visit(const Widget& w, float parentAlpha, const PixelBox& clip,
               const Widget::Placement& place) {
        if (!w.active() || w.destroyed()) return;
        float alpha = parentAlpha * w.groupAlpha;
        const auto* button = AsButton(w);
        const auto* field = AsTextField(w);
        if (button && !button->interactable) alpha *= button->disabledAlpha;
        if (field && !field->interactable) alpha *= 0.5f;
        // A widget that shows nothing gets no entry, and neither do its children. To ForEachChange
        // they look removed, which is how hiding a widget damages the place where it was.
        if (alpha <= 0.0f) return;

        const Rect units = place.screen;
        PixelBox box = Box(units);
        Hasher h;
        h.Add(static_cast<int>(w.kind()));
        h.Add(alpha);
        h.Add(units.min);
        h.Add(units.max);
        // The scale is hashed apart from the rectangle because text size depends on it even where
        // the rectangle stays the same.
        h.Add(place.world.scale.y);
        h.Add(w.color);
        h.Add(w.clipChildren);

        switch (w.kind()) {
            case WidgetKind::PictureView:
            case WidgetKind::Button:
            case WidgetKind::TextField:
            case WidgetKind::ScrollView: {
                const auto& pv = static_cast<const PictureView&>(w);
                h.Add(pv.sprite.get());
                if (pv.sprite) {
                    // Inside a composing widget the texture's version is left out, so new pixels
                    // alone in a picture there report no change here.
                    h.AddTexture(pv.sprite->texture.get(), composed == 0);
                    h.Add(pv.sprite->pixelsPerUnit);
                    h.Add(pv.sprite->pivot);
                }
                h.Add(static_cast<int>(pv.mode));
                h.Add(pv.unitsPerReferenceUnit);
                h.Add(pv.sliceTexels);
                h.Add(pv.sliceUnits);
                if (button) {
                    h.Add(button->pressed);
                    h.Add(button->pressedColor);
                }
                break;
            }
            case WidgetKind::TextureView:
                h.AddTexture(static_cast<const TextureView&>(w).texture.get(), composed == 0);
                break;
            case WidgetKind::Label: {
                const auto& l = static_cast<const Label&>(w);
                h.Add(l.text);
                h.Add(l.fontSize);
                h.Add(l.bold);
                h.Add(static_cast<int>(l.align));
                // A label's text is not clipped to its rectangle: allow for the text's extent.
                float text = l.fontSize * pixelsPerUnit * place.world.scale.y;
                // With font size 26, 1.5 pixels per unit and scale 1 the text is 39 pixels high,
                // so the box grows by 41 above and below. Sideways it takes the whole width of the
                // clip, as the text is not measured here.
                int grow = static_cast<int>(std::ceil(text)) + 2;
                box = {clip.x0, box.y0 - grow, clip.x1, box.y1 + grow};
                break;
            }
            case WidgetKind::Panel:
                break;
        }
        if (field) {
            h.Add(field->text());
            h.Add(field->placeholder);
            h.Add(field->fontSize);
            h.Add(field->textColor);
            h.Add(field->placeholderColor);
            h.Add(field->focused());
            if (field->focused()) {
                // Hashes whether the caret shows, not the time itself; otherwise a focused field
                // would count as changed in every list.
                h.Add(CaretShown(time));
                nextChange = std::min(nextChange, NextCaretChange(time));
            }
        }

        bool wholeOnly = false;
        if (w.kind() == WidgetKind::PictureView || w.kind() == WidgetKind::ScrollView) {
            const auto& pv = static_cast<const PictureView&>(w);
            wholeOnly = composed == 0 && pv.sprite && pv.mode == PictureView::Mode::Tiled;
        }
        // A panel draws nothing of its own: what it does to its children is in theirs.
        if (w.kind() == WidgetKind::Panel) box = {};
        // An index and not a reference: visiting the children appends to the same vector, which
        // may move its storage. The reference to this entry is taken only once they are done.
        const size_t at = out->size();
        const PixelBox shown = box.Intersect(clip);
        // The end at + 1 and the reach of its own box are already right for a widget without
        // children, which returns on the next line.
        out->push_back({&w, h.value(), shown, wholeOnly, at + 1, shown});

        if (w.children().empty()) return;
        PixelBox inner = clip;
        if (w.clipChildren) {
            // The renderer's clip: the rectangle grown to whole pixels.
            float k = pixelsPerUnit;
            float x = units.min.x * k, y = static_cast<float>(screenH) - units.max.y * k;
            PixelBox own{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                         static_cast<int>(std::ceil(x + units.width() * k)),
                         static_cast<int>(std::ceil(y + units.height() * k))};
            inner = clip.Intersect(own);
        }
        bool composes = w.clipChildren && w.composeChildren;
        composed += composes;
        // The clip goes along in layout units so that a culling widget can leave out children
        // beyond it; those get no entries.
        w.ForEachChildIn(UnitsOf(inner), place, [&](Widget& child, const Widget::Placement& p) {
            Visit(child, alpha, inner, p);
        });
        composed -= composes;
        Entry& self = (*out)[at];
        self.subtreeEnd = out->size();
        // A composed picture covers its whole clip.
        if (composes) self.subtreeReach = self.subtreeReach.Union(inner);
        // Hops from one direct child to the next through subtreeEnd; each child's reach already
        // takes in its own descendants.
        for (size_t i = at + 1; i < self.subtreeEnd; i = (*out)[i].subtreeEnd)
            self.subtreeReach = self.subtreeReach.Union((*out)[i].subtreeReach);
    }
};

}  // namespace

PixelBox PixelBox::Union(const PixelBox& o) const {
    // An empty box adds nothing to a union, so a sum can start from a default box without pulling
    // in the corner at (0, 0).
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::Intersect(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Boxes that miss each other give crossed edges, as {0, 0, 10, 10} and {20, 0, 30, 10} give
    // {20, 0, 10, 10}. Returning the default box makes such empty results compare equal.
    if (r.empty()) return {};
    return r;
}

bool CaretShown(double t) {
    return std::fmod(t, 1.0) < 0.6;
}

// From 3.25 the caret next changes at 3.6, when it goes out; from 3.75 at 4.0, when it comes back.
double NextCaretChange(double t) {
    double phase = std::fmod(t, 1.0);
    return t + (phase < 0.6 ? 0.6 - phase : 1.0 - phase);
}

// The root itself gets no entry. The time of the next change stays infinite when no visited text
// field has the focus.
DrawList DrawList::Collect(const ScreenRoot& root, double timeSeconds) {
    DrawList list;
    list.screenW_ = root.screenPixels().x;
    list.screenH_ = root.screenPixels().y;
    Walker walker;
    walker.pixelsPerUnit = root.pixelsPerUnit();
    walker.screenW = list.screenW_;
    walker.screenH = list.screenH_;
    walker.time = timeSeconds;
    walker.out = &list.entries_;
    PixelBox screen{0, 0, list.screenW_, list.screenH_};
    const Widget::Placement top = root.placement();
    for (const auto& child : root.children())
        walker.Visit(*child, 1.0f, screen, child->PlaceIn(&top));
    list.nextTimedChange_ = walker.nextChange;
    return list;
}

// A linear search from the given index; the number of entries is returned when the widget is not
// found.
size_t DrawList::Find(const Widget* widget, size_t from) const {
    for (size_t i = from; i < entries_.size(); ++i)
        if (entries_[i].widget == widget) return i;
    return entries_.size();
}

bool DrawList::ForEachChange(const DrawList& before, const DrawList& after,
                             const std::function<void(const PixelBox&)>& changed) {
    // Boxes of two screen sizes cannot be compared, so nothing is reported and the caller has to
    // treat the whole screen as changed.
    if (before.screenW_ != after.screenW_ || before.screenH_ != after.screenH_) return false;
    const auto& a = before.entries_;
    const auto& b = after.entries_;
    auto report = [&changed](const Entry& e) {
        if (!e.box.empty()) changed(e.box);
    };
    // Walk both lists in draw order. Entries that came or went (rows scrolled into or out of a
    // culled list) count, and the rest keep their order, so the walk goes on past them. Where
    // two widgets changed places in the order, everything drawn in either from there on may
    // have moved in the stacking order, so all of it counts.
    std::unordered_set<const Widget*> inBefore, inAfter;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].widget == b[j].widget) {
            // Both boxes count: the old one to uncover what lay beneath, the new one to draw the
            // widget where it is now. The box is compared too because the hash leaves out the
            // clip.
            if (a[i].hash != b[j].hash || a[i].box != b[j].box) {
                report(a[i]);
                report(b[j]);
            }
            ++i, ++j;
            continue;
        }
        // Built at the first mismatch only, so lists with the same widgets in the same order never
        // pay for the sets.
        if (inBefore.empty()) {
            for (const Entry& e : a)
                inBefore.insert(e.widget);
            for (const Entry& e : b)
                inAfter.insert(e.widget);
        }
        // From A B C to B C D, A is reported as gone, B and C are matched, and D is left for the
        // last loop. From A B to B A both widgets are in both lists, so the walk stops and all
        // four boxes are reported.
        if (!inAfter.contains(a[i].widget)) {
            report(a[i++]);
        } else if (!inBefore.contains(b[j].widget)) {
            report(b[j++]);
        } else {
            break;
        }
    }
    for (; i < a.size(); ++i)
        report(a[i]);
    for (; j < b.size(); ++j)
        report(b[j]);
    return true;
}

// No value means the screen size changed; an empty box means that there is nothing to redraw.
std::optional<PixelBox> DrawList::Damage(const DrawList& before, const DrawList& after) {
    PixelBox damage;
    if (!ForEachChange(before, after, [&damage](const PixelBox& b) { damage = damage.Union(b); }))
        return std::nullopt;
    return GrowForWholeOnly(after, damage);
}

PixelBox DrawList::GrowForWholeOnly(const DrawList& list, PixelBox damage) {
    if (damage.empty()) return damage;
    // Growing may reach further such pictures; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        PixelBox grown = damage;
        // Damage that touches a corner of such a picture takes in its whole box. Growth counts at
        // once for later entries, while an earlier entry it newly reaches is found in the next
        // round.
        for (const Entry& e : list.entries_)
            if (e.wholeOnly && !e.box.Intersect(grown).empty()) grown = grown.Union(e.box);
        if (grown == damage) break;
        damage = grown;
    }
    return damage;
}

}  // namespace bw

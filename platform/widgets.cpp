/*
 * Implements copying for the visual widgets, text editing and scrolling. Each CloneSelf makes an
 * object of its own kind and copies its settings, going through CopyPictureTo for the kinds built
 * on PictureView. Text edits keep the caret as a byte offset at the start of a UTF-8 character,
 * and change the text and caret before calling a handler, so the handler sees the finished state.
 * Scrolling moves the content's anchored position and then pulls it back to the viewport's edges.
 */
#include "platform/widgets.h"

#include <algorithm>
#include <cctype>

namespace bw {
namespace {

// Counts the bytes that start a character by leaving out continuation bytes (10xxxxxx), so a
// three-byte character counts once.
size_t CodePointCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Byte offset of the code point before `pos`.
size_t PrevCodePoint(const std::string& s, size_t pos) {
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80)
        --pos;
    return pos;
}

// Byte offset just after the code point at `pos`, or the text's size at or past the end. Before
// the end it moves on by at least one byte, which is what lets InsertText's loop finish.
size_t NextCodePoint(const std::string& s, size_t pos) {
    if (pos >= s.size()) return s.size();
    ++pos;
    while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

}  // namespace

void PictureView::CopyPictureTo(PictureView& t) const {
    CopyBaseTo(t);
    // The sprite is a shared pointer: the copy shows the same Sprite object, and a change made to
    // that object appears in both.
    t.sprite = sprite;
    t.mode = mode;
    t.unitsPerReferenceUnit = unitsPerReferenceUnit;
    t.sliceTexels = sliceTexels;
    t.sliceUnits = sliceUnits;
}

std::unique_ptr<Widget> PictureView::CloneSelf() const {
    auto w = std::make_unique<PictureView>();
    CopyPictureTo(*w);
    return w;
}

std::unique_ptr<Widget> TextureView::CloneSelf() const {
    auto w = std::make_unique<TextureView>();
    CopyBaseTo(*w);
    w->texture = texture;
    return w;
}

std::unique_ptr<Widget> Label::CloneSelf() const {
    auto w = std::make_unique<Label>();
    CopyBaseTo(*w);
    w->text = text;
    w->fontSize = fontSize;
    w->bold = bold;
    w->align = align;
    return w;
}

Button::Button(std::string name) : PictureView(std::move(name)) {
    raycastTarget = true;
    selectable = true;
}

// The pressed state is not copied, so a button cloned while held down starts released. The click
// handler is copied with its captures, which still refer to whatever the original's did.
std::unique_ptr<Widget> Button::CloneSelf() const {
    auto w = std::make_unique<Button>();
    CopyPictureTo(*w);
    w->interactable = interactable;
    w->onClick = onClick;
    w->pressedColor = pressedColor;
    w->disabledAlpha = disabledAlpha;
    return w;
}

TextField::TextField(std::string name) : PictureView(std::move(name)) {
    raycastTarget = true;
    selectable = true;
}

std::unique_ptr<Widget> TextField::CloneSelf() const {
    auto w = std::make_unique<TextField>();
    CopyPictureTo(*w);
    w->text_ = text_;
    // The copy starts without focus and with its caret at the end, wherever the original's caret
    // stood.
    w->caret_ = text_.size();
    w->interactable = interactable;
    w->content = content;
    w->characterLimit = characterLimit;
    w->placeholder = placeholder;
    w->fontSize = fontSize;
    w->textColor = textColor;
    w->placeholderColor = placeholderColor;
    w->onValueChanged = onValueChanged;
    w->onSubmit = onSubmit;
    return w;
}

void TextField::SetTextWithoutNotify(std::string text) {
    text_ = std::move(text);
    caret_ = text_.size();
}

void TextField::SetText(std::string text) {
    // Setting the same text reports nothing, so a handler that writes back the value it was given
    // does not call itself again.
    if (text == text_) return;
    SetTextWithoutNotify(std::move(text));
    if (onValueChanged) onValueChanged(text_);
}

// Judges the whole text as it would be after an edit, since a sign is valid only by its place: a 5
// put before "-12" gives "5-12", which is refused. Empty text and a lone "-" pass an integer
// field, so a negative number can be begun.
bool TextField::Accepts(const std::string& candidate) const {
    if (characterLimit > 0 && CodePointCount(candidate) > static_cast<size_t>(characterLimit))
        return false;
    if (content == Content::Integer) {
        for (size_t i = 0; i < candidate.size(); ++i) {
            char c = candidate[i];
            bool sign = c == '-' && i == 0;
            // The cast matters: bytes of non-ASCII characters may be negative as char, and isdigit
            // is undefined for those.
            if (!sign && !std::isdigit(static_cast<unsigned char>(c))) return false;
        }
    }
    return true;
}

void TextField::SetCaret(size_t byteOffset) {
    caret_ = std::min(byteOffset, text_.size());
    // UTF-8 continuation bytes are 10xxxxxx.
    while (caret_ > 0 && caret_ < text_.size() &&
           (static_cast<unsigned char>(text_[caret_]) & 0xC0) == 0x80)
        --caret_;
}

void TextField::Focus() {
    // Focusing a field again leaves the caret where the user put it.
    if (focused_) return;
    focused_ = true;
    caret_ = text_.size();
}

void TextField::Blur() {
    if (!focused_) return;
    // Cleared before the handler runs, so a Blur called from inside it returns at once and does
    // not submit twice. The text is submitted even when it did not change.
    focused_ = false;
    if (onSubmit) onSubmit(text_);
}

void TextField::InsertText(const std::string& utf8) {
    if (!focused_ || !interactable) return;
    // Typed text may come several characters at once; keep each character that fits.
    std::string result = text_;
    // Edits go to a local text and caret, so a long insertion is reported once at the end and not
    // for each character.
    size_t caret = std::min(caret_, result.size());
    size_t i = 0;
    while (i < utf8.size()) {
        size_t next = NextCodePoint(utf8, i);
        std::string ch = utf8.substr(i, next - i);
        i = next;
        // Line breaks and tabs are dropped from a one-line field, whatever its content rule.
        if (ch == "\n" || ch == "\r" || ch == "\t") continue;
        std::string candidate = result;
        candidate.insert(caret, ch);
        // A refused character is skipped and the rest still tried: "-12a3" in an empty integer
        // field becomes "-123". The caret moves only past accepted characters, by their length in
        // bytes.
        if (!Accepts(candidate)) continue;
        result = std::move(candidate);
        caret += ch.size();
    }
    if (result == text_) return;
    text_ = std::move(result);
    caret_ = caret;
    if (onValueChanged) onValueChanged(text_);
}

void TextField::HandleKey(Key key) {
    if (!focused_ || !interactable) return;
    caret_ = std::min(caret_, text_.size());
    switch (key) {
        case Key::Backspace: {
            if (caret_ == 0) return;
            // Removes a whole character: in a text of one single-byte and one two-byte character,
            // the caret at 3 goes back to 1 and two bytes are erased.
            size_t from = PrevCodePoint(text_, caret_);
            text_.erase(from, caret_ - from);
            caret_ = from;
            if (onValueChanged) onValueChanged(text_);
            return;
        }
        case Key::Delete: {
            if (caret_ >= text_.size()) return;
            size_t to = NextCodePoint(text_, caret_);
            // What follows moves up to the caret, so its offset stays valid unchanged.
            text_.erase(caret_, to - caret_);
            if (onValueChanged) onValueChanged(text_);
            return;
        }
        case Key::Left:
            caret_ = PrevCodePoint(text_, caret_);
            return;
        case Key::Right:
            caret_ = NextCodePoint(text_, caret_);
            return;
        case Key::Home:
            caret_ = 0;
            return;
        case Key::End:
            caret_ = text_.size();
            return;
        // Other keys, Return among them, change nothing here.
        default:
            return;
    }
}

ScrollView::ScrollView(std::string name) : PictureView(std::move(name)) {
    raycastTarget = true;
    clipChildren = true;
}

std::unique_ptr<Widget> ScrollView::CloneSelf() const {
    auto w = std::make_unique<ScrollView>();
    CopyPictureTo(*w);
    w->horizontal = horizontal;
    w->vertical = vertical;
    w->wheelStep = wheelStep;
    return w;
}

void ScrollView::ScrollBy(Float2 delta) {
    if (!content) return;
    // Movement along an axis that is switched off is dropped.
    if (horizontal) content->anchoredPosition.x += delta.x;
    if (vertical) content->anchoredPosition.y += delta.y;
    ClampContent();
}

void ScrollView::ClampContent() {
    if (!content) return;
    // Keep the content covering the viewport where it can; a small content sits at its start.
    Rect view = screenRect();
    Rect c = content->screenRect();
    float scale = content->worldTransform().scale.x;
    // The shifts below are divided by the scale, so content scaled to nothing is left where it is.
    if (scale == 0) return;
    if (horizontal) {
        // Content wider than the view cannot leave a gap at both sides, so one correction is
        // enough. With a view from 0 to 100, content from 20 to 220 shifts by -20 and content from
        // -150 to 50 shifts by 50.
        float shift = 0;
        if (c.width() <= view.width())
            shift = view.min.x - c.min.x;
        else if (c.min.x > view.min.x)
            shift = view.min.x - c.min.x;
        else if (c.max.x < view.max.x)
            shift = view.max.x - c.max.x;
        content->anchoredPosition.x += shift / scale;
    }
    if (vertical) {
        // The y axis points up, so the start is the top edge: short content is aligned there, and
        // for tall content a gap at the top is looked for before one at the bottom.
        float shift = 0;
        if (c.height() <= view.height())
            shift = view.max.y - c.max.y;
        else if (c.max.y < view.max.y)
            shift = view.max.y - c.max.y;
        else if (c.min.y > view.min.y)
            shift = view.min.y - c.min.y;
        content->anchoredPosition.y += shift / scale;
    }
}

}  // namespace bw

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/input.h"
#include "platform/pixel_texture.h"
#include "platform/widget.h"

namespace bw {

// A picture made from a texture: its pivot and its density in texels per reference unit.
struct Sprite {
    TexturePtr texture;
    Float2 pivot{0, 0};
    float pixelsPerUnit = 100;
};
using SpritePtr = std::shared_ptr<Sprite>;

inline SpritePtr MakeSprite(TexturePtr texture, float pixelsPerUnit, Float2 pivot = {0, 0}) {
    return std::make_shared<Sprite>(Sprite{std::move(texture), pivot, pixelsPerUnit});
}

// Shows a sprite stretched, sliced or tiled over its rectangle, or a plain colour without one.
class PictureView : public Widget {
public:
    enum class Mode { Simple, Sliced, Tiled };
    using Widget::Widget;
    WidgetKind kind() const override { return WidgetKind::PictureView; }

    SpritePtr sprite;
    Mode mode = Mode::Simple;
    // Layout units per reference unit when tiling: a tile of n texels at density d is
    // n ÷ d × unitsPerReferenceUnit units long.
    float unitsPerReferenceUnit = 1;
    // Sliced: the border kept unscaled, in texels of the sprite and in layout units on screen.
    int sliceTexels = 0;
    float sliceUnits = 0;

protected:
    std::unique_ptr<Widget> CloneSelf() const override;
    void CopyPictureTo(PictureView& target) const;
};

// Shows a pixel texture by reference, stretched over its rectangle with point filtering.
class TextureView : public Widget {
public:
    using Widget::Widget;
    WidgetKind kind() const override { return WidgetKind::TextureView; }

    TexturePtr texture;

protected:
    std::unique_ptr<Widget> CloneSelf() const override;
};

enum class TextAlign { Left, Center, Right };

// One line of text.
class Label : public Widget {
public:
    using Widget::Widget;
    WidgetKind kind() const override { return WidgetKind::Label; }

    std::string text;
    float fontSize = 28;  // layout units
    bool bold = false;
    TextAlign align = TextAlign::Center;

protected:
    std::unique_ptr<Widget> CloneSelf() const override;
};

// A picture that can be pressed; it reports a click when released over itself.
class Button : public PictureView {
public:
    explicit Button(std::string name = {});
    WidgetKind kind() const override { return WidgetKind::Button; }

    bool interactable = true;
    std::function<void()> onClick;
    // Looks while pressed and while not interactable.
    Rgba pressedColor{0.8f, 0.8f, 0.8f, 1};
    float disabledAlpha = 0.35f;

    // Set by the input system while a pointer holds it down.
    bool pressed = false;

protected:
    std::unique_ptr<Widget> CloneSelf() const override;
};

// An editable line of text with input focus and a caret.
class TextField : public PictureView {
public:
    enum class Content { Standard, Integer };
    explicit TextField(std::string name = {});
    WidgetKind kind() const override { return WidgetKind::TextField; }

    const std::string& text() const { return text_; }
    // Replaces the text without change events, as code does when it corrects a field.
    void SetTextWithoutNotify(std::string text);
    // Replaces the text and reports the change, as typing does.
    void SetText(std::string text);

    bool interactable = true;
    Content content = Content::Standard;
    int characterLimit = 0;  // 0: no limit, else the most characters (code points)
    std::string placeholder;
    float fontSize = 30;
    Rgba textColor{1, 1, 1, 1};
    Rgba placeholderColor{1, 1, 1, 0.4f};

    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onSubmit;

    bool focused() const { return focused_; }
    size_t caret() const { return caret_; }
    // Moves the caret to a byte offset of the text, kept inside it and at a character's start.
    void SetCaret(size_t byteOffset);

    // Called by the input system.
    void Focus();
    void Blur();
    void InsertText(const std::string& utf8);
    void HandleKey(Key key);

protected:
    std::unique_ptr<Widget> CloneSelf() const override;

private:
    bool Accepts(const std::string& candidate) const;
    std::string text_;
    size_t caret_ = 0;  // byte offset
    bool focused_ = false;
};

// A viewport that shows part of its content and scrolls it by drag and by wheel.
class ScrollView : public PictureView {
public:
    explicit ScrollView(std::string name = {});
    WidgetKind kind() const override { return WidgetKind::ScrollView; }

    Widget* content = nullptr;
    bool horizontal = false;
    bool vertical = true;
    float wheelStep = 60;  // layout units per wheel notch

    // Moves the content by a distance in layout units, kept inside the viewport.
    void ScrollBy(Float2 delta);
    void ClampContent();

protected:
    std::unique_ptr<Widget> CloneSelf() const override;
};

// The widget as a button or a text field, or null, told by its kind: the walks of the tree
// at every frame ask it of every widget, and a dynamic cast costs more than the rest of a visit.
template <typename W>
auto* AsButton(W& w) {
    using B = std::conditional_t<std::is_const_v<W>, const Button, Button>;
    return w.kind() == WidgetKind::Button ? static_cast<B*>(&w) : nullptr;
}
template <typename W>
auto* AsTextField(W& w) {
    using F = std::conditional_t<std::is_const_v<W>, const TextField, TextField>;
    return w.kind() == WidgetKind::TextField ? static_cast<F*>(&w) : nullptr;
}

}  // namespace bw

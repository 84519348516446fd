#pragma once

#include <functional>
#include <string>

#include "app/icons.h"
#include "platform/widgets.h"

// Small builders for the scene: themed buttons, labels, panels and fields.
namespace bw::kit {

// A rounded rectangle sprite for sliced pictures (filled, or a ring of the given width).
SpritePtr RoundedSprite();
SpritePtr RingSprite();

// Places a widget by its centre, in its parent's bottom-left frame of reference.
void PlaceAt(Widget& w, Float2 center, Float2 size);

PictureView* Panel(Widget& parent, const std::string& name, Rgba color, bool rounded);

Label* Text(Widget& parent, const std::string& name, const std::string& text, float fontSize,
            Rgba color = {0.91f, 0.92f, 0.94f, 1}, TextAlign align = TextAlign::Center);

// A rounded button with an optional icon (drawn at iconSize units) and an optional caption.
Button* IconButton(Widget& parent, const std::string& name, Icon icon, float iconSize,
                   std::function<void()> onClick);
Button* TextButton(Widget& parent, const std::string& name, const std::string& caption,
                   float fontSize, std::function<void()> onClick);

// An icon picture (not clickable) centred in its parent.
PictureView* IconPicture(Widget& parent, Icon icon, float size);

TextField* Field(Widget& parent, const std::string& name, const std::string& placeholder,
                 float fontSize);

// A list that scrolls up and down inside `well` (8 units in from its edges), named
// PREFIX.list; returns its content, PREFIX.content, which grows down from the top.
Widget* VerticalList(Widget& well, const std::string& prefix);

// A small tiled checkerboard behind transparent colours.
PictureView* Checker(Widget& parent, float cellUnits);

}  // namespace bw::kit

#pragma once

#include "platform/pixel_texture.h"

namespace bw {

// The program's icons, drawn as pixel art in code (16 × 16, transparent background).
enum class Icon {
    // Tools, by tool index.
    Pencil,
    Eraser,
    Dropper,
    Line,
    Box,
    Circle,
    Bucket,
    Outline,
    Shadow,
    Copy,
    Paste,
    RectSelect,
    Lasso,
    MagicWand,
    // Editor buttons.
    Undo,
    Redo,
    Grid,
    Onion,
    PrevFrame,
    NextFrame,
    Settings,
    // The phone's button that opens the menu buttons in a sheet.
    More,
    // Menu buttons.
    ColorMenu,
    NewImage,
    Animation,
    Save,
    Files,
    // Inside menus.
    Close,
    Plus,
    Duplicate,
    Delete,
    MoveLeft,
    MoveRight,
    Play,
    Pause,
    Up,
    Home,
    External,
    Import,
    Folder,
    Picture,
    Tick,
    Export,
    Gif,
    Sheet,
    // The canvas's own controls.
    ZoomIn,
    ZoomOut,
    Precision,
    PrecisionDraw,
    // The layers panel: its button, the moves and the merge, and each row's eye and lock, on and
    // off.
    Layers,
    Down,
    MergeDown,
    Visible,
    Hidden,
    Locked,
    Unlocked,
    // The symmetry button, by the axes it shows, and the handle that drags them.
    MirrorVertical,
    MirrorHorizontal,
    MirrorBoth,
    AxisGrip,
    // The selection bar.
    FlipX,
    FlipY,
    Rotate,
    Scale,
    Cut,
    SelectAll,
    SelectNone,
    Invert,
    // The canvas menu.
    Canvas,
    Crop,
    Resize,
    // The projects screen's button: the works kept, stacked.
    Projects,
    Count
};

// A shared texture per icon, made on first use; white-on-transparent parts can be tinted.
TexturePtr IconTexture(Icon icon);

// The ASCII art of an icon, rows from the top, and the colour of each character.
const char* const* IconArt(Icon icon);
Rgba IconColor(char c);

}  // namespace bw

#pragma once

#include <vector>

#include "platform/engine.h"

namespace bw {

class Button;
class PixelEditor;
class Widget;

// Keeps the controls over the canvas in step with the editor: the selection bar shows while a
// selection tool is in use or something is selected, each of its buttons enabled while it would
// do something, its ring on the selection tool in use; the scale handle sits on the selection's
// top-right corner while a selection tool is in use; all of them give way to a menu.
class SelectionControls : public Component {
public:
    // Called after every step of the frame, so that they show what the frame did.
    void LateUpdate() override;
    void Start() override { LateUpdate(); }

    PixelEditor* editor = nullptr;
    Widget* bar = nullptr;
    Widget* marker = nullptr;
    Widget* handle = nullptr;
    // The buttons of the tools over the canvas, by tool index from the first of them.
    std::vector<Button*> toolButtons;
    int firstTool = 0;
    // The bar's buttons that act on a selection, on floating pixels, and the paste.
    std::vector<Button*> needSelection;
    std::vector<Button*> needFloating;
    Button* paste = nullptr;
};

}  // namespace bw

#pragma once

#include "platform/engine.h"

namespace bw {

class PixelEditor;

// A panel that opens over the canvas. Open and Close carry out what every menu shares: set up
// once, one menu over the canvas at a time, the cover that stops canvas input, the tap delay and
// the banner; a menu adds its own work in the hooks and states what opening it means in policy().
class Menu : public Component {
public:
    // What opening a menu does to the editing screen.
    struct Policy {
        // Canvas input and swatches wait ten frames once the canvas is uncovered again.
        bool delaysCanvas = false;
        // Where the banner hides while drawing, it shows while the menu is open.
        bool showsBanner = false;
    };

    // Closes the menu open over the canvas, if it is another, and opens this one. Opening an
    // open menu runs its hook again (the tool settings reload their tool's settings).
    void Open();
    // Hides the menu and uncovers the canvas; nothing happens when it is closed already.
    void Close();
    // The menu's own active flag (its scene object).
    bool isOpen() const;

    // Called at the first opening, before anything else.
    virtual void Initialize();

    bool initialized = false;
    // Scene input: the editor whose canvas the menu covers.
    PixelEditor* editor = nullptr;

protected:
    // Called when the menu opens, once it covers the canvas and is shown.
    virtual void OnOpen() {}
    // Called when the menu closes, before it is hidden.
    virtual void OnClose() {}
    // What opening this menu does; by default only the cover.
    virtual Policy policy() const { return {}; }
};

}  // namespace bw

#pragma once

#include "platform/engine.h"

namespace bw {

// A panel that opens over the canvas. Concrete menus override all three operations and do the
// base steps themselves, adding their own work.
class Menu : public Component {
public:
    // Called at the first opening.
    virtual void Initialize();
    // Called to show the menu.
    virtual void Open();
    // Called to hide the menu.
    virtual void Close();

    // The menu's own active flag (its scene object).
    bool isOpen() const;

    bool initialized = false;
};

}  // namespace bw

#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace bw {

class TextField;

// Makes a new blank frame of a typed size and makes it the current frame.
class NewImageMenu : public Menu {
public:
    // Called at the first opening.
    void Initialize() override;
    // Called once per frame while open: keeps both fields within 1 to 256.
    void Update() override;
    double NextFrameDue() const override;

    // The create button: builds the frame from the two fields and closes the menu.
    void CreateNew();

    // The largest side of a new frame, and the side used when neither field holds a size.
    static constexpr int32_t kMaxSide = 256;
    static constexpr int32_t kDefaultSide = 16;
    // The fields are checked in every this many frames.
    static constexpr int32_t kCheckEvery = 11;

    TextField* xInput = nullptr;
    TextField* yInput = nullptr;

protected:
    // It delays canvas input when it closes and shows the banner where that hides.
    Policy policy() const override { return {.delaysCanvas = true, .showsBanner = true}; }

private:
    int32_t tick = 0;
};

}  // namespace bw

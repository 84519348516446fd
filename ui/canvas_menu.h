#pragma once

#include <array>
#include <cstdint>

#include "ui/menu.h"

namespace bw {

class Button;
class Label;
class TextField;

// Changes the canvas of the whole work or of the frame shown: a new size, its pixels kept about
// one of nine anchors; a crop to the selection or to what is drawn; flips and a quarter turn.
// Each is one step of the history, after which the menu closes on the result.
class CanvasMenu : public Menu {
public:
    static constexpr int32_t kMaxSide = 256;
    static constexpr int32_t kCentre = 4;
    static constexpr int32_t kCheckEvery = 11;

    // Called once per frame while open: keeps both fields within 1 to 256.
    void Update() override;
    double NextFrameDue() const override;

    // The buttons.
    void Resize();
    void Crop();
    void Flip(bool horizontal);
    void Rotate();
    // 0 to 8 in reading order from the top left.
    void SetAnchor(int32_t anchor);
    int32_t anchor() const { return anchor_; }
    // The whole work, or the frame shown.
    void SetWholeWork(bool whole);
    bool wholeWork() const { return wholeWork_; }

    TextField* widthInput = nullptr;
    TextField* heightInput = nullptr;
    std::array<Button*, 9> anchors{};
    Label* scopeLabel = nullptr;

protected:
    // Called when the menu opens: the fields show the size of the frame shown.
    void OnOpen() override;
    Policy policy() const override { return {.delaysCanvas = true}; }

private:
    void ShowChoices();
    int32_t anchor_ = kCentre;
    bool wholeWork_ = true;
    int32_t tick_ = 0;
};

}  // namespace bw

#include "ui/color_menu.h"

#include "editor/pixel_editor.h"

namespace bw {

void ColorMenu::Initialize() { initialized = true; }

void ColorMenu::Open() {
    if (!initialized) Initialize();
    PixelEditor::instance->covered = true;
    widget()->SetActive(true);
}

void ColorMenu::Close() {
    widget()->SetActive(false);
    PixelEditor::instance->covered = false;
}

}  // namespace bw

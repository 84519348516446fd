#include "ui/tool_setting_menu.h"

#include "editor/pixel_editor.h"

namespace bw {

void ToolSettingMenu::Initialize() { initialized = true; }

void ToolSettingMenu::Open() {
    if (!initialized) Initialize();
    PixelEditor::instance->covered = true;
    widget()->SetActive(true);
}

void ToolSettingMenu::Close() {
    widget()->SetActive(false);
    PixelEditor::instance->covered = false;
}

}  // namespace bw

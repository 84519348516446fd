#include "storage/file_menu.h"

#include "editor/pixel_editor.h"

namespace bw {

void FileMenu::Initialize() { initialized = true; }

void FileMenu::Open() {
    if (!initialized) Initialize();
    PixelEditor::instance->tapDelay = 10;
    PixelEditor::instance->covered = true;
    widget()->SetActive(true);
}

void FileMenu::Close() {
    widget()->SetActive(false);
    PixelEditor::instance->covered = false;
}

}  // namespace bw

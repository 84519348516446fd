#include "ui/new_image_menu.h"

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"

namespace bw {

void NewImageMenu::Initialize() { initialized = true; }

void NewImageMenu::Open() {
    if (!initialized) Initialize();
    PixelEditor::instance->tapDelay = 10;
    PixelEditor::instance->covered = true;
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->ShowAd();
    widget()->SetActive(true);
}

void NewImageMenu::Close() {
    widget()->SetActive(false);
    PixelEditor::instance->covered = false;
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->HideAd();
}

}  // namespace bw

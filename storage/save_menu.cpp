#include "storage/save_menu.h"

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"

namespace bw {

void SaveMenu::Initialize() { initialized = true; }

void SaveMenu::Open() {
    if (!initialized) Initialize();
    PixelEditor::instance->tapDelay = 10;
    PixelEditor::instance->covered = true;
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->ShowAd();
    widget()->SetActive(true);
}

void SaveMenu::Close() {
    widget()->SetActive(false);
    PixelEditor::instance->covered = false;
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->HideAd();
}

}  // namespace bw

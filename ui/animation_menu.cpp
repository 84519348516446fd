#include "ui/animation_menu.h"

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"

namespace bw {

void AnimationMenu::Initialize() { initialized = true; }

void AnimationMenu::Open() {
    if (!initialized) Initialize();
    PixelEditor::instance->covered = true;
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->ShowAd();
    widget()->SetActive(true);
}

void AnimationMenu::Close() {
    widget()->SetActive(false);
    PixelEditor::instance->covered = false;
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->HideAd();
}

}  // namespace bw

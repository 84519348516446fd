#include "ui/menu.h"

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"

namespace bw {
namespace {
// Frames of canvas input ignored after a delaying menu.
constexpr int32_t kMenuTapDelay = 10;
}  // namespace

void Menu::Initialize() {
    initialized = true;
}

void Menu::Open() {
    // A tap that is still waiting for its confirmation belongs to the canvas it was made on.
    editor->SettlePendingTap(false);
    // What floats is committed first: a menu may export, change frames or the canvas.
    editor->CommitFloating();
    if (Menu* other = editor->openMenu; other && other != this && other->isOpen()) other->Close();
    if (!initialized) Initialize();
    initialized = true;
    const Policy p = policy();
    if (p.delaysCanvas) editor->tapDelay = kMenuTapDelay;
    editor->covered = true;
    editor->openMenu = this;
    widget()->SetActive(true);
    OnOpen();
    if (p.showsBanner && editor->hideAds && AdManager::instance) AdManager::instance->ShowAd();
}

void Menu::Close() {
    if (!isOpen()) return;
    // A tap meant for one of its buttons that lands as the menu goes is no stroke on the canvas.
    std::vector<Rect> controls;
    widget()->ForEach([&controls](Widget& w) {
        const bool control = dynamic_cast<Button*>(&w) || dynamic_cast<TextField*>(&w);
        if (control && w.activeInHierarchy()) controls.push_back(w.screenRect());
    });
    editor->NoteMenuClosed(std::move(controls));
    OnClose();
    widget()->SetActive(false);
    editor->covered = false;
    if (editor->openMenu == this) editor->openMenu = nullptr;
    if (policy().showsBanner && editor->hideAds && AdManager::instance)
        AdManager::instance->HideAd();
}

bool Menu::isOpen() const {
    return widget() && widget()->active();
}

}  // namespace bw

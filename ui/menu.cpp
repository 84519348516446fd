#include "ui/menu.h"

namespace bw {

void Menu::Initialize() {
    initialized = true;
}

void Menu::Open() {
    if (!initialized) Initialize();
    widget()->SetActive(true);
}

void Menu::Close() {
    widget()->SetActive(false);
}

bool Menu::isOpen() const {
    return widget() && widget()->active();
}

}  // namespace bw

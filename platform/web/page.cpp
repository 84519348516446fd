#include "platform/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, bw_page_persist, (), { Module.brackwenPage.persist(); });
EM_JS(void, bw_page_offer_download, (const char* path), {
    Module.brackwenPage.offerDownload(UTF8ToString(path));
});
EM_JS(void, bw_page_show_keyboard, (int on), { Module.brackwenPage.showKeyboard(!!on); });
EM_JS(void, bw_page_open_file_chooser, (), { Module.brackwenPage.openChooser(); });
EM_JS(int, bw_page_canvas_width, (), { return Module.brackwenPage.canvasPixels()[0]; });
EM_JS(int, bw_page_canvas_height, (), { return Module.brackwenPage.canvasPixels()[1]; });
EM_JS(void, bw_page_mark_ready, (), { Module.brackwenPage.markReady(); });
EM_JS(int, bw_page_has_touch, (), {
    return (navigator.maxTouchPoints > 0 || 'ontouchstart' in window) ? 1 : 0;
});
// clang-format on

namespace bw::page {

void Persist() {
    bw_page_persist();
}

void OfferDownload(const std::string& path) {
    bw_page_offer_download(path.c_str());
}

void ShowKeyboard(bool on) {
    bw_page_show_keyboard(on ? 1 : 0);
}

void OpenFileChooser() {
    bw_page_open_file_chooser();
}

Int2 CanvasPixels() {
    return {bw_page_canvas_width(), bw_page_canvas_height()};
}

void MarkReady() {
    bw_page_mark_ready();
}

bool HasTouch() {
    return bw_page_has_touch() != 0;
}

}  // namespace bw::page

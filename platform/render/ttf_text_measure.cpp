/*
 * Keeps one open font for each pixel size and weight, opened on first use and closed with the
 * object.
 */
#include "platform/render/ttf_text_measure.h"

#include <SDL_ttf.h>

namespace bw {

TtfTextMeasure::TtfTextMeasure() {
    if (!TTF_WasInit()) TTF_Init();
}

TtfTextMeasure::~TtfTextMeasure() {
    // After SDL_ttf has shut down, its fonts must not be closed any more.
    if (!TTF_WasInit()) return;
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* TtfTextMeasure::Font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(bold ? BRACKWEN_BOLD_FONT_PATH : BRACKWEN_FONT_PATH, pixelSize);
    // A failed open is stored as null, so a missing font is not tried again at every measurement.
    fonts_[key] = font;
    return font;
}

float TtfTextMeasure::LineWidth(const std::string& text, int pixelSize, bool bold) {
    if (text.empty()) return 0;
    TTF_Font* font = Font(pixelSize, bold);
    int w = 0, h = 0;
    // Without the font nothing is drawn either, so nothing is too wide.
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

}  // namespace bw

#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/services.h"

typedef struct _TTF_Font TTF_Font;

namespace bw {

// Measures text with the interface's font through SDL_ttf, as the renderer draws it.
class TtfTextMeasure : public TextMeasure {
public:
    TtfTextMeasure();
    ~TtfTextMeasure() override;
    TtfTextMeasure(const TtfTextMeasure&) = delete;
    TtfTextMeasure& operator=(const TtfTextMeasure&) = delete;

    float LineWidth(const std::string& text, int pixelSize, bool bold) override;

private:
    TTF_Font* Font(int pixelSize, bool bold);
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace bw

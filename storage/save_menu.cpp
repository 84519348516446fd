#include "storage/save_menu.h"

#include <cstdio>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/unicode.h"
#include "platform/widgets.h"
#include "storage/save_load.h"

namespace bw {
namespace {

// The last piece of a path, after "…/", short enough for one line of the panel.
std::string ShortFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    return "\u2026/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

// Error messages end with the system's reason after the last ": "; the panel shows only that.
std::string ShortReason(const std::string& message) {
    size_t colon = message.rfind(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

}  // namespace

void SaveMenu::Initialize() {
    initialized = true;
}

void SaveMenu::OnOpen() {
    UpdateSaveButtons();
    UpdatePreview();
}

std::string SaveMenu::SafeName(const std::string& text) {
    std::u16string name;
    for (char16_t unit : Utf16FromUtf8(text)) {
        if (unit == u' ')
            name += u'_';
        else if (unit == u'_' || unit == u'-' || IsLetterOrNumber(unit))
            name += unit;
    }
    return Utf8FromUtf16(name);
}

void SaveMenu::OnChange(const std::string&) {
    saveName = SafeName(nameInput ? nameInput->text() : std::string());
    UpdateSaveButtons();
    UpdatePreview();
}

void SaveMenu::UpdateSaveButtons() {
    // On the typed text, not the safe name: "!!!" still exports, as ".png".
    bool any = nameInput && !nameInput->text().empty();
    for (Button* b : saveButtons)
        if (b) b->interactable = any;
}

std::string SaveMenu::FileNameFor(const std::string& saveName, size_t index, size_t frameCount) {
    if (frameCount == 1) return saveName;
    char number[24];
    std::snprintf(number, sizeof number, "%03zu", index);
    return saveName + "_" + number;
}

void SaveMenu::SaveImages() {
    // The frame list cannot change while the menu covers the canvas; a copy keeps it steady
    // even so.
    const std::vector<ImagePtr> frames = editor->images;
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string file = FileNameFor(saveName, i, frames.size()) + ".png";
        Status saved = SaveLoad::SaveImage(*frames[i], FileNameFor(saveName, i, frames.size()));
        if (!saved) {
            // What was written stays; the menu stays open so the user can try again.
            Log::Write("Export stopped at " + file + ": " + saved.error().message);
            ShowStatus("Could not save " + file + ": " + ShortReason(saved.error().message), true);
            return;
        }
    }
    size_t n = frames.size();
    ShowStatus("Saved " + std::to_string(n) + (n == 1 ? " picture" : " pictures") + " to " +
                   ShortFolder(SaveLoad::savePath),
               false);
    Close();
}

void SaveMenu::SaveProject() {}

void SaveMenu::UpdatePreview() {
    if (!previewText) return;
    size_t n = editor ? editor->images.size() : 0;
    if (!nameInput || nameInput->text().empty() || n == 0) {
        previewText->text = "Type a name to export";
        return;
    }
    std::string first = FileNameFor(saveName, 0, n) + ".png";
    if (n == 1)
        previewText->text = "Writes " + first;
    else if (n == 2)
        previewText->text = "Writes " + first + " and " + FileNameFor(saveName, 1, n) + ".png";
    else
        previewText->text =
            "Writes " + first + " \u2026 " + FileNameFor(saveName, n - 1, n) + ".png";
}

void SaveMenu::ShowStatus(const std::string& text, bool failed) {
    if (!statusText) return;
    statusText->text = text;
    statusText->color = failed ? failureColor : statusColor;
}

}  // namespace bw

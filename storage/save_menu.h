#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/menu.h"

namespace bw {

class Button;
class Label;
class TextField;

// Exports every frame as PNG under a typed name.
class SaveMenu : public Menu {
public:
    // Called at the first opening.
    void Initialize() override;

    // Called when the name field's text changes; reads the field, not the argument.
    void OnChange(const std::string& newValue);
    // Called by the export button: writes every frame, then closes unless a file failed.
    void SaveImages();
    // Called by a project-save button; there is no project format.
    void SaveProject();
    void UpdateSaveButtons();

    // The file name (without ".png") that frame `index` of `frameCount` is written under.
    static std::string FileNameFor(const std::string& saveName, size_t index, size_t frameCount);
    // The safe file name for typed text: letters, numbers, '_' and '-', spaces as '_'.
    static std::string SafeName(const std::string& text);

    TextField* nameInput = nullptr;
    std::vector<Button*> saveButtons;
    std::string saveName;

    // Scene inputs, may be null: the files an export will write, and what the last one did.
    Label* previewText = nullptr;
    Label* statusText = nullptr;
    Rgba statusColor{0.54f, 0.565f, 0.627f, 1};
    Rgba failureColor{0.95f, 0.36f, 0.36f, 1};

protected:
    // Called when the menu opens: the buttons and the file names follow the kept name.
    void OnOpen() override;
    // It delays canvas input when it closes and shows the banner where that hides.
    Policy policy() const override { return {.delaysCanvas = true, .showsBanner = true}; }

private:
    void UpdatePreview();
    void ShowStatus(const std::string& text, bool failed);
};

}  // namespace bw

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/task.h"
#include "platform/types.h"
#include "storage/export_job.h"
#include "ui/menu.h"

namespace bw {

class Button;
class Label;
class TextField;

// Exports the work under a typed name: every frame as PNG, an animated GIF, or a sprite sheet,
// each scaled up by the scale field.
class SaveMenu : public Menu {
public:
    // Called at the first opening.
    void Initialize() override;
    // Called once per frame while open: keeps the scale field within 1 to kMaxScale.
    void Update() override;
    double NextFrameDue() const override;

    // Called when the name field's text changes; reads the field, not the argument.
    void OnChange(const std::string& newValue);
    // Called by an export button with its kind's job (app/export_table.h): exports the work as
    // it is now under the name and scale typed, then closes unless a file failed.
    void Export(ExportJobMaker makeJob);
    // The kinds by name, as the PNG, GIF and sheet buttons export them. SaveImages writes every
    // frame as PNG, a frame per displayed frame; SaveGif writes name.gif; SaveSheet writes
    // name_sheet.png and name_sheet.json.
    void SaveImages();
    void SaveGif();
    void SaveSheet();
    // Writes the work file itself as name.bwk.
    void SaveWork();
    // The GIF's frames (all, or the current tag's) and the sheet's JSON form; each shows its
    // choice on its button's caption.
    void ToggleGifTagOnly();
    void ToggleSheetFormat();
    Label* gifTagText = nullptr;
    // Scene input, may be null: the button of the work file, enabled as the table's are.
    Button* workButton = nullptr;
    Label* sheetFormatText = nullptr;
    // Called when the scale field's text changes.
    void OnScaleChange(const std::string& newValue);
    // Runs an export of any kind a step per frame, with a progress line; closes when it is done
    // and stays open, saying what failed, when a step fails. Closing the menu stops it.
    void RunExport(std::unique_ptr<ExportJob> job);
    bool exporting() const { return exporting_; }
    // Called by a project-save button; there is no project format.
    void SaveProject();
    void UpdateSaveButtons();

    // The scale every export uses: the field's number, 1 when it holds none, within 1 to 16.
    int32_t ExportScale() const;
    // The time per frame of a GIF or sheet: the animation menu's.
    int32_t FrameMilliseconds() const;

    // The file name (without ".png") that frame `index` of `frameCount` is written under.
    static std::string FileNameFor(const std::string& saveName, size_t index, size_t frameCount);
    // The safe file name for typed text: letters, numbers, '_' and '-', spaces as '_'.
    static std::string SafeName(const std::string& text);

    static constexpr int32_t kMaxScale = 16;
    // The scale field is checked in every this many frames, as the new-image menu's are.
    static constexpr int32_t kCheckEvery = 11;

    TextField* nameInput = nullptr;
    std::vector<Button*> saveButtons;
    std::string saveName;
    // Scene input, may be null: the scale typed by the user; and a line with the scaled size.
    TextField* scaleInput = nullptr;
    Label* scaleText = nullptr;

    // The GIF writes only the current tag's frames; the sheet's JSON is of the hash form.
    bool gifTagOnly = false;
    bool sheetHash = false;

    // Scene inputs, may be null: the files an export will write, and what the last one did.
    Label* previewText = nullptr;
    Label* statusText = nullptr;
    Rgba statusColor{0.54f, 0.565f, 0.627f, 1};
    Rgba failureColor{0.95f, 0.36f, 0.36f, 1};

protected:
    // Called when the menu opens: the buttons and the file names follow the kept name.
    void OnOpen() override;
    // Called when the menu closes: an export still going stops at the frame it reached.
    void OnClose() override;
    // It delays canvas input when it closes and shows the banner where that hides.
    Policy policy() const override { return {.delaysCanvas = true, .showsBanner = true}; }

private:
    Task ExportCo(std::unique_ptr<ExportJob> job, uint64_t generation);
    // Ends the export in progress (if any): the steps done stay done.
    void EndExport();
    void UpdatePreview();
    void UpdateScaleText();
    void ShowStatus(const ExportJob::Line& line);
    void ShowStatus(const std::string& text, bool failed);
    void ShowStatus(const std::string& before, const std::string& file, const std::string& after,
                    bool failed);

    bool exporting_ = false;
    // Counts exports, so a step of one that was stopped never runs after another started.
    uint64_t exportGeneration_ = 0;
    size_t stepsDone_ = 0;
    size_t stepCount_ = 0;
    int32_t tick_ = 0;
};

}  // namespace bw

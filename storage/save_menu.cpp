#include "storage/save_menu.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/services.h"
#include "platform/text_fit.h"
#include "platform/unicode.h"
#include "platform/widgets.h"
#include "storage/gif_export.h"
#include "storage/save_load.h"
#include "storage/sheet_export.h"
#include "storage/work_export.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

// Error messages end with the system's reason after the last ": "; the panel shows only that.
std::string ShortReason(const std::string& message) {
    size_t colon = message.rfind(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

}  // namespace

namespace {

bool ScaleNeedsCorrection(const TextField* field) {
    if (!field || field->text().empty()) return false;
    int32_t v = ParseInt32(field->text()).value_or(-1);
    return v <= 0 || v > SaveMenu::kMaxScale;
}

}  // namespace

void SaveMenu::Initialize() {
    initialized = true;
}

void SaveMenu::OnOpen() {
    UpdateSaveButtons();
    UpdatePreview();
    UpdateScaleText();
}

double SaveMenu::NextFrameDue() const {
    // The check runs every few frames; those frames matter only while the field needs it.
    return ScaleNeedsCorrection(scaleInput) ? engine().time() : Engine::kNever;
}

void SaveMenu::Update() {
    if (++tick_ < kCheckEvery) return;
    tick_ = 0;
    // As the new-image menu does: 0, "-" and negative numbers become 1, larger ones the largest.
    if (!ScaleNeedsCorrection(scaleInput)) return;
    int32_t v = ParseInt32(scaleInput->text()).value_or(-1);
    scaleInput->SetTextWithoutNotify(FormatInt(v <= 0 ? 1 : kMaxScale));
    UpdateScaleText();
}

void SaveMenu::OnScaleChange(const std::string&) {
    UpdateScaleText();
}

int32_t SaveMenu::ExportScale() const {
    if (!scaleInput) return 1;
    std::optional<int32_t> v = ParseInt32(scaleInput->text());
    if (!v) return 1;
    return std::clamp(*v, 1, kMaxScale);
}

int32_t SaveMenu::FrameMilliseconds() const {
    if (!editor) return Document::kDefaultTiming;
    return std::clamp(editor->document().timing(), 1, Document::kMaxTiming);
}

void SaveMenu::UpdateScaleText() {
    if (!scaleText) return;
    // The frame on the canvas, as it will be written.
    const Int2 size = editor ? editor->currentSize : Int2{};
    const int32_t s = ExportScale();
    scaleText->text = std::to_string(size.x) + " \u00d7 " + std::to_string(size.y) + " px \u2192 " +
                      std::to_string(size.x * s) + " \u00d7 " + std::to_string(size.y * s) + " px";
}

void SaveMenu::OnClose() {
    if (exporting_) {
        // Like a failed step: what was written stays, the rest is not written.
        Log::Write("Export stopped after " + std::to_string(stepsDone_) + " of " +
                   std::to_string(stepCount_) + " steps: the menu was closed");
        ShowStatus("Export stopped after " + std::to_string(stepsDone_) + " of " +
                       std::to_string(stepCount_),
                   true);
        EndExport();
    }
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
    // On the typed text, not the safe name: "!!!" still exports, as ".png". No second export
    // starts while one is going.
    bool any = nameInput && !nameInput->text().empty();
    for (Button* b : saveButtons)
        if (b) b->interactable = any && !exporting_;
    if (workButton) workButton->interactable = any && !exporting_;
}

std::string SaveMenu::FileNameFor(const std::string& saveName, size_t index, size_t frameCount) {
    if (frameCount == 1) return saveName;
    char number[24];
    std::snprintf(number, sizeof number, "%03zu", index);
    return saveName + "_" + number;
}

void SaveMenu::Export(ExportJobMaker makeJob) {
    if (!makeJob || exporting_) return;
    // ".png" would be a hidden file, and "..", "." no file at all: such a name is refused.
    if (saveName.empty()) {
        const std::string typed = nameInput ? nameInput->text() : std::string();
        Log::Write("Export refused: \"" + typed + "\" has no letter or number for a file name");
        ShowStatus("The name needs a letter or a number", true);
        return;
    }
    // The frames as they are now; the list cannot change while the menu covers the canvas, and
    // the export holds them even so.
    ExportRequest request;
    request.frames = editor->images();
    request.saveName = saveName;
    request.scale = ExportScale();
    request.frameMilliseconds = FrameMilliseconds();
    const Document& d = editor->document();
    for (int32_t i = 0; i < d.frameCount(); ++i)
        request.durations.push_back(d.DurationAt(i));
    request.tags = d.tags();
    request.currentTag = editor->session().currentTag();
    request.gifTagOnly = gifTagOnly;
    request.sheetHash = sheetHash;
    request.workFile = [e = editor] { return WorkFileOf(*e); };
    request.layers = d.layers();
    RunExport(makeJob(request));
}

void SaveMenu::SaveImages() {
    Export(&MakeExportJob<PngFramesExport>);
}

void SaveMenu::SaveGif() {
    Export(&MakeExportJob<GifExport>);
}

void SaveMenu::SaveSheet() {
    Export(&MakeExportJob<SheetExport>);
}

void SaveMenu::SaveWork() {
    Export(&MakeExportJob<WorkFileExport>);
}

void SaveMenu::ToggleGifTagOnly() {
    gifTagOnly = !gifTagOnly;
    if (gifTagText) gifTagText->text = gifTagOnly ? "GIF: tag" : "GIF: all";
}

void SaveMenu::ToggleSheetFormat() {
    sheetHash = !sheetHash;
    if (sheetFormatText) sheetFormatText->text = sheetHash ? "JSON: hash" : "JSON: array";
}

void SaveMenu::RunExport(std::unique_ptr<ExportJob> job) {
    if (!job || exporting_) return;
    exporting_ = true;
    stepsDone_ = 0;
    stepCount_ = job->StepCount();
    UpdateSaveButtons();
    StartTask(ExportCo(std::move(job), ++exportGeneration_));
}

Task SaveMenu::ExportCo(std::unique_ptr<ExportJob> job, uint64_t generation) {
    auto stillRunning = [this, generation] {
        return exporting_ && generation == exportGeneration_;
    };
    auto fail = [&](const std::string& file, const Error& error) {
        // What was written stays; the menu stays open so the user can try again.
        Log::Write("Export stopped at " + file + ": " + error.message);
        ShowStatus("Could not save ", file, ": " + ShortReason(error.message), true);
        EndExport();
    };
    const size_t count = job->StepCount();
    for (size_t step = 0; step < count; ++step) {
        if (!stillRunning()) co_return;
        if (count > 1) {
            ShowStatus(
                "Exporting " + std::to_string(step + 1) + " of " + std::to_string(count) + ": ",
                job->FileFor(step), "", false);
        }
        if (Status done = job->RunStep(step); !done) {
            fail(job->FileFor(step), done.error());
            co_return;
        }
        stepsDone_ = step + 1;
        // One step a frame: the frame after this one shows the progress line.
        if (step + 1 < count) co_await WaitFrame{};
    }
    if (!stillRunning()) co_return;
    if (Status finished = job->Finish(); !finished) {
        fail(job->FileFor(count > 0 ? count - 1 : 0), finished.error());
        co_return;
    }
    EndExport();
    ShowStatus(job->DoneLine());
    // The menu goes; the line of what was written stays a moment over the canvas.
    if (editor) editor->session().Toast(job->ToastText());
    Close();
}

void SaveMenu::EndExport() {
    exporting_ = false;
    ++exportGeneration_;
    UpdateSaveButtons();
}

void SaveMenu::SaveProject() {}

void SaveMenu::UpdatePreview() {
    if (!previewText) return;
    size_t n = editor ? editor->images().size() : 0;
    if (!nameInput || nameInput->text().empty() || n == 0) {
        SetFittedText(*previewText, "Type a name to export");
        return;
    }
    // The name, shortened alike in both file names where the line needs it.
    auto line = [n](const std::string& name) {
        std::string first = FileNameFor(name, 0, n) + ".png";
        if (n == 1) return "Writes " + first;
        std::string last = FileNameFor(name, n - 1, n) + ".png";
        return "Writes " + first + (n == 2 ? " and " : " \u2026 ") + last;
    };
    SetFittedText(*previewText, saveName, line, Services::Get().text.get());
}

void SaveMenu::ShowStatus(const ExportJob::Line& line) {
    if (!statusText || !line.compose) return;
    SetFittedText(*statusText, line.part, line.compose, Services::Get().text.get());
    statusText->color = statusColor;
}

void SaveMenu::ShowStatus(const std::string& text, bool failed) {
    ShowStatus(text, "", "", failed);
}

void SaveMenu::ShowStatus(const std::string& before, const std::string& file,
                          const std::string& after, bool failed) {
    if (!statusText) return;
    // One line in its box on every screen: a long file name is shortened in its middle.
    SetFittedText(*statusText, before, file, after);
    statusText->color = failed ? failureColor : statusColor;
}

}  // namespace bw

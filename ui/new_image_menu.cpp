#include "ui/new_image_menu.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "model/stored_image.h"
#include "platform/number_text.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// A field's size: a whole number above 0, or nothing.
std::optional<int32_t> FieldSize(const TextField* field) {
    if (!field) return std::nullopt;
    std::optional<int32_t> v = ParseInt32(field->text());
    if (!v || *v <= 0) return std::nullopt;
    return v;
}

// Rewrites a field that holds something other than a size from 1 to 256.
void CorrectField(TextField* field) {
    if (!field) return;
    int32_t v = ParseInt32(field->text()).value_or(-1);
    if (v <= 0 && !field->text().empty()) field->SetTextWithoutNotify("1");
    if (v > NewImageMenu::kMaxSide) field->SetTextWithoutNotify(FormatInt(NewImageMenu::kMaxSide));
}

bool NeedsCorrection(const TextField* field) {
    if (!field) return false;
    int32_t v = ParseInt32(field->text()).value_or(-1);
    return (v <= 0 && !field->text().empty()) || v > NewImageMenu::kMaxSide;
}

}  // namespace

void NewImageMenu::Initialize() {
    initialized = true;
}

double NewImageMenu::NextFrameDue() const {
    // The check runs every few frames; those frames matter only while a field needs it.
    return NeedsCorrection(xInput) || NeedsCorrection(yInput) ? engine().time() : Engine::kNever;
}

void NewImageMenu::Update() {
    ++tick;
    if (tick < kCheckEvery) return;
    CorrectField(xInput);
    CorrectField(yInput);
    tick = 0;
}

void NewImageMenu::CreateNew() {
    std::optional<int32_t> width = FieldSize(xInput);
    std::optional<int32_t> height = FieldSize(yInput);
    if (!width && !height) width = height = kDefaultSide;
    if (!width) width = height;
    if (!height) height = width;
    int32_t w = std::min(*width, kMaxSide);
    int32_t h = std::min(*height, kMaxSide);

    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank({w, h});

    {
        // One step of undo, also when the new frame takes the place of the untouched start-up
        // canvas.
        PixelEditor::Action action(*editor);
        if (editor->images().size() == 1 && editor->images()[0]->blank) editor->RemoveImage(0);
        editor->AddImage(image);
        editor->SetImage(static_cast<int>(editor->images().size()) - 1);
    }
    Close();
}

}  // namespace bw

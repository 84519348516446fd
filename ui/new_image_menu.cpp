#include "ui/new_image_menu.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "model/stored_image.h"
#include "platform/widgets.h"
#include "ui/size_field.h"

namespace bw {

void NewImageMenu::Initialize() {
    initialized = true;
}

double NewImageMenu::NextFrameDue() const {
    // The check runs every few frames; those frames matter only while a field needs it.
    return size_field::NeedsCorrection(xInput, kMaxSide) ||
                   size_field::NeedsCorrection(yInput, kMaxSide)
               ? engine().time()
               : Engine::kNever;
}

void NewImageMenu::Update() {
    ++tick;
    if (tick < kCheckEvery) return;
    size_field::Correct(xInput, kMaxSide);
    size_field::Correct(yInput, kMaxSide);
    tick = 0;
}

void NewImageMenu::CreateNew() {
    std::optional<int32_t> width = size_field::Read(xInput);
    std::optional<int32_t> height = size_field::Read(yInput);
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

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/change.h"
#include "model/stored_image.h"
#include "platform/pixel_texture.h"
#include "ui/menu.h"

namespace bw {

class Button;
class DragTrack;
class Label;
class ScrollView;
class TextField;
class TextureView;
class Widget;

// The work's layers as a list, the top layer first. Each row shows the current frame's picture
// of its layer (the layer's texture itself), its name, an eye and a lock; a tap on a row makes
// its layer the one the tools draw on and undo acts on. Under the list: buttons that add, copy,
// delete, move and merge layers, and the current layer's name and opacity (a slider and its
// number). The panel follows the work's and the session's notices: another frame, a layer
// operation done or undone, a work restored.
class LayersMenu : public Menu {
public:
    static constexpr int kSlots = StoredImage::kLayerSlots;
    // The longest name a layer is given, in characters.
    static constexpr int kNameLimit = 24;

    // The controls of one layer slot's row; the scene builds one for each slot.
    struct Row {
        // The row itself as a place in the list, and the part of it a tap selects: the picture
        // and the name (`layers.row.N`).
        Widget* item = nullptr;
        Button* button = nullptr;
        // Lit on the current layer's row.
        Widget* marker = nullptr;
        // The picture, over a checkerboard, fitted into a square of `pictureSide` units.
        Widget* backdrop = nullptr;
        TextureView* picture = nullptr;
        float pictureSide = 0;
        Label* name = nullptr;
        // The eye (`layers.visible.N`) and the lock (`layers.lock.N`), each with a picture of
        // either state.
        Button* eye = nullptr;
        Widget* eyeOpen = nullptr;
        Widget* eyeShut = nullptr;
        Button* lock = nullptr;
        Widget* lockClosed = nullptr;
        Widget* lockOpen = nullptr;
        // The name the row shows, as it was given to the label (which may shorten it).
        std::string shownName;
    };

    // Called when the scene is made: the panel follows the work and the session from then on.
    void Awake() override;

    // What the controls do.
    void TapRow(int32_t slot);
    void ToggleVisible(int32_t slot);
    void ToggleLocked(int32_t slot);
    // The opacity slider moved to `fraction` of its track: shown live, kept as one step of the
    // history once it lets go (`done`).
    void DragOpacity(float fraction, bool done);
    // The opacity field and the name field were left (or Return was pressed) with this text.
    void SubmitOpacity(const std::string& text);
    void SubmitName(const std::string& text);

    // Shows the layers as they are now: which rows there are and in what order, their names,
    // eyes, locks and pictures, the current one, the buttons that can act, its opacity and name.
    void Refresh();
    // Points the rows' pictures at the current frame's layers.
    void ShowPictures();
    // Scrolls the list so that the current layer's row is in view.
    void ScrollToCurrent();

    // ---- Scene inputs ----
    std::array<Row, kSlots> rows{};
    ScrollView* list = nullptr;
    Widget* listContent = nullptr;
    // From one row's top to the next one's.
    float rowPitch = 0;
    Button* addButton = nullptr;
    Button* copyButton = nullptr;
    Button* deleteButton = nullptr;
    Button* upButton = nullptr;
    Button* downButton = nullptr;
    Button* mergeButton = nullptr;
    // The slider: its track, and the fill and handle that show the opacity along the part of it
    // the handle runs on (from the fill's left end, `opacityLength` long).
    DragTrack* opacityTrack = nullptr;
    Widget* opacityFill = nullptr;
    Widget* opacityHandle = nullptr;
    float opacityLength = 0;
    TextField* opacityField = nullptr;
    TextField* nameField = nullptr;

protected:
    // Called when the panel opens: shows the layers and the current one in view.
    void OnOpen() override;
    // Called when the panel closes: a drag of the slider in progress is kept where it is.
    void OnClose() override;

private:
    // The current layer's slot, and its opacity in the document.
    int32_t current() const;
    void ShowOpacity(int32_t opacity);
    void ShowName(const std::string& name);
    // The work's notices that change what the panel shows.
    void OnDocumentChange(const Change& change);

    ChangeNotifier::Subscription documentNotices_;
    ChangeNotifier::Subscription sessionNotices_;
    // The slot whose name the name field is editing, and the one the slider is dragging.
    int32_t nameSlot_ = 0;
    int32_t dragSlot_ = -1;
    int32_t shownLayer_ = -1;
};

}  // namespace bw

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

class FileMenu;
class Label;
class PictureView;
class TextureView;

// One row of the file browser, cloned from a folder or a picture row template. The row's widget
// is a button; pressing it calls onPress with the row.
class ListItem : public Component {
public:
    // Called when the row is made (the template at scene creation, each clone when cloned).
    void Awake() override;
    // Called when the template is cloned: the copy points at the clone's own widgets.
    std::unique_ptr<Component> CloneFor(const CloneMap& map) const override;
    // A row only answers presses and the browser's calls: a long list costs a frame nothing.
    bool StepsEachFrame() const override { return false; }

    // Ticks or unticks a picture row.
    void Tap();
    void SetSelected(bool newSelected);
    // Shows the picture fitted inside the thumbnail's box, or the placeholder without one.
    void ShowThumbnail(TexturePtr texture);
    // Lets the thumbnail's pixels go; the placeholder stands in until it is loaded again.
    void DropThumbnail();
    // The box the picture is shown in, in layout units, with the picture's shape.
    Float2 ThumbnailSize() const;
    // Gives the thumbnail view that size, before or after its picture is loaded.
    void FitThumbnail();

    // Whether a picture row's thumbnail is not loaded (yet, or any more), shown, or unreadable.
    enum class Thumbnail { kNotLoaded, kShown, kFailed };
    Thumbnail thumbnailState = Thumbnail::kNotLoaded;
    // The picture's size from its header, which shapes the thumbnail before it is loaded.
    Int2 pictureSize;

    int32_t index = 0;
    int32_t height = 90;
    TextureView* thumbnail = nullptr;
    PictureView* checkMark = nullptr;
    Label* text = nullptr;
    std::string path;
    bool selected = false;
    FileMenu* fileMenu = nullptr;

    // Scene inputs: what a press does (open the folder, or tick), and what stands in for a
    // thumbnail that could not be loaded.
    std::function<void(ListItem&)> onPress;
    Widget* placeholder = nullptr;

private:
    // The thumbnail view's size as the template has it: the box pictures are fitted into.
    Float2 thumbnailBox_;
};

}  // namespace bw

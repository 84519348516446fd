#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/pixel_delta.h"

namespace bw {

class StoredImage;

// What a change notice says changed.
struct Change {
    enum class What : uint8_t {
        Pixels,     // pixels of one layer of one frame, inside `rect`
        Frames,     // the frame list: `edit` says how
        Layers,     // the layer slots: which exist, their names, visibility, lock or opacity
        Palette,    // the palette's colours
        Timing,     // the time for new frames, or with `frame` that frame's own time
        Session,    // what is being edited: frame, layer, tool, colour, switches, copy buffer
        Selection,  // what is selected, and what floats over the frame
        Message,    // something to tell the user, in `text`
        Tags,       // the named ranges of frames
        Name,       // the work's name
        Toast,      // a short line on what an action did, in `text`; it goes in a moment
    };
    enum class FrameEdit : uint8_t {
        Inserted,  // a frame at `index`; the later ones moved one on
        Removed,   // the frame at `index`; the later ones moved one back
        Swapped,   // the frames at `index` and `other` traded places
        Replaced,  // anything else: the whole list may differ
    };

    What what = What::Pixels;
    const StoredImage* frame = nullptr;
    int32_t layer = -1;
    PixelRect rect;
    FrameEdit edit = FrameEdit::Replaced;
    int32_t index = -1;
    int32_t other = -1;
    std::string text;
};

// Tells its subscribers of changes, in the order they subscribed. A subscription ends when its
// handle goes, so a view that is destroyed is never called again.
class ChangeNotifier {
public:
    using Handler = std::function<void(const Change&)>;

    class Subscription {
    public:
        Subscription() = default;
        bool active() const { return alive_ != nullptr; }

    private:
        friend class ChangeNotifier;
        std::shared_ptr<Handler> alive_;
    };

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Subscription s;
        s.alive_ = std::make_shared<Handler>(std::move(handler));
        handlers_.push_back(s.alive_);
        return s;
    }

    void Notify(const Change& change) {
        // A handler may subscribe or end subscriptions; walk a copy of the list as it was.
        bool gone = false;
        std::vector<std::weak_ptr<Handler>> now = handlers_;
        for (const std::weak_ptr<Handler>& h : now) {
            if (std::shared_ptr<Handler> live = h.lock())
                (*live)(change);
            else
                gone = true;
        }
        if (gone) std::erase_if(handlers_, [](const auto& h) { return h.expired(); });
    }

private:
    std::vector<std::weak_ptr<Handler>> handlers_;
};

}  // namespace bw

#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// What the selection tools share: a stroke that begins on the selection moves its pixels (the
// first move lifts them), any other stroke makes an area that the tool's mode puts in place of
// the selection, adds to it or takes from it at the release. The outline of the area follows
// the finger; a stroke taken back by a pinch leaves the selection as it was.
class SelectionTool : public PixelTool {
public:
    // The first setting of every selection tool: how its area meets the selection.
    static constexpr const char* kModeSetting = "Mode";

    SelectionTool();
    bool selects() const override { return true; }
    SelectMode mode() const;

    // Called when the stroke's first touch is confirmed: a move on the selection, or an area.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called at each further pixel: the move follows, or the area grows.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: the move or the area is kept as one step.
    void OnRelease(ToolHost& host, Int2 pos) override;
    // Called when the stroke is taken back: nothing changes.
    void OnCancel(ToolHost& host, Int2 pos) override;

protected:
    // Called at the first touch of an area, at each further pixel, and for the area itself (a
    // mask of `size`, one byte a pixel).
    virtual void BeginArea(ToolHost& host, Int2 pos) = 0;
    virtual void ExtendArea(Int2 pos) = 0;
    virtual std::vector<uint8_t> Area(Int2 size) const = 0;
    // Whether the area's outline is worth showing while the finger moves.
    virtual bool ShowsArea() const { return true; }

private:
    enum class Gesture { None, Area, Move };
    Gesture gesture_ = Gesture::None;
    Int2 grabbed_;
    Int2 size_;
};

}  // namespace bw

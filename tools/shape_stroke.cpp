/*
 * Carries one shape stroke from the first touch to the release. Begin stores the backdrop and the
 * axes and sets `drawing`; a drag then goes through Restart, the tool's own drawing and Mirror,
 * and Finish hands the preview to the host. `drawing` guards the later steps, so without a Begin
 * they draw and commit nothing.
 */
#include "tools/shape_stroke.h"

#include "platform/numeric.h"
#include "raster/brush.h"
#include "raster/pixel_writes.h"
#include "tools/mirror_writes.h"
#include "tools/pixel_bytes.h"

namespace bw {

void ShapeStroke::Begin(ToolHost& host, Int2 pos, bool markStart, int brushRadius) {
    pos1 = pos;
    axes = host.Symmetry();
    host.ShowPreview(true);
    preview = host.PreviewTexture();
    empty = raster::GetEmptyColors(preview->size(), host.CurrentColor());
    preview->SetPixels(empty);
    if (markStart && brushRadius > 0)
        raster::StampSquare({preview.get(), preview->size()}, pos, brushRadius,
                            host.CurrentColor());
    else if (markStart)
        preview->SetPixel(pos.x, pos.y, host.CurrentColor());
    if (markStart && !empty.empty()) mirror::MirrorDrawn(*preview, pixel::Of(empty[0]), axes);
    preview->Apply();
    drawing = true;
}

bool ShapeStroke::Restart() {
    if (!drawing) return false;
    // Putting the whole backdrop back removes the shape of the previous drag, which would
    // otherwise show beside the new one.
    preview->SetPixels(empty);
    preview->Apply();
    return true;
}

void ShapeStroke::Mirror() {
    if (!drawing || !axes.on() || empty.empty()) return;
    mirror::MirrorDrawn(*preview, pixel::Of(empty[0]), axes);
    preview->Apply();
}

void ShapeStroke::Finish(ToolHost& host, const std::function<void()>& beforeCommit) {
    if (!drawing) {
        host.ShowPreview(false);
        return;
    }
    if (beforeCommit) beforeCommit();
    // A transparent backdrop means an ordinary stroke; a dimmed one means erase mode.
    host.GFinalize(!IsTransparent(empty[0]));
    drawing = false;
}

}  // namespace bw

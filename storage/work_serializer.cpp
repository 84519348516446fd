/*
 * Carries the editing state between the live document and session and the settings that are saved.
 * Saving brings values into the file's limits by clamping, cutting or dropping them. Loading
 * pushes settings, frames and copy buffer back through the setters, the document's first and then
 * the session's. The session knows its current tools by index but they are stored by id, so both
 * directions need the list of tool ids.
 */
#include "storage/work_serializer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/document.h"
#include "model/session.h"

namespace bw {
namespace {

float Channel(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN: 0
}

// An index out of range, or one whose id is empty, falls back to the first tool, and to "pencil"
// when that has no id either.
std::string IdOf(int32_t tool, const std::vector<std::string>& toolIds) {
    if (tool >= 0 && static_cast<size_t>(tool) < toolIds.size() && !toolIds[tool].empty())
        return toolIds[static_cast<size_t>(tool)];
    return toolIds.empty() || toolIds[0].empty() ? "pencil" : toolIds[0];
}

// An id that is not in the list gives 0, the first tool.
int32_t IndexOf(const std::string& id, const std::vector<std::string>& toolIds) {
    auto it = std::find(toolIds.begin(), toolIds.end(), id);
    return it == toolIds.end() ? 0 : static_cast<int32_t>(it - toolIds.begin());
}

}  // namespace

WorkSettings CaptureSettings(const Document& document, const Session& session,
                             const std::vector<std::string>& toolIds) {
    // std::clamp is undefined when hi is below lo. With no frames hi would be -1, so it is raised
    // to 0 and the result is 0.
    auto within = [](int32_t v, int32_t lo, int32_t hi) {
        return std::clamp(v, lo, std::max(lo, hi));
    };
    WorkSettings s;
    // Playback moves the current frame on and back again: what is kept is the frame it returns to.
    const int32_t shown = session.playback().value_or(session.currentImage());
    s.currentImage = within(shown, 0, document.frameCount() - 1);
    s.currentLayer = within(session.currentLayer(), 0, StoredImage::kLayerSlots - 1);
    s.timing = within(document.timing(), 1, work_file::kMaxTiming);
    s.grid = session.grid();
    s.onion = session.onion();
    s.colors.clear();
    for (const Rgba& c : document.palette()) {
        if (s.colors.size() == work_file::kMaxColors) break;
        s.colors.push_back({Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)});
    }
    while (s.colors.size() < work_file::kMinColors)
        s.colors.push_back(kTransparent);
    // Clamped against the colors as they now stand, after the list was cut and padded.
    s.currentCol = within(session.currentCol(), 0, static_cast<int32_t>(s.colors.size()) - 1);
    s.currentTool = IdOf(session.currentTool(), toolIds);
    s.prevTool = IdOf(session.prevTool(), toolIds);
    for (const auto& [id, values] : session.toolValues()) {
        if (s.tools.size() == work_file::kMaxTools) break;
        if (id.empty()) continue;  // a tool without an id is not kept
        ToolValues t{id, {}};
        for (float v : values) {
            if (t.values.size() == work_file::kMaxSettings) break;
            t.values.push_back(std::isfinite(v) ? v : 0.0f);
        }
        s.tools.push_back(std::move(t));
    }
    s.name = document.name();
    if (s.name.size() > Document::kMaxNameBytes) s.name.resize(Document::kMaxNameBytes);
    const int32_t frames = document.frameCount();
    for (const FrameTag& t : document.tags()) {
        if (s.tags.size() == work_file::kMaxTags) break;
        // With 3 frames a tag over 0 to 2 is kept, and one over 1 to 3 is dropped whole, not
        // shortened.
        if (t.from < 0 || t.to < t.from || t.to >= frames) continue;
        FrameTag kept = t;
        if (kept.name.size() > Document::kMaxNameBytes) kept.name.resize(Document::kMaxNameBytes);
        s.tags.push_back(std::move(kept));
    }
    s.currentTag =
        session.currentTag() < static_cast<int32_t>(s.tags.size()) ? session.currentTag() : -1;
    for (size_t k = 0; k < s.layers.size(); ++k) {
        LayerInfo l = document.layers()[k];
        if (l.name.size() > work_file::kMaxLayerNameBytes)
            l.name.resize(work_file::kMaxLayerNameBytes);
        l.opacity = std::clamp(l.opacity, 0, 100);
        s.layers[k] = std::move(l);
    }
    return s;
}

void ApplyWork(RestoredWork work, Document& document, Session& session,
               const std::vector<std::string>& toolIds) {
    // `s` refers into `work`, so the moves below may take the frames and the copy buffer but must
    // leave the settings in place.
    const WorkSettings& s = work.settings;
    // The time for new frames first: frames without their own take it.
    document.SetTiming(s.timing);
    document.SetFrames(std::move(work.frames));
    document.SetTags(s.tags);
    document.SetName(s.name);
    document.SetPalette(s.colors);
    document.SetLayers(s.layers);
    // The indexes go to the session after the frames, palette and layers they point into have been
    // set.
    session.SetCurrentImage(s.currentImage);
    session.SetCurrentLayer(s.currentLayer);
    session.SetTools(IndexOf(s.currentTool, toolIds), IndexOf(s.prevTool, toolIds));
    session.SetCurrentCol(s.currentCol);
    session.SetCurrentTag(s.currentTag);
    session.SetGrid(s.grid);
    session.SetOnion(s.onion);
    // Values for a tool that is not in the list are dropped; tools the work does not mention are
    // not touched here.
    for (const ToolValues& t : s.tools)
        if (std::find(toolIds.begin(), toolIds.end(), t.id) != toolIds.end())
            session.SetToolValues(t.id, t.values);
    session.SetCopyBuffer(std::move(work.copy));
}

}  // namespace bw

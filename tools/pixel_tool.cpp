/*
 * Fills a tool's values from its settings' defaults and gives each stroke event an empty body, so
 * a concrete tool overrides just what it needs; a cancel alone is forwarded, to the virtual
 * release.
 */
#include "tools/pixel_tool.h"

namespace bw {

void PixelTool::Awake() {
    currentValues.assign(settings.size(), 0.0f);
    for (size_t i = 0; i < settings.size(); ++i)
        currentValues[i] = settings[i].defaultValue;
}

void PixelTool::OnFirstTouch(ToolHost&, Int2) {}
void PixelTool::OnQuickTap() {}
void PixelTool::OnDrag(ToolHost&, Int2, Int2) {}
void PixelTool::OnRelease(ToolHost&, Int2) {}
void PixelTool::OnCancel(ToolHost& host, Int2 pos) {
    OnRelease(host, pos);
}
void PixelTool::UpdateSettingsPreview(PixelTexture&, const std::vector<Rgba>&) {}
void PixelTool::UpdateOverlayCanvas() {}

}  // namespace bw

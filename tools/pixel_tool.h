#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/tool_host.h"
#include "tools/tool_setting.h"

namespace bw {

// A drawing tool. The editor feeds the current tool with the events of a one-finger stroke,
// handing it the stroke's pixels and itself as the host the tool draws through.
class PixelTool : public Component {
public:
    // Copies each setting's default into the current values.
    void Awake() override;

    // Called when a stroke's first touch is confirmed at pixel pos.
    virtual void OnFirstTouch(ToolHost& host, Int2 pos);
    // Called by nothing; kept for tools that may want it.
    virtual void OnQuickTap();
    // Called when the stroke reaches another pixel: pos now, lastPos at the previous update.
    virtual void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos);
    // Called when the stroke ends, also when no first touch came before it; pos is the last
    // pixel the stroke reached.
    virtual void OnRelease(ToolHost& host, Int2 pos);
    // Called in place of OnRelease when the stroke is taken back (it was the first finger of a
    // pinch): nothing of it may stay. By default the release, whose pixels the editor takes back.
    virtual void OnCancel(ToolHost& host, Int2 pos);
    // Whether the tool's strokes change the selection rather than pixels.
    virtual bool selects() const { return false; }
    // Called each frame by the settings menu: draw the preview of the settings into tex.
    virtual void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty);
    // Called by nothing; kept for tools that may want it.
    virtual void UpdateOverlayCanvas();

    std::string toolName;
    // Stable across versions: the work file keeps the settings under it.
    std::string toolId;
    std::vector<ToolSetting> settings;
    std::vector<float> currentValues;
};

}  // namespace bw

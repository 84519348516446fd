#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/tool_setting.h"

namespace bw {

// A drawing tool. The editor feeds the current tool with the events of a one-finger stroke;
// the tool reads the touch positions from the editor and writes pixels through its primitives.
class PixelTool : public Component {
public:
    // Copies each setting's default into the current values.
    void Awake() override;

    // Called when a stroke's first touch is confirmed at pixel pos.
    virtual void OnFirstTouch(Int2 pos);
    // Called by nothing; kept for tools that may want it.
    virtual void OnQuickTap();
    // Called when the stroke reaches another pixel (touchPosG, from lastTouchPosG).
    virtual void OnDrag();
    // Called when the stroke ends, also when no first touch came before it.
    virtual void OnRelease();
    // Called each frame by the settings menu: draw the preview of the settings into tex.
    virtual void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty);
    // Called by nothing; kept for tools that may want it.
    virtual void UpdateOverlayCanvas();

    std::string toolName;
    std::vector<ToolSetting> settings;
    std::vector<float> currentValues;
};

}  // namespace bw

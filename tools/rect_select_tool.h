#pragma once

#include "tools/selection_tool.h"

namespace bw {

// Selects the rectangle between the first touch and the finger.
class RectSelectTool : public SelectionTool {
protected:
    void BeginArea(ToolHost& host, Int2 pos) override;
    void ExtendArea(Int2 pos) override;
    std::vector<uint8_t> Area(Int2 size) const override;

private:
    Int2 corner_, other_;
};

}  // namespace bw

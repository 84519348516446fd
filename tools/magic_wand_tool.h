#pragma once

#include "tools/area_spans.h"
#include "tools/selection_tool.h"

namespace bw {

// Selects the area of exactly the touched colour that the bucket would fill: 4-connected, or
// with its second setting 8-connected, or with its third every pixel of that colour.
class MagicWandTool : public SelectionTool {
public:
    MagicWandTool();
    bool diagonal() const;
    bool everywhere() const;

protected:
    void BeginArea(ToolHost& host, Int2 pos) override;
    void ExtendArea(Int2) override {}
    std::vector<uint8_t> Area(Int2 size) const override;

private:
    std::vector<uint8_t> area_;
    AreaSpans spans_;
};

}  // namespace bw

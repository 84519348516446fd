#include "editor/pixel_editor.h"
#include "platform/widgets.h"

namespace bw {

void PixelEditor::TogglePrecision() {
    Session::Precision p = session().precision();
    p.on = !p.on;
    session().SetPrecision(p);
    if (precisionMarker) precisionMarker->SetActive(p.on);
}

}  // namespace bw

/*
 * Packs the editor's work into one whole work file and, as a single export step, saves it under
 * the name FileFor gives, provided that the function taken from the request succeeded in making
 * the bytes.
 */
#include "storage/work_export.h"

#include "editor/pixel_editor.h"
#include "storage/save_load.h"
#include "storage/work_serializer.h"
#include "tools/pixel_tool.h"

namespace bw {

Result<Bytes> WorkFileOf(const PixelEditor& editor) {
    std::vector<std::string> ids;
    // An empty tool slot still adds an empty id, so that ids keeps the positions of editor.tools.
    for (const PixelTool* t : editor.tools)
        ids.push_back(t ? t->toolId : std::string());
    const WorkSettings settings = CaptureSettings(editor.document(), editor.session(), ids);
    return EncodeWork(
        PackWork(settings, editor.document().frames(), editor.session().copyBuffer().get()));
}

Status WorkFileExport::RunStep(size_t step) {
    if (step != 0) return Error{"there is no such step"};
    if (!make_) return Error{"there is no work to write"};
    Result<Bytes> bytes = make_();
    if (!bytes) return bytes.error();
    return SaveLoad::SaveFile(*bytes, FileFor(0));
}

ExportJob::Line WorkFileExport::DoneLine() const {
    return {saveName_, [](const std::string& name) { return "Saved " + name + ".bwk"; }};
}

}  // namespace bw

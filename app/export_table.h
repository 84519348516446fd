#pragma once

#include <array>
#include <string_view>

#include "app/icons.h"
#include "storage/export_job.h"
#include "storage/gif_export.h"
#include "storage/sheet_export.h"

namespace bw {

// One kind of export of the save menu: its button's name and icon, the caption beside the icon,
// the line at the foot of the panel that says what it writes, and the job it runs.
struct ExportKind {
    std::string_view button;
    Icon icon;
    std::string_view caption;
    std::string_view note;
    ExportJobMaker job;
};

// The save menu's buttons, side by side in this order, and the notes under them follow from this
// table; a new kind needs a line here and its job's own files (a class made from an
// ExportRequest).
inline constexpr std::array kExportTable{
    ExportKind{"save.export", Icon::Export, "PNG", "PNG: a file a frame, name_000, name_001 \u2026",
               &MakeExportJob<PngFramesExport>},
    ExportKind{"save.gif", Icon::Gif, "GIF", "GIF: name.gif, at the animation\u2019s speed",
               &MakeExportJob<GifExport>},
    ExportKind{"save.sheet", Icon::Sheet, "Sheet", "Sheet: name_sheet.png in a row, and its .json",
               &MakeExportJob<SheetExport>},
};

inline constexpr int kExportKindCount = static_cast<int>(kExportTable.size());

}  // namespace bw

#pragma once

#include <string>
#include <vector>

#include "storage/work_file.h"

namespace bw {

class Document;
class Session;

// The one place that knows what of the document and the session the work file keeps: taken for
// a write, and put back from what a read gave. `toolIds` names the editor's tools by index.
//
// The file holds only what a reader accepts. The editor keeps its values in range anyway; a value
// a hair outside (or not a number) is taken as the nearest one a reader takes, rather than
// stopping every write of the work.
WorkSettings CaptureSettings(const Document& document, const Session& session,
                             const std::vector<std::string>& toolIds);

// Puts a work read back into the document and the session; the history is the caller's to clear.
void ApplyWork(RestoredWork work, Document& document, Session& session,
               const std::vector<std::string>& toolIds);

}  // namespace bw

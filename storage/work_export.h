#pragma once

#include <string>

#include "platform/result.h"
#include "platform/services.h"
#include "storage/export_job.h"

namespace bw {

class PixelEditor;

// The work as the work file keeps it, whole (no journal), from the editor's document and session.
Result<Bytes> WorkFileOf(const PixelEditor& editor);

// The work file itself as NAME.bwk in the save folder, so that it can be taken to another device
// and brought in there as a project. One step: the file is made and written.
class WorkFileExport : public ExportJob {
public:
    explicit WorkFileExport(const ExportRequest& r) : saveName_(r.saveName), make_(r.workFile) {}

    size_t StepCount() const override { return 1; }
    // Called once: encodes the work and writes it.
    Status RunStep(size_t step) override;
    std::string FileFor(size_t) const override { return saveName_ + ".bwk"; }
    std::string DoneText() const override { return "Saved " + saveName_ + ".bwk"; }
    Line DoneLine() const override;

private:
    std::string saveName_;
    std::function<Result<Bytes>()> make_;
};

}  // namespace bw

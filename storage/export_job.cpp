#include "storage/export_job.h"

#include <utility>

#include "storage/save_load.h"
#include "storage/save_menu.h"

namespace bw {

PngFramesExport::PngFramesExport(std::vector<ImagePtr> frames, std::string saveName)
    : frames_(std::move(frames)), saveName_(std::move(saveName)) {}

Status PngFramesExport::RunStep(size_t step) {
    if (step >= frames_.size() || !frames_[step]) return Error{"there is no such frame"};
    return SaveLoad::SaveImage(*frames_[step],
                               SaveMenu::FileNameFor(saveName_, step, frames_.size()));
}

std::string PngFramesExport::FileFor(size_t step) const {
    return SaveMenu::FileNameFor(saveName_, step, frames_.size()) + ".png";
}

std::string PngFramesExport::DoneText() const {
    size_t n = frames_.size();
    std::string folder = SaveLoad::savePath;
    size_t slash = folder.rfind('/');
    return "Saved " + std::to_string(n) + (n == 1 ? " picture" : " pictures") + " to \u2026/" +
           (slash == std::string::npos ? folder : folder.substr(slash + 1));
}

}  // namespace bw

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/result.h"
#include "platform/services.h"
#include "platform/types.h"

namespace bw {

// The works kept in the data folder, each a project of its own: project 1 is work.bwk (the one
// work of earlier builds), project N is work-N.bwk, each with its backup, journal and damaged
// copies beside it (work-N.bwk.bak, .journal, .damaged...). A small marker file names the project
// open last, which the app starts on. Newer projects have higher numbers; the list shows the
// newest first.
class ProjectShelf {
public:
    static constexpr const char* kMarkerName = "current-project";
    // Above this number a name is not one of ours.
    static constexpr int kMaxNumber = 99999;

    ProjectShelf(std::shared_ptr<FileSystem> files, std::string folder)
        : files_(std::move(files)), folder_(std::move(folder)) {}

    // work.bwk for 1, work-N.bwk for N; the number back from such a name.
    static std::string FileName(int number);
    static std::optional<int> NumberOf(const std::string& fileName);

    const std::string& folder() const { return folder_; }
    std::string PathOf(int number) const { return folder_ + "/" + FileName(number); }
    // Every project with a work file or a backup, newest first.
    std::vector<int> Numbers() const;
    // One past the highest number in use.
    int NextNumber() const;
    // The project the marker names when it is still there, else the newest, else 1.
    int LastOpen() const;
    Status RememberOpen(int number);
    // Every file of the project: the work file, its backup, journal and damaged copies.
    Status Delete(int number);

    // What the projects screen shows of a project kept on the disk: read from its file (and
    // journal after it), or from its backup when the file cannot be read.
    struct Summary {
        int number = 0;
        std::string name;
        int32_t frames = 0;
        Int2 size;
        // The first frame's layers as one picture.
        TexturePtr thumbnail;
    };
    Result<Summary> Read(int number) const;

private:
    std::shared_ptr<FileSystem> files_;
    std::string folder_;
};

}  // namespace bw

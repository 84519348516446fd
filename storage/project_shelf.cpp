/*
 * Keeps numbered projects as files in one folder and tells which exist, which was open last and
 * what each looks like. The file names are the index: FileName and NumberOf turn numbers into
 * names and back, and Numbers lists the folder afresh on each call. A small marker file names the
 * project last opened, and LastOpen follows it only while that project is still listed. Without a
 * file system the lookups fall back to an empty list or project 1, and the other operations return
 * an Error.
 */
#include "storage/project_shelf.h"

#include <algorithm>

#include "storage/save_load.h"
#include "storage/work_file.h"
#include "storage/work_journal.h"

namespace bw {
namespace {

constexpr const char* kStem = "work";
constexpr const char* kExtension = ".bwk";

std::string NameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Project 1 has no number in its name: 1 gives "work.bwk" and 2 gives "work-2.bwk".
std::string ProjectShelf::FileName(int number) {
    if (number <= 1) return std::string(kStem) + kExtension;
    return std::string(kStem) + "-" + std::to_string(number) + kExtension;
}

// The inverse of FileName. Each number has a single accepted spelling, so "work-1.bwk" and
// "work-02.bwk" are not projects.
std::optional<int> ProjectShelf::NumberOf(const std::string& name) {
    const std::string plain = std::string(kStem) + kExtension;
    if (name == plain) return 1;
    const std::string head = std::string(kStem) + "-";
    if (!name.starts_with(head) || !name.ends_with(kExtension)) return std::nullopt;
    const std::string digits =
        name.substr(head.size(), name.size() - head.size() - std::string(kExtension).size());
    // Written as FileName writes it: no sign, no leading zero, at least 2.
    if (digits.empty() || digits.size() > 5 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // At most five digits get here, so stoi can neither throw nor overflow.
    const int n = std::stoi(digits);
    if (n < 2 || n > kMaxNumber) return std::nullopt;
    return n;
}

std::vector<int> ProjectShelf::Numbers() const {
    std::vector<int> out;
    if (!files_) return out;
    Result<std::vector<std::string>> listed = files_->ListFiles(folder_);
    if (!listed) return out;
    for (const std::string& path : *listed) {
        std::string name = NameOfPath(path);
        // A project whose file went but whose backup is there is still kept.
        if (name.ends_with(".bak")) name.resize(name.size() - 4);
        if (std::optional<int> n = NumberOf(name)) out.push_back(*n);
    }
    // Highest first, which NextNumber and LastOpen rely on when they take the front. Sorting also
    // puts equal numbers side by side for unique, since a project and its backup both add theirs.
    std::sort(out.begin(), out.end(), std::greater<>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int ProjectShelf::NextNumber() const {
    std::vector<int> numbers = Numbers();
    // One above the highest, so gaps are not filled: with 5 and 2 present the next is 6.
    return numbers.empty() ? 1 : std::min(numbers.front() + 1, kMaxNumber);
}

int ProjectShelf::LastOpen() const {
    std::vector<int> numbers = Numbers();
    if (files_) {
        Result<Bytes> marker = files_->ReadFileAtMost(folder_ + "/" + kMarkerName, 64);
        if (marker) {
            std::string name(marker->begin(), marker->end());
            // RememberOpen ends the name with a line end, which NumberOf would not accept.
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            std::optional<int> n = NumberOf(name);
            // The marker may name a project deleted since; then the highest number is used
            // instead.
            if (n && std::find(numbers.begin(), numbers.end(), *n) != numbers.end()) return *n;
        }
    }
    return numbers.empty() ? 1 : numbers.front();
}

Status ProjectShelf::RememberOpen(int number) {
    if (!files_) return Error{"no file system is available"};
    const std::string name = FileName(number) + "\n";
    return files_->WriteFile(folder_ + "/" + kMarkerName, Bytes(name.begin(), name.end()));
}

Status ProjectShelf::Delete(int number) {
    if (!files_) return Error{"no file system is available"};
    const std::string path = PathOf(number);
    // The work file last: a project half deleted still shows, and can be deleted again.
    std::vector<std::string> gone = {path + ".journal", path + ".bak"};
    if (Result<std::vector<std::string>> listed = files_->ListFiles(folder_); listed) {
        // Matched as a prefix, so files with anything after ".damaged" go too. The full file name
        // in front keeps project 1 from taking those of project 2.
        const std::string damaged = FileName(number) + ".damaged";
        for (const std::string& p : *listed)
            if (NameOfPath(p).starts_with(damaged)) gone.push_back(p);
    }
    gone.push_back(path);
    // The first failure ends the loop, and the work file, being last, is then still there.
    for (const std::string& p : gone)
        if (files_->FileExists(p))
            if (Status s = files_->DeleteFile(p); !s) return s;
    return {};
}

Result<ProjectShelf::Summary> ProjectShelf::Read(int number) const {
    if (!files_) return Error{"no file system is available"};
    const std::string path = PathOf(number);
    auto read = [&](const std::string& file, bool withJournal) -> Result<RestoredWork> {
        Result<Bytes> bytes = files_->ReadFileAtMost(file, work_file::kMaxFileBytes);
        if (!bytes) return bytes.error();
        Bytes journal;
        // A journal that cannot be read is left empty, and the work file is decoded without it.
        if (withJournal && files_->FileExists(file + ".journal"))
            if (Result<Bytes> j =
                    files_->ReadFileAtMost(file + ".journal", work_file::kMaxFileBytes))
                journal = std::move(*j);
        return DecodeWork(*bytes, journal, nullptr, {.onlyFirstFrame = true});
    };
    Result<RestoredWork> work = files_->FileExists(path) ? read(path, true) : Error{"no file"};
    // The backup is tried both when the work file is missing and when it cannot be decoded. If it
    // fails as well, its error is the one returned.
    if (!work && files_->FileExists(path + ".bak")) work = read(path + ".bak", false);
    if (!work) return work.error();
    Summary s;
    s.number = number;
    s.name = work->settings.name;
    // Taken from frameCount, because only the first frame was asked for and the decoded list
    // cannot give the total.
    s.frames = static_cast<int32_t>(work->frameCount);
    // Without a frame, the size and thumbnail stay as Summary sets them.
    if (!work->frames.empty()) {
        const StoredImage& first = *work->frames[0];
        s.size = first.size;
        // As the canvas shows it: the visible layers at their opacity.
        s.thumbnail = MakeTexture(first.size.x, first.size.y,
                                  SaveLoad::Flatten(first, work->settings.layers));
    }
    return s;
}

}  // namespace bw

/*
 * Collects the files of one pick from the page and hands them to the program together. Open stores
 * the callback and shows the chooser; the exported C functions then find the living chooser
 * through current_ and call Take or Refuse for each file and Finish at the end. Take stores a
 * picture or turns the failure into a refusal.
 */
#include "platform/web/file_chooser.h"

#include <emscripten.h>

#include <utility>

#include "platform/log.h"
#include "platform/web/page.h"
#include "platform/web/picked_files.h"

namespace bw {

FileChooser* FileChooser::current_ = nullptr;

FileChooser::FileChooser(std::shared_ptr<FileSystem> files, std::string folder, int32_t maxSide)
    : files_(std::move(files)), folder_(std::move(folder)), maxSide_(maxSide) {
    current_ = this;
}

FileChooser::~FileChooser() {
    // A newer chooser may have replaced this one as current_, and its registration must stay.
    if (current_ == this) current_ = nullptr;
}

void FileChooser::Open(std::function<void(Picked)> picked) {
    done_ = std::move(picked);
    picked_ = {};
    page::OpenFileChooser();
}

void FileChooser::Take(const std::string& name, const Bytes& bytes) {
    // Two picks of one name from different folders: the second waits under a name of its own.
    std::string kept = name;
    // With cat.png taken, the second becomes 2-cat.png and the next 3-cat.png. The number goes in
    // front so the ending stays.
    for (int n = 2; files_->FileExists(folder_ + "/" + kept) && n < 1000; ++n)
        kept = std::to_string(n) + "-" + name;
    if (Status stored = StorePickedFile(*files_, folder_, kept, bytes, maxSide_); !stored) {
        Refuse(name, stored.error().message);
        return;
    }
    picked_.paths.push_back(folder_ + "/" + kept);
}

void FileChooser::Refuse(const std::string& name, const std::string& why) {
    Log::Write("Not imported: " + name + ": " + why);
    picked_.refused.push_back({name, why});
}

void FileChooser::Finish() {
    Picked picked = std::exchange(picked_, {});
    if (done_) done_(std::move(picked));
}

}  // namespace bw

// Called by the page (page_files.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void brackwen_web_picked(const char* name, const uint8_t* bytes, int size) {
    bw::FileChooser* chooser = bw::FileChooser::current();
    // Null bytes are accepted with size 0: that is an empty file, which Take passes on to be
    // refused with a reason.
    if (!chooser || !name || size < 0 || (!bytes && size > 0)) return;
    chooser->Take(name, bw::Bytes(bytes, bytes + size));
}

EMSCRIPTEN_KEEPALIVE void brackwen_web_picked_refused(const char* name, const char* why) {
    if (bw::FileChooser::current() && name && why) bw::FileChooser::current()->Refuse(name, why);
}

EMSCRIPTEN_KEEPALIVE void brackwen_web_picked_done() {
    if (bw::FileChooser::current()) bw::FileChooser::current()->Finish();
}

}  // extern "C"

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
    if (current_ == this) current_ = nullptr;
}

void FileChooser::Open(std::function<void()> picked) {
    picked_ = std::move(picked);
    page::OpenFileChooser();
}

void FileChooser::Take(const std::string& name, Bytes bytes) {
    if (Status kept = StorePickedFile(*files_, folder_, name, bytes, maxSide_); !kept)
        Log::Write(kept.error().message);
}

void FileChooser::Finish() {
    if (picked_) picked_();
}

}  // namespace bw

// Called by the page (platform/web/brackwen_web.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void brackwen_web_picked(const char* name, const uint8_t* bytes, int size) {
    bw::FileChooser* chooser = bw::FileChooser::current();
    if (!chooser || !name || size < 0 || (!bytes && size > 0)) return;
    chooser->Take(name, bw::Bytes(bytes, bytes + size));
}

EMSCRIPTEN_KEEPALIVE void brackwen_web_picked_done() {
    if (bw::FileChooser::current()) bw::FileChooser::current()->Finish();
}

}  // extern "C"

/*
 * Connects the program to the scripts of the page around it. Calls go out through small EM_JS
 * functions into Module.brackwenPage, and the page calls back through the exported C functions at
 * the end. A copy or timer takes an id on its way out; its callback waits in a map of the living
 * PageStorage until the page returns that id. The last two exports reach the file system through
 * Services instead.
 */
#include "platform/web/page.h"

#include <emscripten.h>

#include <memory>
#include <utility>

#include "platform/services.h"

// clang-format off
EM_JS(int, bw_page_storage_start, (), { return Module.brackwenPage.storage.start(); });
// JavaScript receives a char pointer as a number into the program's memory, so UTF8ToString must
// copy the text out during the call.
EM_JS(void, bw_page_stage, (const char* path), {
    Module.brackwenPage.storage.stage(UTF8ToString(path));
});
EM_JS(void, bw_page_commit, (int id), { Module.brackwenPage.storage.commit(id); });
EM_JS(void, bw_page_after, (int id, double seconds), {
    Module.brackwenPage.storage.after(id, seconds);
});
EM_JS(void, bw_page_ask_to_keep, (), { Module.brackwenPage.storage.askToKeep(); });
EM_JS(void, bw_page_offer_download, (const char* path), {
    Module.brackwenPage.offerFile(UTF8ToString(path));
});
EM_JS(void, bw_page_show_keyboard, (int on), { Module.brackwenPage.showKeyboard(!!on); });
EM_JS(void, bw_page_open_file_chooser, (), { Module.brackwenPage.openChooser(); });
EM_JS(int, bw_page_canvas_width, (), { return Module.brackwenPage.canvasPixels()[0]; });
EM_JS(int, bw_page_canvas_height, (), { return Module.brackwenPage.canvasPixels()[1]; });
// Falls back to 1 where the browser gives no ratio, or gives 0.
EM_JS(double, bw_page_device_pixel_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(void, bw_page_mark_ready, (), { Module.brackwenPage.markReady(); });
EM_JS(int, bw_page_has_touch, (), {
    return (navigator.maxTouchPoints > 0 || 'ontouchstart' in window) ? 1 : 0;
});
EM_JS(void, bw_page_set_back_closes, (int open), { Module.brackwenPage.setBackCloses(!!open); });
EM_JS(void, bw_page_take_over, (), { Module.brackwenPage.storage.takeOver(); });
EM_JS(void, bw_page_start_frames, (), { Module.brackwenPage.startFrames(); });
EM_JS(void, bw_page_wake, (), { Module.brackwenPage.wake(); });
// clang-format on

namespace bw::page {

StorageStart StorageAtStart() {
    switch (bw_page_storage_start()) {
        case 0:
            return StorageStart::kLasting;
        case 1:
            return StorageStart::kReadOnly;
        case 2:
            return StorageStart::kUnavailable;
        case 3:
            return StorageStart::kRefused;
        default:
            // Codes outside 0 to 3 count as a failure, so an unknown answer is not taken for
            // lasting storage.
            return StorageStart::kFailed;
    }
}

void OfferDownload(const std::string& path) {
    bw_page_offer_download(path.c_str());
}

void ShowKeyboard(bool on) {
    bw_page_show_keyboard(on ? 1 : 0);
}

void OpenFileChooser() {
    bw_page_open_file_chooser();
}

Int2 CanvasPixels() {
    return {bw_page_canvas_width(), bw_page_canvas_height()};
}

float DevicePixelRatio() {
    return static_cast<float>(bw_page_device_pixel_ratio());
}

void MarkReady() {
    bw_page_mark_ready();
}

bool HasTouch() {
    return bw_page_has_touch() != 0;
}

void SetBackCloses(bool open) {
    bw_page_set_back_closes(open ? 1 : 0);
}

void TakeOver() {
    bw_page_take_over();
}

void StartFrames() {
    bw_page_start_frames();
}

void Wake() {
    bw_page_wake();
}

PageStorage* PageStorage::current_ = nullptr;

PageStorage::PageStorage() {
    current_ = this;
}

PageStorage::~PageStorage() {
    // Only the registered object clears the pointer. Callbacks still waiting are dropped with the
    // maps, and a late call from the page then finds no storage.
    if (current_ == this) current_ = nullptr;
}

void PageStorage::Commit(const std::vector<std::string>& paths,
                         std::function<void(StorageOutcome)> done) {
    const int id = nextId_++;
    // The callback is stored before the page hears of the id, so even an answer given during the
    // commit call would find it. The paths are staged one by one first, and commit then closes
    // them as one set under the id.
    answers_[id] = std::move(done);
    for (const std::string& path : paths)
        bw_page_stage(path.c_str());
    bw_page_commit(id);
}

void PageStorage::After(double seconds, std::function<void()> then) {
    // Timers draw from the same counter as copies, so an id stands for one or the other, not both.
    const int id = nextId_++;
    timers_[id] = std::move(then);
    bw_page_after(id, seconds);
}

void PageStorage::AskToKeep() {
    bw_page_ask_to_keep();
}

void PageStorage::Answer(int id, StorageOutcome outcome) {
    auto it = answers_.find(id);
    if (it == answers_.end()) return;
    // The entry is removed before the callback runs, since that may start another copy and change
    // the map. A second answer with the same id finds nothing and is ignored.
    std::function<void(StorageOutcome)> done = std::move(it->second);
    answers_.erase(it);
    done(outcome);
}

void PageStorage::Due(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Same order as in Answer: a callback that arms a new timer works on a map without its own
    // entry, and a timer fires once.
    std::function<void()> then = std::move(it->second);
    timers_.erase(it);
    then();
}

}  // namespace bw::page

// Called by the page (page_storage.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void brackwen_web_commit_done(int id, int outcome) {
    using bw::StorageOutcome;
    if (!bw::page::PageStorage::current()) return;
    // Codes without a case below keep this value. The numbering is not that of StorageAtStart:
    // here 2 is refused and 3 unavailable, there it is the other way round.
    StorageOutcome o = StorageOutcome::kFailed;
    switch (outcome) {
        case 0:
            o = StorageOutcome::kKept;
            break;
        case 1:
            o = StorageOutcome::kFull;
            break;
        case 2:
            o = StorageOutcome::kRefused;
            break;
        case 3:
            o = StorageOutcome::kUnavailable;
            break;
        default:
            break;
    }
    bw::page::PageStorage::current()->Answer(id, o);
}

EMSCRIPTEN_KEEPALIVE void brackwen_web_timer(int id) {
    if (bw::page::PageStorage::current()) bw::page::PageStorage::current()->Due(id);
}

// Another tab took over writing: nothing more is copied from this one.
EMSCRIPTEN_KEEPALIVE void brackwen_web_lost_writer() {
    // The cast gives null when the service is unset or another kind of file system, and the call
    // then does nothing.
    auto files = std::dynamic_pointer_cast<bw::BrowserFileSystem>(bw::Services::Get().files);
    if (files) files->SetMode(bw::BrowserFileSystem::Mode::kReadOnly);
}

// Whether changes wait for or are in a copy to lasting storage.
EMSCRIPTEN_KEEPALIVE int brackwen_web_storage_busy() {
    auto files = std::dynamic_pointer_cast<bw::BrowserFileSystem>(bw::Services::Get().files);
    // In the other modes nothing is copied, so changes there do not make the page wait.
    if (!files || files->mode() != bw::BrowserFileSystem::Mode::kLasting) return 0;
    return files->copying() || files->waitingChanges() > 0 ? 1 : 0;
}

}  // extern "C"

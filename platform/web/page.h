#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/web/browser_file_system.h"

// What the program asks of the page around it (the scripts beside this file, run before the
// program: brackwen_web.js and the page_*.js parts).
namespace bw::page {

// The folder the page keeps in IndexedDB between visits.
constexpr const char* kDataFolder = "/data";
// Where picked files wait, outside the kept folder, until they are imported.
constexpr const char* kPickedFolder = "/picked";

// How the page's storage came up before the program started.
enum class StorageStart { kLasting, kReadOnly, kUnavailable, kRefused, kFailed };
StorageStart StorageAtStart();

// Hands a file of the data folder to the browser: to the share sheet where the browser can
// share files, else as a download.
void OfferDownload(const std::string& path);
// Focuses or releases the hidden text input that brings up a phone's keyboard.
void ShowKeyboard(bool on);
// Opens the browser's file chooser; what the user picks arrives through brackwen_web_picked.
void OpenFileChooser();
// The canvas's size in device pixels, and the device pixels per CSS pixel.
Int2 CanvasPixels();
float DevicePixelRatio();
// Tells tests that the first frame is on the screen, and gives them the widget list.
void MarkReady();
// Whether the device has a touch screen: then fingers drive the app, and the mouse acts as one.
bool HasTouch();
// Whether something is open that the Back button closes: the page then holds a history entry
// for Back to take, and passes Back on to the app as Escape.
void SetBackCloses(bool open);
// Reloads the page as the tab that writes, taking that over from another tab.
void TakeOver();
// Starts the page's frame loop, which calls brackwen_web_frame from then on.
void StartFrames();
// Asks for a turn of the frame loop soon (something arrived between frames).
void Wake();

// The data folder's lasting storage (IndexedDB) and the hand-over of exports, done by the page.
class PageStorage final : public BrowserStorage {
public:
    PageStorage();
    ~PageStorage() override;
    void Commit(const std::vector<std::string>& paths,
                std::function<void(StorageOutcome)> done) override;
    void After(double seconds, std::function<void()> then) override;
    void AskToKeep() override;
    void OfferDownload(const std::string& path) override { page::OfferDownload(path); }

    // Called by the page when a copy ends or a timer is due.
    void Answer(int id, StorageOutcome outcome);
    void Due(int id);
    static PageStorage* current() { return current_; }

private:
    static PageStorage* current_;
    int nextId_ = 1;
    std::map<int, std::function<void(StorageOutcome)>> answers_;
    std::map<int, std::function<void()>> timers_;
};

}  // namespace bw::page

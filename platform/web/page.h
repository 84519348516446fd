#pragma once

#include <string>

#include "platform/types.h"
#include "platform/web/browser_file_system.h"

// What the program asks of the page around it (platform/web/brackwen_web.js).
namespace bw::page {

// The folder the page keeps in IndexedDB between visits.
constexpr const char* kDataFolder = "/data";

// Writes the data folder back to IndexedDB; calls that come while a write-back runs are joined
// into one more after it.
void Persist();
// Hands a file of the data folder to the browser as a download.
void OfferDownload(const std::string& path);
// Focuses or releases the hidden text input that brings up a phone's keyboard.
void ShowKeyboard(bool on);
// Opens the browser's file chooser; what the user picks arrives through brackwen_web_picked.
void OpenFileChooser();
// The canvas's size in device pixels.
Int2 CanvasPixels();
// Tells tests that the first frame is on the screen, and gives them the widget list.
void MarkReady();
// Whether the device has a touch screen: then fingers drive the app, and the mouse acts as one.
bool HasTouch();

// The data folder's lasting storage and the downloads, done by the page.
class PageStorage final : public BrowserStorage {
public:
    void Persist() override { page::Persist(); }
    void OfferDownload(const std::string& path) override { page::OfferDownload(path); }
};

}  // namespace bw::page

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services.h"

namespace bw {

// The browser's file chooser as the device's storage: what the user picks is kept in one folder
// (see StorePickedFile), where the file browser lists it.
class FileChooser {
public:
    FileChooser(std::shared_ptr<FileSystem> files, std::string folder, int32_t maxSide);
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Opens the chooser; `picked` runs once the chosen files are in the folder. A chooser that
    // the user closes without picking never calls it.
    void Open(std::function<void()> picked);

    // Called by the page for each chosen file, then once at the end.
    void Take(const std::string& name, Bytes bytes);
    void Finish();

    static FileChooser* current() { return current_; }

private:
    static FileChooser* current_;
    std::shared_ptr<FileSystem> files_;
    std::string folder_;
    int32_t maxSide_;
    std::function<void()> picked_;
};

}  // namespace bw

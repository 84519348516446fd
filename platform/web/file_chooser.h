#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace bw {

// The browser's file chooser as the device's storage. What the user picks waits in a folder
// outside the kept one (see StorePickedFile) until the program imports it; what cannot be
// imported is refused with its reason.
class FileChooser {
public:
    struct Refusal {
        std::string name;
        std::string why;
    };
    struct Picked {
        std::vector<std::string> paths;  // the pictures, in the order they were picked
        std::vector<Refusal> refused;
    };

    FileChooser(std::shared_ptr<FileSystem> files, std::string folder, int32_t maxSide);
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Opens the chooser; `picked` runs once the chosen files have come. A chooser that the user
    // closes without picking never calls it.
    void Open(std::function<void(Picked)> picked);

    // Called by the page for each chosen file (or each it could not read), then once at the end.
    void Take(const std::string& name, const Bytes& bytes);
    void Refuse(const std::string& name, const std::string& why);
    void Finish();

    static FileChooser* current() { return current_; }

private:
    static FileChooser* current_;
    std::shared_ptr<FileSystem> files_;
    std::string folder_;
    int32_t maxSide_;
    std::function<void(Picked)> done_;
    Picked picked_;
};

}  // namespace bw

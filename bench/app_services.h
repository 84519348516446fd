#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/desktop_services.h"
#include "platform/services.h"

namespace bw::bench {

// The desktop's services over a data folder of its own, as the program keeps the work, for as
// long as it lives; the folder goes with it.
class AppServices {
public:
    AppServices() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bw-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
        Services s;
        s.persistentDataPath = dir_.empty() ? std::string("/tmp") : dir_;
        s.files = std::make_shared<DesktopFileSystem>();
        s.gallery = std::make_shared<DesktopGallery>(s.persistentDataPath + "/Brackwen");
        s.permissions = std::make_shared<DesktopPermissions>();
        old_ = Services::Install(std::move(s));
    }
    ~AppServices() {
        Services::Install(std::move(old_));
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

private:
    std::string dir_;
    Services old_;
};

}  // namespace bw::bench

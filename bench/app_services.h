#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench/bench_folder.h"
#include "platform/desktop_services.h"
#include "platform/services.h"

namespace bw::bench {

// The desktop's services over a data folder of its own, as the program keeps the work, for as
// long as it lives; the folder goes with it.
class AppServices {
public:
    AppServices() {
        dir_ = TempFolder("bw-bench-");
        old_ = Services::Install(DesktopServicesIn(dir_));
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

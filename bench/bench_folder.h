#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/services.h"

namespace bw::bench {

// A new folder under the system's temporary one, named `prefix` and six random characters. When
// it cannot be made the pattern itself comes back, and the benchmark fails at its first write.
inline std::string TempFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) ? buffer.data() : pattern;
}

// The desktop's services over the data folder `dir`, its album in `dir`/Brackwen, as the program
// keeps them; a benchmark may swap one of them before installing.
inline Services DesktopServicesIn(const std::string& dir) {
    Services s;
    s.persistentDataPath = dir;
    s.files = std::make_shared<DesktopFileSystem>();
    s.gallery = std::make_shared<DesktopGallery>(dir + "/Brackwen");
    s.permissions = std::make_shared<DesktopPermissions>();
    return s;
}

}  // namespace bw::bench

#pragma once

#include "app/command_line.h"
#include "app/scene.h"
#include "platform/result.h"

namespace bw {

// Installs the desktop's device services: files, the gallery album, permissions and the banner.
Status InstallDesktopServices(const Options& options);

SceneConfig SceneConfigFrom(const Options& options);

}  // namespace bw

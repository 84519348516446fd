#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"
#include "platform/services.h"

namespace bw {

// Keeps a file the user picked in the browser's file chooser as folder/name until it is imported.
// Only pictures that can be imported are kept: a PNG or JPEG header of at most maxSide on each
// side; the error of a refused one says why, in a few words. Names come from the user's device,
// so anything that is not a plain file name (empty, ".", "..", hidden, with "/" or NUL) is
// refused.
Status StorePickedFile(FileSystem& files, const std::string& folder, const std::string& name,
                       const Bytes& bytes, int32_t maxSide);

}  // namespace bw

#include "platform/web/picked_files.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/picture_codec.h"

namespace bw {

Status StorePickedFile(FileSystem& files, const std::string& folder, const std::string& name,
                       const Bytes& bytes, int32_t maxSide) {
    // A leading dot would also collide with the temporaries that writes go through.
    if (name.empty() || name.front() == '.' ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return Error{"not a plain file name"};
    }
    ReadAt read = [&bytes](uint64_t offset, uint8_t* out, size_t n) -> size_t {
        if (offset >= bytes.size()) return 0;
        size_t count = std::min<uint64_t>(n, bytes.size() - offset);
        std::memcpy(out, bytes.data() + offset, count);
        return count;
    };
    std::optional<Int2> size = ReadPictureSize(read);
    if (!size) return Error{"not a PNG or JPEG picture"};
    if (size->x > maxSide || size->y > maxSide) {
        return Error{std::to_string(size->x) + " x " + std::to_string(size->y) +
                     " is larger than " + std::to_string(maxSide) + " x " +
                     std::to_string(maxSide)};
    }
    // A header can be whole over a cut or damaged picture: it must decode, as the import will.
    if (Result<TexturePtr> picture = DecodePicture(bytes, maxSide); !picture)
        return Error{"the picture cannot be read (" + picture.error().message + ")"};
    if (!files.FolderExists(folder))
        if (Status made = files.CreateFolder(folder); !made) return made;
    return files.WriteFile(folder + "/" + name, bytes);
}

}  // namespace bw

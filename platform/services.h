#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/result.h"
#include "platform/types.h"

namespace bw {

using Bytes = std::vector<uint8_t>;

// Files and folders. Paths use "/" and have no trailing separator.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Full paths of the sub-folders, or of the plain files, in the order the system lists them.
    virtual Result<std::vector<std::string>> ListFolders(const std::string& path) = 0;
    virtual Result<std::vector<std::string>> ListFiles(const std::string& path) = 0;
    virtual Result<Bytes> ReadFile(const std::string& path) = 0;
    // Like ReadFile, but a file longer than maxBytes is an error. Implementations should refuse
    // before taking the memory; this fallback only checks after reading.
    virtual Result<Bytes> ReadFileAtMost(const std::string& path, uint64_t maxBytes) {
        Result<Bytes> bytes = ReadFile(path);
        if (bytes && bytes->size() > maxBytes)
            return Error{"cannot read " + path + ": the file is too large"};
        return bytes;
    }
    // Replaces the file as a whole: readers see the old file or the new one, never a part.
    // Anything at the path that is not a regular file (a device, a FIFO, a link) is refused.
    virtual Status WriteFile(const std::string& path, const Bytes& bytes) = 0;
    // The length of a regular file, or nothing when there is none.
    virtual std::optional<uint64_t> FileSize(const std::string&) { return std::nullopt; }
    // Removes what writes into the folder left half-done when the program was killed, and
    // returns how many files went. A file system that writes in place leaves nothing.
    virtual int RemoveLeftoverTemporaries(const std::string&) { return 0; }
    virtual bool FileExists(const std::string& path) = 0;
    virtual Status DeleteFile(const std::string& path) = 0;
    // Gives a file another name in the same folder, replacing a file of that name: readers see
    // the old file there or the moved one. This fallback copies and then deletes, so it moves a
    // whole file too; implementations should rename.
    virtual Status RenameFile(const std::string& from, const std::string& to) {
        Result<Bytes> bytes = ReadFile(from);
        if (!bytes) return bytes.error();
        if (Status s = WriteFile(to, *bytes); !s) return s;
        return DeleteFile(from);
    }
    // Replaces the file as WriteFile does, and keeps what it replaces as `keepOldAs` (itself
    // replaced whole): the new file is written and made durable first, so that at every moment
    // `path` holds a whole file, the old one or the new. Without an old file only the new one is
    // written. A failure to keep the old file is reported in `keptOld`; the new one is then
    // still written, unless `mustKeepOld`. This fallback copies; implementations should link.
    struct Replaced {
        Status written;
        Status keptOld;
    };
    virtual Replaced ReplaceFile(const std::string& path, const Bytes& bytes,
                                 const std::string& keepOldAs, bool mustKeepOld) {
        Replaced out;
        if (FileExists(path)) {
            Result<Bytes> old = ReadFile(path);
            out.keptOld = old ? WriteFile(keepOldAs, *old) : Status(old.error());
            if (!out.keptOld && mustKeepOld) {
                out.written = Error{"cannot write " + path + ": " + out.keptOld.error().message};
                return out;
            }
        }
        out.written = WriteFile(path, bytes);
        return out;
    }
    // Adds the bytes at the end of a regular file and makes them durable; a missing file is made.
    // A kill in the middle may leave part of the bytes at the end: readers of such files check
    // what they read. This fallback writes the whole file again; implementations should append.
    virtual Status AppendFile(const std::string& path, const Bytes& bytes) {
        Bytes all;
        if (FileExists(path)) {
            Result<Bytes> old = ReadFile(path);
            if (!old) return old.error();
            all = std::move(*old);
        }
        all.insert(all.end(), bytes.begin(), bytes.end());
        return WriteFile(path, all);
    }
    virtual bool FolderExists(const std::string& path) = 0;
    // Creates the folder and any missing parents.
    virtual Status CreateFolder(const std::string& path) = 0;

    // Called before and after the writes of one save that belong together (a work file and the
    // backup it replaces). A file system that copies its files to lasting storage of its own (a
    // browser's) copies them there together after the last EndSave, never a state between them.
    virtual void BeginSave() {}
    virtual void EndSave() {}
    // What keeps written files from lasting beyond this run, said once: a line for the user when
    // the trouble begins (lasting storage full, refused or missing), and nothing until it ends
    // and begins again. Files written while it lasts are kept in memory.
    virtual std::optional<std::string> TakeStorageTrouble() { return std::nullopt; }
};

// Holds the writes made while it lives together as one save (see FileSystem::BeginSave).
class SaveScope {
public:
    explicit SaveScope(FileSystem& files) : files_(files) { files_.BeginSave(); }
    ~SaveScope() { files_.EndSave(); }
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

private:
    FileSystem& files_;
};

// The device gallery: albums of saved pictures, and pictures read from storage.
class GalleryBridge {
public:
    virtual ~GalleryBridge() = default;
    // Stores picture bytes as fileName in the named album.
    virtual Status SaveToAlbum(const Bytes& bytes, const std::string& album,
                               const std::string& fileName) = 0;
    // Width and height from the file's header, without decoding the picture.
    virtual std::optional<Int2> ReadPictureSize(const std::string& path) = 0;
    // The picture as a texture no larger than maxSize on either side (a larger picture comes
    // scaled down), or why it cannot be shown.
    virtual Result<TexturePtr> LoadPicture(const std::string& path, int32_t maxSize) = 0;
};

// Runtime permissions; on the desktop everything is granted.
class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool IsGranted(const std::string& permission) = 0;
    virtual void Request(const std::string& permission) = 0;
};

// A banner-advertising SDK. Notifications arrive on the main thread in a later frame.
class AdSdk {
public:
    virtual ~AdSdk() = default;
    virtual void Initialize(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
    virtual void OnInitialized(std::function<void()> handler) = 0;
    virtual void OnBannerLoadFailed(std::function<void(const std::string& error)> handler) = 0;
    virtual void LoadBanner(bool top) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void SetPaused(bool paused) = 0;
};

// Measures lines of text as the renderer draws them, with the interface's font.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The width in pixels of one line of UTF-8 text at a font size in whole pixels.
    virtual float LineWidth(const std::string& text, int pixelSize, bool bold) = 0;
};

// The device services the system reaches, installed once by the program (or by a test).
struct Services {
    bool isAndroid = false;
    std::string persistentDataPath;
    std::shared_ptr<FileSystem> files;
    std::shared_ptr<GalleryBridge> gallery;
    std::shared_ptr<Permissions> permissions;
    std::shared_ptr<AdSdk> ads;
    // May be missing (no font at hand): text is then shown as it is.
    std::shared_ptr<TextMeasure> text;

    static Services& Get();
    // Replaces the installed services and returns the old ones.
    static Services Install(Services services);
};

}  // namespace bw

#include "platform/desktop_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/picture_codec.h"
#include "platform/picture_scale.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

std::string Reason(int error) {
    return std::strerror(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& o) noexcept {
        if (this != &o) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failed close can be reported.
    int Close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

enum class EntryKind { kFolder, kFile };

Result<std::vector<std::string>> List(const std::string& path, EntryKind kind) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return Error{"cannot list " + path + ": " + ec.message()};
    std::vector<std::string> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // Links count as what they point at; entries whose kind cannot be told are left out.
        std::error_code kindEc;
        bool wanted =
            kind == EntryKind::kFolder ? it->is_directory(kindEc) : it->is_regular_file(kindEc);
        if (wanted && !kindEc) out.push_back(JoinPath(path, it->path().filename().string()));
    }
    if (ec) return Error{"cannot list " + path + ": " + ec.message()};
    return out;
}

// What sits at a path that is not a regular file, for messages.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Opens a regular file for reading without ever waiting: a FIFO or device put in a picture's
// place is refused before it is opened, and again on the opened descriptor in case it was
// swapped in between. Links are followed, as the listings follow them.
Status OpenForReading(const std::string& path, FileDescriptor& out, struct stat& info) {
    if (::stat(path.c_str(), &info) != 0)
        return Error{"cannot open " + path + ": " + Reason(errno)};
    if (!S_ISREG(info.st_mode))
        return Error{"cannot read " + path + ": it is " + KindOf(info.st_mode)};
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return Error{"cannot open " + path + ": " + Reason(errno)};
    if (::fstat(fd.get(), &info) != 0) return Error{"cannot read " + path + ": " + Reason(errno)};
    if (!S_ISREG(info.st_mode))
        return Error{"cannot read " + path + ": it is " + KindOf(info.st_mode)};
    // Regular files never block; the flag only matters for what was refused above.
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    out = std::move(fd);
    return {};
}

Result<Bytes> ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    FileDescriptor fd(-1);
    struct stat info {};
    if (Status opened = OpenForReading(path, fd, info); !opened) return opened.error();
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        return Error{"cannot read " + path + ": the file is too large"};
    }
    Bytes bytes;
    try {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                // The file may have grown since fstat; read on to the end, within the limit. A
                // small probe first, so the common case of no growth never moves the buffer.
                uint8_t probe[4096];
                ssize_t n = ::read(fd.get(), probe, sizeof probe);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return Error{"cannot read " + path + ": " + Reason(errno)};
                if (n == 0) break;
                if (bytes.size() + static_cast<uint64_t>(n) > maxBytes)
                    return Error{"cannot read " + path + ": the file is too large"};
                bytes.insert(bytes.end(), probe, probe + n);
                got = bytes.size();
                bytes.resize(std::min<uint64_t>(maxBytes, bytes.size() + 64 * 1024));
                continue;
            }
            ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Error{"cannot read " + path + ": " + Reason(errno)};
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    } catch (const std::bad_alloc&) {
        return Error{"cannot read " + path + ": not enough memory"};
    } catch (const std::length_error&) {
        return Error{"cannot read " + path + ": not enough memory"};
    }
    return bytes;
}

Status WriteAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Error{Reason(errno)};
        done += static_cast<size_t>(n);
    }
    return {};
}

std::atomic<uint64_t> temporaryCounter{0};

// The temporary that a write of `name` by this process makes, beside the target.
std::string TemporaryName(const std::string& name, uint64_t counter) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
    std::string hidden(".");
    hidden.append(name, 0, 100)
        .append(".")
        .append(std::to_string(::getpid()))
        .append(".")
        .append(std::to_string(counter))
        .append(".tmp");
    return hidden;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a name made by TemporaryName (".NAME.PID.N.tmp"), or 0 for other names.
long TemporaryOwner(std::string_view name) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(kSuffix)) return 0;
    std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
    size_t counterDot = rest.rfind('.');
    if (counterDot == std::string_view::npos || !AllDigits(rest.substr(counterDot + 1))) return 0;
    rest = rest.substr(0, counterDot);
    size_t pidDot = rest.rfind('.');
    if (pidDot == std::string_view::npos || pidDot == 0) return 0;
    std::string_view pid = rest.substr(pidDot + 1);
    if (!AllDigits(pid)) return 0;
    return std::stol(std::string(pid));
}

// A process that still runs may be writing its temporary right now.
bool ProcessRuns(long pid) {
    if (pid <= 0) return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

DesktopFileSystem::DesktopFileSystem() {
    // A file-size limit must fail the write like a full disk does, not end the program.
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
}

Result<std::vector<std::string>> DesktopFileSystem::ListFolders(const std::string& path) {
    return List(path, EntryKind::kFolder);
}

Result<std::vector<std::string>> DesktopFileSystem::ListFiles(const std::string& path) {
    return List(path, EntryKind::kFile);
}

Result<Bytes> DesktopFileSystem::ReadFile(const std::string& path) {
    return ReadWholeFile(path, std::numeric_limits<uint64_t>::max());
}

Result<Bytes> DesktopFileSystem::ReadFileAtMost(const std::string& path, uint64_t maxBytes) {
    return ReadWholeFile(path, maxBytes);
}

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only a regular file is ever replaced: renaming over a device, a FIFO or a link would put a
// picture where something else belongs.
std::optional<Error> RefusedTarget(const std::string& path) {
    struct stat target {};
    if (::lstat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode)) return std::nullopt;
    return Error{"cannot write " + path + ": not a regular file: it is " +
                 std::string(KindOf(target.st_mode))};
}

void SyncFolder(const std::string& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

// A new temporary beside `path`, for a write that renames it over `path` when it is complete.
Result<std::pair<std::string, FileDescriptor>> OpenTemporary(const std::string& path) {
    const std::string folder = FolderOf(path), name = NameOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = JoinPath(folder, TemporaryName(name, temporaryCounter++));
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::pair{std::move(temporary), FileDescriptor(fd)};
        if (errno != EEXIST) return Error{"cannot write " + path + ": " + Reason(errno)};
    }
    return Error{"cannot write " + path + ": no free temporary name"};
}

// Writes the bytes into a temporary beside `path` and makes them durable; gives its name.
Result<std::string> WriteTemporary(const std::string& path, const Bytes& bytes) {
    const std::string name = NameOf(path);
    if (name.empty() || name == "." || name == "..")
        return Error{"cannot write " + path + ": not a file name"};
    if (std::optional<Error> refused = RefusedTarget(path)) return *refused;
    // The temporary sits in the target's folder so that the rename stays on one file system.
    auto opened = OpenTemporary(path);
    if (!opened) return opened.error();
    // Named references, not a structured binding: older compilers cannot capture those.
    std::string& temporary = opened->first;
    auto& fd = opened->second;
    auto fail = [&](const std::string& reason) -> Error {
        if (fd.get() >= 0) fd.Close();
        ::unlink(temporary.c_str());
        return Error{"cannot write " + path + ": " + reason};
    };
    if (Status s = WriteAll(fd.get(), bytes); !s) return fail(s.error().message);
    if (::fsync(fd.get()) != 0) return fail(Reason(errno));
    if (fd.Close() != 0) return fail(Reason(errno));
    return std::move(temporary);
}

// Renames a complete temporary over `path`, looking at the target again just before.
Status CommitTemporary(const std::string& temporary, const std::string& path) {
    if (std::optional<Error> refused = RefusedTarget(path)) {
        ::unlink(temporary.c_str());
        return *refused;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Error e{"cannot write " + path + ": " + Reason(errno)};
        ::unlink(temporary.c_str());
        return e;
    }
    // Makes the rename itself durable; the file is already complete either way.
    SyncFolder(FolderOf(path));
    return {};
}

// Makes `to` a second name of the regular file `from`, replacing `to` whole.
Status LinkOver(const std::string& from, const std::string& to) {
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Error{"cannot keep " + from + ": not a plain file"};
    if (std::optional<Error> refused = RefusedTarget(to)) return *refused;
    const std::string folder = FolderOf(to);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = JoinPath(folder, TemporaryName(NameOf(to), temporaryCounter++));
        if (::link(from.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return Error{"cannot keep " + from + " as " + to + ": " + Reason(errno)};
        }
        if (::rename(temporary.c_str(), to.c_str()) != 0) {
            Error e{"cannot keep " + from + " as " + to + ": " + Reason(errno)};
            ::unlink(temporary.c_str());
            return e;
        }
        return {};
    }
    return Error{"cannot keep " + from + " as " + to + ": no free temporary name"};
}

}  // namespace

Status DesktopFileSystem::WriteFile(const std::string& path, const Bytes& bytes) {
    Result<std::string> temporary = WriteTemporary(path, bytes);
    if (!temporary) return temporary.error();
    return CommitTemporary(*temporary, path);
}

Status DesktopFileSystem::AppendFile(const std::string& path, const Bytes& bytes) {
    const bool existed = FileExists(path);
    if (std::optional<Error> refused = RefusedTarget(path)) return *refused;
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0) return Error{"cannot add to " + path + ": " + Reason(errno)};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return Error{"cannot add to " + path + ": not a regular file"};
    if (Status s = WriteAll(fd.get(), bytes); !s)
        return Error{"cannot add to " + path + ": " + s.error().message};
    if (::fsync(fd.get()) != 0) return Error{"cannot add to " + path + ": " + Reason(errno)};
    if (fd.Close() != 0) return Error{"cannot add to " + path + ": " + Reason(errno)};
    // A file made here needs its name made durable too.
    if (!existed) SyncFolder(FolderOf(path));
    return {};
}

FileSystem::Replaced DesktopFileSystem::ReplaceFile(const std::string& path, const Bytes& bytes,
                                                    const std::string& keepOldAs,
                                                    bool mustKeepOld) {
    Replaced out;
    Result<std::string> temporary = WriteTemporary(path, bytes);
    if (!temporary) {
        out.written = temporary.error();
        return out;
    }
    // The new file is whole on the disk before anything is renamed.
    if (FileExists(path)) {
        out.keptOld = LinkOver(path, keepOldAs);
        if (!out.keptOld) {
            // A file system without links: a copy does as well, only slower.
            Result<Bytes> old = ReadFile(path);
            out.keptOld = old ? WriteFile(keepOldAs, *old) : Status(old.error());
        }
        if (!out.keptOld && mustKeepOld) {
            ::unlink(temporary->c_str());
            out.written = Error{"cannot write " + path + ": " + out.keptOld.error().message};
            return out;
        }
    }
    out.written = CommitTemporary(*temporary, path);
    return out;
}

std::optional<uint64_t> DesktopFileSystem::FileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
}

int DesktopFileSystem::RemoveLeftoverTemporaries(const std::string& folder) {
    // Only in the folder itself: a link in its place may lead into someone else's folder.
    struct stat self {};
    if (::lstat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        long owner = TemporaryOwner(name);
        if (owner == 0 || ProcessRuns(owner)) continue;
        std::string path = JoinPath(folder, name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

bool DesktopFileSystem::FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Status DesktopFileSystem::DeleteFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return Error{"cannot delete " + path + ": it is a folder"};
    }
    if (::unlink(path.c_str()) != 0) return Error{"cannot delete " + path + ": " + Reason(errno)};
    return {};
}

Status DesktopFileSystem::RenameFile(const std::string& from, const std::string& to) {
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0)
        return Error{"cannot rename " + from + ": " + Reason(errno)};
    if (!S_ISREG(info.st_mode)) return Error{"cannot rename " + from + ": not a plain file"};
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Error{"cannot rename " + from + " to " + to + ": " + Reason(errno)};
    // Makes the new name durable, as a write's rename is.
    size_t slash = to.rfind('/');
    std::string folder = slash == std::string::npos ? "." : to.substr(0, slash == 0 ? 1 : slash);
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

bool DesktopFileSystem::FolderExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status DesktopFileSystem::CreateFolder(const std::string& path) {
    if (path.empty()) return Error{"cannot create a folder without a name"};
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Error{"cannot create " + path + ": " + ec.message()};
    if (!FolderExists(path)) return Error{"cannot create " + path + ": something else is there"};
    return {};
}

DesktopGallery::DesktopGallery(std::string albumRoot, std::shared_ptr<FileSystem> files)
    : albumRoot_(std::move(albumRoot)), files_(std::move(files)) {}

Status DesktopGallery::SaveToAlbum(const Bytes& bytes, const std::string&,
                                   const std::string& fileName) {
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return Error{"cannot save \"" + fileName + "\": not a file name"};
    }
    if (!files_->FolderExists(albumRoot_)) {
        if (Status s = files_->CreateFolder(albumRoot_); !s) return s;
    }
    return files_->WriteFile(JoinPath(albumRoot_, fileName), bytes);
}

std::optional<Int2> DesktopGallery::ReadPictureSize(const std::string& path) {
    FileDescriptor fd(-1);
    struct stat info {};
    if (!OpenForReading(path, fd, info)) return std::nullopt;
    ReadAt read = [&fd](uint64_t offset, uint8_t* out, size_t n) -> size_t {
        if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return 0;
        for (;;) {
            ssize_t got = ::pread(fd.get(), out, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            return got > 0 ? static_cast<size_t>(got) : 0;
        }
    };
    return bw::ReadPictureSize(read);
}

Result<TexturePtr> DesktopGallery::LoadPicture(const std::string& path, int32_t maxSize) {
    if (maxSize <= 0)
        return Error{"cannot show " + path + " at a size of " + std::to_string(maxSize)};
    Result<Bytes> bytes = ReadWholeFile(path, kMaxPictureFileBytes);
    if (!bytes) return bytes.error();
    Result<TexturePtr> picture = DecodePicture(*bytes, kMaxLoadedSide);
    if (!picture) return Error{"cannot show " + path + ": " + picture.error().message};
    TexturePtr shown = ScaledToFit(*picture, maxSize);
    if (!shown) return Error{"cannot show " + path + ": not enough memory to scale it"};
    // Only ever shown: one copy of its pixels is enough.
    shown->Freeze();
    return shown;
}

}  // namespace bw

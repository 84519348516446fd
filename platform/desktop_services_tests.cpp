/*
 * Checks the desktop file system, gallery and permissions against real folders, so that what
 * counts is what the system really has on disk. A test builds a TempFolder, fills it with Put or
 * std::filesystem, calls the class under it, and then looks with Get and RawNames, which go to the
 * C library and not through the tested code. Cases that depend on the user's rights are left out
 * where they cannot be set up. Three tests run the same steps on CopyingFileSystem too, which
 * holds the base class's fallbacks to the same results.
 */
#include "platform/desktop_services.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_size_limit.h"
#include "platform/picture_codec.h"
#include "platform/watched_fifo.h"

namespace bw {
namespace {

using testing::FileSizeLimit;

namespace fs = std::filesystem;

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "bw_desktop_XXXXXX").string();
        // mkdtemp writes the name it chose over the six X's, so it needs a writable,
        // zero-terminated copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = ::mkdtemp(buffer.data());
        // The fatal ASSERT form returns from the function, which gtest does not allow in a
        // constructor.
        EXPECT_NE(made, nullptr);
        path_ = made != nullptr ? made : "";
    }
    ~TempFolder() {
        // Owner rights are given back first, because a folder that a test has locked could not be
        // opened to be emptied. The change is made in the loop body, before the iterator steps
        // down into that entry. Failures, such as a broken link with no target to change, go to
        // ec.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // Joins as plain text with nothing normalised: dir / "" ends in a slash and dir / ".." keeps
    // its dots, which the tests of bad paths depend on.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A failed ASSERT here returns from Put only; the calling test is marked as failed but goes on.
void Put(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A file that cannot be opened gives a marker and not "", so that a missing file and an empty one
// compare differently.
std::string Get(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

Bytes AsBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Names in the folder as readdir gives them, "." and ".." left out.
std::vector<std::string> RawNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives no names, the same as an empty one.
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// The effective user is the one whose rights the kernel checks. Root passes over permission bits,
// so tests that expect a refusal from them cannot work there.
bool IsRoot() {
    return ::geteuid() == 0;
}

TEST(DesktopFileSystem, ListsFoldersAndFilesApartInDirectoryOrder) {
    TempFolder dir;
    // Hidden names, spaces, non-ASCII letters and, below, an upper-case extension: the listing
    // must not filter or alter any of them.
    for (const char* folder : {"b", "a", ".hidden", "with space", "Å1²"}) {
        fs::create_directory(dir / folder);
    }
    for (const char* file : {"x.png", "y.txt", ".dot", "Z.PNG"})
        Put(dir / file, "data");
    Put(dir / "a/inside.png", "not listed at the top");
    fs::create_symlink(dir / "x.png", dir / "link-to-file");
    fs::create_directory_symlink(dir / "a", dir / "link-to-folder");
    fs::create_symlink(dir / "nowhere", dir / "broken-link");

    std::vector<std::string> folders, files;
    // The expected lists keep readdir's own order, unsorted, as the listing must. is_directory and
    // is_regular_file follow links, so a link is counted as what it leads to.
    for (const std::string& name : RawNames(dir.path())) {
        std::string full = dir / name;
        if (fs::is_directory(full)) folders.push_back(full);
        if (fs::is_regular_file(full)) files.push_back(full);
    }
    // Five folders and the link to one make 6; four files and the link to one make 5. The broken
    // link is in neither list, and neither is a/inside.png, since listings do not go down into
    // folders.
    ASSERT_EQ(folders.size(), 6u);
    ASSERT_EQ(files.size(), 5u);

    DesktopFileSystem fileSystem;
    Result<std::vector<std::string>> listedFolders = fileSystem.ListFolders(dir.path());
    Result<std::vector<std::string>> listedFiles = fileSystem.ListFiles(dir.path());
    ASSERT_TRUE(listedFolders) << listedFolders.error().message;
    ASSERT_TRUE(listedFiles) << listedFiles.error().message;
    EXPECT_EQ(*listedFolders, folders);
    EXPECT_EQ(*listedFiles, files);
}

TEST(DesktopFileSystem, ListingTheTopFolderGivesSingleSlashes) {
    DesktopFileSystem files;
    Result<std::vector<std::string>> folders = files.ListFolders("/");
    ASSERT_TRUE(folders) << folders.error().message;
    ASSERT_FALSE(folders->empty());
    for (const std::string& f : *folders) {
        // rfind with position 0 can match only at the start, so this asks for a prefix. Joining
        // "/" and a name with another slash would give "//name", which the next line rules out.
        EXPECT_EQ(f.rfind("/", 0), 0u) << f;
        EXPECT_NE(f.rfind("//", 0), 0u) << f;
    }
}

TEST(DesktopFileSystem, ListingFailuresAreErrors) {
    TempFolder dir;
    Put(dir / "file", "x");
    DesktopFileSystem files;
    // A file in place of a folder and an empty path must fail as well, and not come back as empty
    // lists.
    for (const std::string& path : {dir / "missing", dir / "file", std::string()}) {
        SCOPED_TRACE(path);
        Result<std::vector<std::string>> folders = files.ListFolders(path);
        Result<std::vector<std::string>> plain = files.ListFiles(path);
        ASSERT_FALSE(folders);
        ASSERT_FALSE(plain);
        EXPECT_FALSE(folders.error().message.empty());
    }
    if (IsRoot()) return;  // root reads any folder
    fs::create_directory(dir / "locked");
    // Without the read right the folder cannot be opened for listing. TempFolder's destructor
    // gives the rights back.
    fs::permissions(dir / "locked", fs::perms::none);
    EXPECT_FALSE(files.ListFolders(dir / "locked"));
}

TEST(DesktopFileSystem, ReadsWholeFiles) {
    TempFolder dir;
    // 300000 bytes are 73 blocks of 4096 and 992 over, so a last part shorter than a block is
    // covered too.
    std::string big(300000, '\0');
    // As 7 and 256 share no factor, the pattern goes through all 256 byte values before it
    // repeats, zeros and line ends among them.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    Put(dir / "big", big);
    Put(dir / "empty", "");
    fs::create_directory(dir / "folder");
    DesktopFileSystem files;
    Result<Bytes> read = files.ReadFile(dir / "big");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, AsBytes(big));
    Result<Bytes> empty = files.ReadFile(dir / "empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // The last path goes through a file as if it were a folder. Each error has to contain the path
    // that was asked for.
    for (const std::string& bad : {dir / "missing", dir / "folder", dir / "big/below"}) {
        Result<Bytes> r = files.ReadFile(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_NE(r.error().message.find(bad), std::string::npos) << r.error().message;
    }
}

TEST(DesktopFileSystem, ReadsFilesUpToALimitOnly) {
    TempFolder dir;
    Put(dir / "ten", "0123456789");
    DesktopFileSystem files;
    // The limit is inclusive: ten bytes fit a limit of 10. With 9 the read is an error and does
    // not return the first nine bytes.
    Result<Bytes> fits = files.ReadFileAtMost(dir / "ten", 10);
    ASSERT_TRUE(fits) << fits.error().message;
    EXPECT_EQ(*fits, AsBytes("0123456789"));
    Result<Bytes> over = files.ReadFileAtMost(dir / "ten", 9);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().message.find("too large"), std::string::npos) << over.error().message;
    EXPECT_FALSE(files.ReadFileAtMost(dir / "missing", 100));
}

TEST(DesktopFileSystem, WriteCreatesAndReplacesWithoutLeavingTemporaries) {
    TempFolder dir;
    DesktopFileSystem files;
    ASSERT_TRUE(files.WriteFile(dir / "p.png", AsBytes("first")));
    EXPECT_EQ(Get(dir / "p.png"), "first");
    // The file is replaced by a longer and then by an empty one, so leftovers of earlier contents
    // would show.
    ASSERT_TRUE(files.WriteFile(dir / "p.png", AsBytes("second, longer")));
    EXPECT_EQ(Get(dir / "p.png"), "second, longer");
    ASSERT_TRUE(files.WriteFile(dir / "p.png", AsBytes("")));
    EXPECT_EQ(Get(dir / "p.png"), "");
    // One entry after three writes shows that each temporary was renamed away.
    EXPECT_EQ(RawNames(dir.path()), std::vector<std::string>{"p.png"});
}

TEST(DesktopFileSystem, FailedWritesLeaveNoFileBehind) {
    TempFolder dir;
    Put(dir / "file", "x");
    fs::create_directory(dir / "folder");
    Put(dir / "folder/keep", "k");
    DesktopFileSystem files;
    struct Case {
        const char* name;
        std::string path;
    };
    // Each path fails for a reason of its own. "no name" is the folder's path with a slash at the
    // end, and "dot-dot" names the folder above.
    const Case cases[] = {
        {"parent is a file", dir / "file/p.png"},
        {"parent is missing", dir / "missing/p.png"},
        {"target is a folder", dir / "folder"},
        {"no name", dir / ""},
        {"dot-dot", dir / ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status s = files.WriteFile(c.path, AsBytes("new"));
        ASSERT_FALSE(s);
        EXPECT_FALSE(s.error().message.empty());
    }
    // Neither the file used as a parent nor the contents of the folder used as a target may
    // change.
    EXPECT_EQ(Get(dir / "file"), "x");
    EXPECT_EQ(Get(dir / "folder/keep"), "k");
    std::vector<std::string> names = RawNames(dir.path());
    // Sorted because readdir promises no order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "folder"}));
}

TEST(DesktopFileSystem, WriteThatRunsOutOfRoomKeepsTheOldFile) {
    TempFolder dir;
    DesktopFileSystem files;
    std::string old = "the old picture";
    ASSERT_TRUE(files.WriteFile(dir / "p.png", AsBytes(old)));
    // Declared outside the block so that the limit is gone before the result is checked.
    Status s;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        // 1 << 20 is 1048576 bytes, 256 times the limit, so the new picture cannot be written in
        // full. The target must still hold the old one, since the rename comes only after a
        // complete write.
        s = files.WriteFile(dir / "p.png", Bytes(1 << 20, 0xAB));
    }
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().message.find("p.png"), std::string::npos) << s.error().message;
    EXPECT_EQ(Get(dir / "p.png"), old);
    // The part-written temporary has to be removed on the way out of the failure.
    EXPECT_EQ(RawNames(dir.path()), std::vector<std::string>{"p.png"});
}

TEST(DesktopFileSystem, WriteIntoReadOnlyFolderKeepsTheOldFile) {
    if (IsRoot()) GTEST_SKIP() << "root writes into read-only folders";
    TempFolder dir;
    DesktopFileSystem files;
    ASSERT_TRUE(files.WriteFile(dir / "p.png", AsBytes("old")));
    // Read and execute rights still let the old file be found and opened, but without the write
    // right no temporary can be created beside it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Status s = files.WriteFile(dir / "p.png", AsBytes("new"));
    // Given back before the checks, since a failed ASSERT leaves the test at once. The destructor
    // of TempFolder restores only what is inside the folder, not the folder itself.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(s);
    EXPECT_EQ(Get(dir / "p.png"), "old");
}

// What a write may meet at its target besides a file: each is refused and left as it was.
struct OddTarget {
    const char* name;
    std::function<bool(const std::string& path)> make;  // false when it cannot be made here
    // Tells whether the object at the path is still the one that make put there.
    std::function<bool(const std::string& path)> unchanged;
};

// Two of the cases hold a reference to dir, so the returned list must not outlive it.
std::vector<OddTarget> OddTargets(const TempFolder& dir) {
    Put(dir / "pointed-at", "keep me");
    // lstat looks at the entry itself, where stat would follow a link put in its place.
    auto isFifo = [](const std::string& p) {
        struct stat info {};
        return ::lstat(p.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    };
    return {
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, isFifo},
        {"a character device",
         // The null device's numbers; making one takes root, so elsewhere this case is skipped.
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         [](const std::string& p) {
             struct stat info {};
             // The device numbers are compared too, so that another character device would not
             // pass.
             return ::lstat(p.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
                    info.st_rdev == makedev(1, 3);
         }},
        {"a symbolic link to a file",
         [&dir](const std::string& p) {
             return ::symlink((dir / "pointed-at").c_str(), p.c_str()) == 0;
         },
         [&dir](const std::string& p) {
             // Both sides are checked: the link still leads to the same place, and nothing was
             // written through it to the file there.
             return fs::is_symlink(p) && fs::read_symlink(p) == dir / "pointed-at" &&
                    Get(dir / "pointed-at") == "keep me";
         }},
        {"a dangling symbolic link",
         [&dir](const std::string& p) {
             return ::symlink((dir / "nowhere").c_str(), p.c_str()) == 0;
         },
         [&dir](const std::string& p) {
             // A write that followed the link would have created the file it names.
             return fs::is_symlink(p) && !fs::exists(dir / "nowhere");
         }},
    };
}

TEST(DesktopFileSystem, WritesReplaceRegularFilesOnly) {
    TempFolder dir;
    DesktopFileSystem files;
    for (const OddTarget& t : OddTargets(dir)) {
        SCOPED_TRACE(t.name);
        std::string path = dir / "target.png";
        // Clears what an earlier case may have left. For a link this removes the link itself and
        // not its target.
        fs::remove(path);
        if (!t.make(path)) {
            // A case that cannot be set up is reported and passed over. errno still holds the
            // reason of the failed call in make.
            std::printf("skipped %s: cannot make one here (%s)\n", t.name, std::strerror(errno));
            continue;
        }
        Status s = files.WriteFile(path, AsBytes("a picture"));
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().message.find("not a regular file"), std::string::npos)
            << s.error().message;
        EXPECT_TRUE(t.unchanged(path));
        fs::remove(path);
    }
    std::vector<std::string> names = RawNames(dir.path());
    // pointed-at comes from OddTargets and stays until the end, as the target of the link case.
    EXPECT_EQ(names, std::vector<std::string>{"pointed-at"}) << "no temporary is left";
}

// An ordinary open of a FIFO for reading waits until some process opens it for writing, so one
// lying among the pictures could stop the program. Reads of files, picture sizes and pictures are
// all tried on it, and each must come back with a refusal.
TEST(DesktopFileSystem, ReadsNeverWaitOnAFifo) {
    TempFolder dir;
    testing::WatchedFifo fifo(dir / "picture.png");
    ASSERT_TRUE(fifo.made());
    DesktopFileSystem files;
    DesktopGallery gallery(dir.path());
    // A failed ASSERT inside the lambda returns from the lambda only, so the check of refused
    // after it still runs.
    bool refused = fifo.RunsWithoutWaiting([&] {
        Result<Bytes> whole = files.ReadFile(dir / "picture.png");
        Result<Bytes> limited = files.ReadFileAtMost(dir / "picture.png", 1 << 20);
        ASSERT_FALSE(whole);
        ASSERT_FALSE(limited);
        EXPECT_NE(whole.error().message.find("FIFO"), std::string::npos) << whole.error().message;
        EXPECT_EQ(gallery.ReadPictureSize(dir / "picture.png"), std::nullopt);
        Result<TexturePtr> fifoPicture = gallery.LoadPicture(dir / "picture.png", 64);
        ASSERT_FALSE(fifoPicture);
        EXPECT_NE(fifoPicture.error().message.find("FIFO"), std::string::npos)
            << fifoPicture.error().message;
        EXPECT_EQ(files.FileSize(dir / "picture.png"), std::nullopt);
    });
    EXPECT_TRUE(refused) << "a read waited for a writer";
}

TEST(DesktopFileSystem, SaysHowLongAFileIs) {
    TempFolder dir;
    Put(dir / "ten", "0123456789");
    fs::create_directory(dir / "folder");
    DesktopFileSystem files;
    // A folder has a size of its own in stat, but here it has to give nothing, the same as a
    // missing file.
    EXPECT_EQ(files.FileSize(dir / "ten"), 10u);
    EXPECT_EQ(files.FileSize(dir / "folder"), std::nullopt);
    EXPECT_EQ(files.FileSize(dir / "missing"), std::nullopt);
}

TEST(DesktopFileSystem, RemovesTemporariesOfWritesCutShortOnly) {
    TempFolder dir;
    // Past the largest process id Linux hands out, so no process has it.
    const std::string dead = "999999999";
    // This test's own process is certain to be running while the test looks.
    const std::string alive = std::to_string(::getpid());
    // The names hold dots themselves, so the fields can only be told apart from the right: in
    // ".a.b.png.999999999.3.tmp" they are tmp, counter 3 and the process id, and the rest,
    // "a.b.png", is the name.
    const std::vector<std::string> stale = {"." + std::string("cat.png.") + dead + ".0.tmp",
                                            ".walk_001.png." + dead + ".17.tmp",
                                            ".a.b.png." + dead + ".3.tmp"};
    // Apart from the first, which has a live process, these each miss the pattern in some way. One
    // matching file too many removed would be the loss of a user's file.
    const std::vector<std::string> kept = {
        ".cat.png." + alive + ".0.tmp",  // a write that may still be going on
        "cat.png." + dead + ".0.tmp",    // not hidden: not ours
        ".cat.png." + dead + ".tmp",     // no counter
        ".cat.png.x" + dead + ".0.tmp",  // not a process id
        "." + dead + ".0.tmp",           // no name
        ".cat.png." + dead + ".0.tmpx", "cat.png", ".hidden",
    };
    for (const std::string& name : stale)
        Put(dir / name, "half a picture");
    for (const std::string& name : kept)
        Put(dir / name, "someone's");
    // The name fits the pattern in full, but it is a folder, so it has to stay.
    fs::create_directory(dir / (".folder.png." + dead + ".1.tmp"));
    DesktopFileSystem files;
    // Three, one for each name in stale; the folder is not counted.
    EXPECT_EQ(files.RemoveLeftoverTemporaries(dir.path()), 3);
    std::vector<std::string> names = RawNames(dir.path());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = kept;
    want.push_back(".folder.png." + dead + ".1.tmp");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
    // A missing folder is no error: there is simply nothing to remove.
    EXPECT_EQ(files.RemoveLeftoverTemporaries(dir / "missing"), 0);
}

// An album that is a link to another folder (or a folder reached through one) is left alone:
// the temporaries there are not this program's to remove.
TEST(DesktopFileSystem, RemovesNoTemporariesThroughALink) {
    TempFolder dir;
    fs::create_directory(dir / "elsewhere");
    const std::string stale = ".cat.png.999999999.0.tmp";
    Put(dir / ("elsewhere/" + stale), "someone's");
    fs::create_directory_symlink(dir / "elsewhere", dir / "album");
    DesktopFileSystem files;
    // The link leads to a folder with a leftover that would otherwise be removed, so 0 can only
    // come from refusing the link.
    EXPECT_EQ(files.RemoveLeftoverTemporaries(dir / "album"), 0);
    EXPECT_TRUE(fs::exists(dir / ("elsewhere/" + stale)));
    // The same file goes when its folder is named directly, which shows that the name was a
    // fitting one.
    EXPECT_EQ(files.RemoveLeftoverTemporaries(dir / "elsewhere"), 1) << "in the folder itself";
}

TEST(DesktopFileSystem, TellsFilesFromFolders) {
    TempFolder dir;
    Put(dir / "file", "x");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link");
    DesktopFileSystem files;
    struct Case {
        std::string path;
        bool file;
        bool folder;
    };
    // A link to a file counts as a file. Paths that lead nowhere, through a file, or that are
    // empty are neither, and no answer is true for both.
    const Case cases[] = {{dir / "file", true, false},        {dir / "folder", false, true},
                          {dir / "link", true, false},        {dir / "missing", false, false},
                          {dir / "file/below", false, false}, {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.FileExists(c.path), c.file);
        EXPECT_EQ(files.FolderExists(c.path), c.folder);
    }
}

TEST(DesktopFileSystem, DeletesFilesOnly) {
    TempFolder dir;
    Put(dir / "file", "x");
    fs::create_directory(dir / "empty-folder");
    DesktopFileSystem files;
    ASSERT_TRUE(files.DeleteFile(dir / "file"));
    EXPECT_FALSE(fs::exists(dir / "file"));
    // The first path is already deleted, so deleting twice is an error. The folder is empty on
    // purpose: the C library's remove would take away an empty folder as well.
    for (const std::string& bad : {dir / "file", dir / "empty-folder"}) {
        Status s = files.DeleteFile(bad);
        ASSERT_FALSE(s) << bad;
        EXPECT_FALSE(s.error().message.empty());
    }
    EXPECT_TRUE(fs::is_directory(dir / "empty-folder"));
}

// The fallback of the interface, for file systems that do not rename.
class CopyingFileSystem : public DesktopFileSystem {
public:
    // The FileSystem:: prefix selects the base class's version; without it the call would come
    // back here without end. Calls not overridden here, such as WriteFile and DeleteFile, remain
    // the desktop's.
    Status RenameFile(const std::string& from, const std::string& to) override {
        return FileSystem::RenameFile(from, to);
    }
    Replaced ReplaceFile(const std::string& path, const Bytes& bytes, const std::string& keepOldAs,
                         bool mustKeepOld) override {
        return FileSystem::ReplaceFile(path, bytes, keepOldAs, mustKeepOld);
    }
    Status AppendFile(const std::string& path, const Bytes& bytes) override {
        return FileSystem::AppendFile(path, bytes);
    }
};

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The linking form and the copying fallback alike: the new file in place, the old one kept
// whole under the other name, and nothing left beside them.
TEST(DesktopFileSystem, ReplacesAFileKeepingTheOldOneWhole) {
    DesktopFileSystem desktop;
    CopyingFileSystem copying;
    for (FileSystem* files :
         {static_cast<FileSystem*>(&desktop), static_cast<FileSystem*>(&copying)}) {
        // Made inside the loop, so that the second file system starts with an empty folder too.
        TempFolder dir;
        FileSystem::Replaced first =
            files->ReplaceFile(dir / "work", Text("one"), dir / "bak", true);
        ASSERT_TRUE(first.written);
        EXPECT_TRUE(first.keptOld) << "nothing to keep is no failure";
        EXPECT_FALSE(fs::exists(dir / "bak"));
        // A kept file from an earlier round is in the way now, and the next replacement must put
        // the newer "one" over it.
        Put(dir / "bak", "older");
        FileSystem::Replaced second =
            files->ReplaceFile(dir / "work", Text("two"), dir / "bak", true);
        ASSERT_TRUE(second.written);
        ASSERT_TRUE(second.keptOld);
        EXPECT_EQ(Get(dir / "work"), "two");
        EXPECT_EQ(Get(dir / "bak"), "one");
        // The kept file is its own: writing the work again leaves it as it was.
        ASSERT_TRUE(files->WriteFile(dir / "work", Text("three")));
        EXPECT_EQ(Get(dir / "bak"), "one");
        size_t entries = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            (void)e;
            ++entries;
        }
        // The two are work and bak. The count is taken before the folder "kept" is added below.
        EXPECT_EQ(entries, 2u) << "no temporaries left";

        // Where the old file cannot be kept (a folder in the way), the new one is written only
        // when keeping it was not a must.
        fs::create_directory(dir / "kept");
        // With mustKeepOld true, failing to keep the old file stops the whole replacement, so work
        // stays at "three". This comes before the permissive call, which changes the contents.
        FileSystem::Replaced must =
            files->ReplaceFile(dir / "work", Text("four"), dir / "kept", true);
        EXPECT_FALSE(must.keptOld);
        EXPECT_FALSE(must.written);
        EXPECT_EQ(Get(dir / "work"), "three");
        FileSystem::Replaced may =
            files->ReplaceFile(dir / "work", Text("five"), dir / "kept", false);
        EXPECT_FALSE(may.keptOld);
        EXPECT_TRUE(may.written);
        EXPECT_EQ(Get(dir / "work"), "five");
    }
}

TEST(DesktopFileSystem, AppendsToRegularFilesOnly) {
    DesktopFileSystem desktop;
    CopyingFileSystem copying;
    for (FileSystem* files :
         {static_cast<FileSystem*>(&desktop), static_cast<FileSystem*>(&copying)}) {
        TempFolder dir;
        // The first append creates the file and the second adds to its end.
        ASSERT_TRUE(files->AppendFile(dir / "log", Text("ab")));
        ASSERT_TRUE(files->AppendFile(dir / "log", Text("cd")));
        EXPECT_EQ(Get(dir / "log"), "abcd");
        fs::create_directory(dir / "folder");
        EXPECT_FALSE(files->AppendFile(dir / "folder", Text("x")));
        fs::create_symlink(dir / "log", dir / "link");
        // Asked of the desktop form in both rounds; the copying fallback is not held to this rule
        // here. The contents checked next show that nothing reached the log through the link.
        EXPECT_FALSE(desktop.AppendFile(dir / "link", Text("x"))) << "not through a link";
        EXPECT_EQ(Get(dir / "log"), "abcd");
        // Appending creates a missing file but not its missing folders.
        EXPECT_FALSE(files->AppendFile(dir / "no/such/folder/file", Text("x")));
    }
}

TEST(DesktopFileSystem, RenamesReplacingTheTargetAndRefusesWhatIsNotAFile) {
    DesktopFileSystem desktop;
    CopyingFileSystem copying;
    for (FileSystem* files :
         {static_cast<FileSystem*>(&desktop), static_cast<FileSystem*>(&copying)}) {
        TempFolder dir;
        Put(dir / "work", "new");
        Put(dir / "work.old", "old");
        // The target exists already, and is replaced without an error.
        ASSERT_TRUE(files->RenameFile(dir / "work", dir / "work.old"));
        EXPECT_EQ(Get(dir / "work.old"), "new");
        EXPECT_FALSE(fs::exists(dir / "work"));
        ASSERT_TRUE(files->RenameFile(dir / "work.old", dir / "fresh"));
        EXPECT_EQ(Get(dir / "fresh"), "new");

        fs::create_directory(dir / "folder");
        // A missing source, a source that is a folder, and a target whose parent folders do not
        // exist. A plain rename call would move the folder, so its refusal is a rule of this
        // interface.
        for (const auto& [from, to] :
             {std::pair{dir / "missing", dir / "x"}, std::pair{dir / "folder", dir / "y"},
              std::pair{dir / "fresh", dir / "no/such/folder"}}) {
            Status s = files->RenameFile(from, to);
            ASSERT_FALSE(s) << from << " -> " << to;
            EXPECT_FALSE(s.error().message.empty());
        }
        EXPECT_EQ(Get(dir / "fresh"), "new") << "a failed rename keeps the file";
        EXPECT_TRUE(fs::is_directory(dir / "folder"));
    }
}

TEST(DesktopFileSystem, CreatesFoldersWithTheirParents) {
    TempFolder dir;
    Put(dir / "file", "x");
    DesktopFileSystem files;
    ASSERT_TRUE(files.CreateFolder(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    // Success means that the folder exists afterwards, not that this call made it.
    EXPECT_TRUE(files.CreateFolder(dir / "a/b/c"));  // already there
    // A file in the way is an error at the end of the path as well as in the middle, and it must
    // not be replaced by a folder.
    for (const std::string& bad : {dir / "file", dir / "file/below", std::string()}) {
        Status s = files.CreateFolder(bad);
        ASSERT_FALSE(s) << bad;
        EXPECT_FALSE(s.error().message.empty());
    }
    EXPECT_EQ(Get(dir / "file"), "x");
}

// Different colours in opposite corners of a picture that is not square make a flip or a swap of
// the sides visible, and the half alpha checks that partial transparency survives.
TexturePtr SmallPicture() {
    TexturePtr t = MakeTexture(3, 2);
    t->SetPixel(0, 0, Rgba(1, 0, 0, 1));
    t->SetPixel(2, 1, Rgba(0, 0, 1, 0.5f));
    return t;
}

TEST(DesktopGallery, SavesIntoTheAlbumFolderAndReplaces) {
    TempFolder dir;
    std::string root = dir / "Brackwen";
    DesktopGallery gallery(root);
    // The root does not exist before this save. The album's name adds no folder of its own below
    // it.
    ASSERT_TRUE(gallery.SaveToAlbum(AsBytes("one"), "Brackwen", "cat.png"));  // makes the folder
    EXPECT_EQ(Get(root + "/cat.png"), "one");
    ASSERT_TRUE(gallery.SaveToAlbum(AsBytes("two"), "Brackwen", "cat.png"));
    EXPECT_EQ(Get(root + "/cat.png"), "two");
    EXPECT_EQ(RawNames(root), std::vector<std::string>{"cat.png"});
    // A file name must be one plain name, so empty ones, separators and dots are refused. The last
    // is built with its length, 3, because from the literal alone the string would end at the zero
    // byte, as "a".
    for (const std::string& bad : {std::string(), std::string("a/b.png"), std::string(".."),
                                   std::string("."), std::string("a\0b", 3)}) {
        Status s = gallery.SaveToAlbum(AsBytes("x"), "Brackwen", bad);
        ASSERT_FALSE(s) << bad;
        EXPECT_FALSE(s.error().message.empty());
    }
    EXPECT_EQ(RawNames(root), std::vector<std::string>{"cat.png"});
    // Looks in the folder above as well, where a name with ".." could have put something.
    EXPECT_EQ(RawNames(dir.path()), std::vector<std::string>{"Brackwen"});
}

TEST(DesktopGallery, SaveFailsWhenTheAlbumFolderCannotBeMade) {
    TempFolder dir;
    // A file stands where the album's parent folder would have to be, so creating the folders
    // fails and the save has to report it.
    Put(dir / "blocker", "x");
    DesktopGallery gallery(dir / "blocker/Brackwen");
    EXPECT_FALSE(gallery.SaveToAlbum(AsBytes("x"), "Brackwen", "a.png"));
    EXPECT_EQ(Get(dir / "blocker"), "x");
}

TEST(DesktopGallery, ReadsSizesAndLoadsPictures) {
    TempFolder dir;
    TexturePtr picture = SmallPicture();
    Result<Bytes> png = EncodePng(*picture);
    ASSERT_TRUE(png);
    DesktopFileSystem files;
    ASSERT_TRUE(files.WriteFile(dir / "small.png", *png));
    Put(dir / "notes.png", "not a picture");
    // A folder with a picture's extension: the name alone must not make it one.
    fs::create_directory(dir / "folder.png");

    DesktopGallery gallery(dir.path());
    EXPECT_EQ(gallery.ReadPictureSize(dir / "small.png"), Int2(3, 2));
    // The size asked for is only an upper bound; a 3 × 2 picture is not scaled up to 1024, so its
    // bytes come back unchanged.
    Result<TexturePtr> loadedPicture = gallery.LoadPicture(dir / "small.png", 1024);
    ASSERT_TRUE(loadedPicture) << loadedPicture.error().message;
    TexturePtr loaded = *loadedPicture;
    EXPECT_EQ(loaded->bytes(), picture->bytes());
    EXPECT_TRUE(loaded->frozen()) << "a loaded picture is held once";
    // Asked for at most 2 on a side, the 3 × 2 picture comes as 2 × 1: the pixels under the new
    // pixels' centres, source (0, 1) and (2, 1).
    Result<TexturePtr> fittedPicture = gallery.LoadPicture(dir / "small.png", 2);
    ASSERT_TRUE(fittedPicture);
    TexturePtr fitted = *fittedPicture;
    EXPECT_EQ(fitted->size(), Int2(2, 1));
    // Across, the centres 0.5 and 1.5 times 3/2 give 0.75 and 2.25, so columns 0 and 2. Down, the
    // centre 0.5 times 2 gives 1.0, so row 1.
    EXPECT_EQ(fitted->GetPixel(0, 0), picture->GetPixel(0, 1));
    EXPECT_EQ(fitted->GetPixel(1, 0), picture->GetPixel(2, 1));
    // No picture fits into a side of 0, so this is an error and not an empty texture.
    EXPECT_FALSE(gallery.LoadPicture(dir / "small.png", 0));

    // Each refusal says why, naming the file.
    const std::pair<std::string, const char*> bad[] = {{dir / "notes.png", "notes.png"},
                                                       {dir / "folder.png", "folder.png"},
                                                       {dir / "missing.png", "missing.png"}};
    for (const auto& [path, name] : bad) {
        SCOPED_TRACE(path);
        // The size query has no message to give, so a refusal is just an empty value; LoadPicture
        // has to name the file.
        EXPECT_EQ(gallery.ReadPictureSize(path), std::nullopt);
        Result<TexturePtr> refused = gallery.LoadPicture(path, 1024);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message.find(name), std::string::npos) << refused.error().message;
    }
}

TEST(DesktopGallery, LeavesHugeFilesUnread) {
    TempFolder dir;
    Result<Bytes> png = EncodePng(*SmallPicture());
    ASSERT_TRUE(png);
    std::string path = dir / "huge.png";
    DesktopFileSystem files;
    ASSERT_TRUE(files.WriteFile(path, *png));
    // A valid picture with sparse padding after it: decodable, but over the file limit.
    fs::resize_file(path, DesktopGallery::kMaxPictureFileBytes + 1);
    DesktopGallery gallery(dir.path());
    Result<TexturePtr> huge = gallery.LoadPicture(path, 1024);
    // The limit is 64 << 20, or 67108864 bytes, and the file is one byte longer.
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().message.find("too large"), std::string::npos) << huge.error().message;
    EXPECT_EQ(gallery.ReadPictureSize(path), Int2(3, 2));  // the header is still readable
    // One byte shorter is exactly the limit, which is still allowed. The zeros after the end of
    // the picture do not disturb the decoder.
    fs::resize_file(path, DesktopGallery::kMaxPictureFileBytes);
    EXPECT_TRUE(gallery.LoadPicture(path, 1024));
}

// The names make no difference, the empty one included, and a request changes nothing.
TEST(DesktopPermissions, GrantsEverything) {
    DesktopPermissions permissions;
    for (const char* name :
         {"android.permission.READ_MEDIA_IMAGES", "android.permission.READ_EXTERNAL_STORAGE", ""}) {
        permissions.Request(name);
        EXPECT_TRUE(permissions.IsGranted(name)) << name;
    }
}

}  // namespace
}  // namespace bw

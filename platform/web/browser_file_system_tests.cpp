/*
 * Exercises the browser's file system on a real temporary folder, with fake lasting storage whose
 * copies end only when a test calls Answer. The fixture treats that folder as the kept one and the
 * album inside it as the place of exports. A change reaches the fake as a commit of paths, and the
 * outcome a test answers drives the next copy, the retry timer and the trouble text. An unanswered
 * copy holds back later ones, so tests answer it before they expect another. The last test gives
 * StorePickedFile good and bad pictures and names.
 */
#include "platform/web/browser_file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/picture_codec.h"
#include "platform/web/picked_files.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A fresh data folder with an album inside, removed afterwards.
class DataFolder {
public:
    // mkdtemp fills in the X characters in place, so it gets a writable, NUL-terminated copy of
    // the pattern. Each object has a folder of its own, which lets one test hold two.
    DataFolder() {
        std::string pattern = (fs::temp_directory_path() / "bw_browser_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = ::mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr);
        path_ = made ? made : "";
        fs::create_directory(album());
    }
    ~DataFolder() {
        // With the error_code overload a failed removal is reported in ec instead of being thrown
        // out of a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string album() const { return path_ + "/Brackwen"; }

private:
    std::string path_;
};

// Lasting storage that answers when the test says: each copy waits with its paths until Answer.
struct RecordingStorage : BrowserStorage {
    void Commit(const std::vector<std::string>& paths,
                std::function<void(StorageOutcome)> done) override {
        // commits is a log that keeps answered copies too, while answers holds only those still
        // running.
        commits.push_back(paths);
        answers.push_back(std::move(done));
    }
    void After(double seconds, std::function<void()> then) override {
        timers.push_back({seconds, std::move(then)});
    }
    void AskToKeep() override { ++askedToKeep; }
    void OfferDownload(const std::string& path) override { downloads.push_back(path); }

    // Ends the oldest copy still running.
    void Answer(StorageOutcome outcome) {
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // goes on.
        ASSERT_FALSE(answers.empty()) << "no copy runs";
        // The callback leaves the list before it runs, because it may start the next copy, which
        // appends to answers and could move the elements under it.
        auto done = std::move(answers.front());
        answers.erase(answers.begin());
        done(outcome);
    }
    void RunTimers() {
        // The due timers are taken out first, so a retry armed by one of them lands in the emptied
        // list and waits for the next call instead of running in this pass.
        auto due = std::move(timers);
        timers.clear();
        for (auto& [seconds, then] : due)
            then();
    }

    std::vector<std::vector<std::string>> commits;
    std::vector<std::function<void(StorageOutcome)>> answers;
    std::vector<std::pair<double, std::function<void()>>> timers;
    int askedToKeep = 0;
    std::vector<std::string> downloads;
};

using Paths = std::vector<std::string>;

struct BrowserFiles : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the folder exists before the file
    // system and the paths below use it, and is removed after they are gone.
    DataFolder data;
    std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
    BrowserFileSystem files{std::make_shared<DesktopFileSystem>(), data.path(), data.album(),
                            storage};
    std::string work = data.path() + "/work.bwk";
    std::string backup = data.path() + "/work.bwk.bak";
};

TEST_F(BrowserFiles, EveryChangeIsCopiedAndOnlyExportsAreDownloaded) {
    struct Case {
        const char* what;
        std::string path;
        bool written;
        bool downloaded;
    };
    const Case cases[] = {
        {"an export", data.album() + "/cat.png", true, true},
        {"a file beside the album", data.path() + "/work.bin", true, false},
        {"a file in a folder under the album", data.album() + "/old/cat.png", true, false},
        {"a folder that is not there", data.path() + "/missing/cat.png", false, false},
    };
    // Made directly on disk, not through files, so that no copy of the folder is running when the
    // first case writes.
    fs::create_directory(data.album() + "/old");
    for (const Case& c : cases) {
        storage->commits.clear();
        storage->downloads.clear();
        Status s = files.WriteFile(c.path, {1, 2, 3});
        EXPECT_EQ(s.ok(), c.written) << c.what;
        EXPECT_EQ(files.FileExists(c.path), c.written) << c.what;
        // Even a failed write may have left something behind: the copy takes what is there.
        EXPECT_EQ(storage->commits, std::vector<Paths>{{c.path}}) << c.what;
        storage->Answer(StorageOutcome::kKept);
        EXPECT_EQ(storage->downloads,
                  c.downloaded ? std::vector<std::string>{c.path} : std::vector<std::string>{})
            << c.what;
    }
    // One for each case: the copy after the failed write was answered as kept and counts like the
    // others.
    EXPECT_EQ(files.keptCopies(), 4u);
}

TEST_F(BrowserFiles, DeletesRenamesAndNewFoldersAreCopiedReadsAndOtherFoldersAreNot) {
    ASSERT_TRUE(files.WriteFile(data.path() + "/a.png", {7}));
    storage->Answer(StorageOutcome::kKept);
    storage->commits.clear();

    EXPECT_TRUE(files.FileExists(data.path() + "/a.png"));
    EXPECT_TRUE(files.ReadFile(data.path() + "/a.png"));
    EXPECT_TRUE(files.ReadFileAtMost(data.path() + "/a.png", 10));
    EXPECT_TRUE(files.ListFiles(data.path()));
    EXPECT_TRUE(files.ListFolders(data.path()));
    EXPECT_TRUE(files.FolderExists(data.album()));
    EXPECT_TRUE(storage->commits.empty());

    struct Case {
        const char* what;
        std::function<Status()> change;
        bool ok;
        Paths copied;
    };
    const std::string d = data.path();
    // The cases depend on their order: the rename makes b.png, the first delete removes it, and
    // the second delete fails because it is gone. The failed one is still copied.
    const Case cases[] = {
        {"a rename",
         [&] { return files.RenameFile(d + "/a.png", d + "/b.png"); },
         true,
         {d + "/a.png", d + "/b.png"}},
        {"a delete", [&] { return files.DeleteFile(d + "/b.png"); }, true, {d + "/b.png"}},
        {"a failed delete", [&] { return files.DeleteFile(d + "/b.png"); }, false, {d + "/b.png"}},
        {"a folder with a new parent",
         [&] { return files.CreateFolder(d + "/x/y"); },
         true,
         {d + "/x", d + "/x/y"}},
    };
    for (const Case& c : cases) {
        storage->commits.clear();
        EXPECT_EQ(c.change().ok(), c.ok) << c.what;
        // Each change is one commit with all its paths: a rename names the old and the new one,
        // and a new folder names its missing parent first, x before x/y.
        EXPECT_EQ(storage->commits, std::vector<Paths>{c.copied}) << c.what;
        storage->Answer(StorageOutcome::kKept);
    }
    EXPECT_TRUE(fs::is_directory(d + "/x/y"));

    // Only the kept folder reaches lasting storage: picked files wait outside it.
    DataFolder elsewhere;
    storage->commits.clear();
    ASSERT_TRUE(files.WriteFile(elsewhere.path() + "/picked.png", {1}));
    ASSERT_TRUE(files.DeleteFile(elsewhere.path() + "/picked.png"));
    EXPECT_TRUE(storage->commits.empty());
    EXPECT_TRUE(storage->downloads.empty());
}

// An autosave renames the good file to the backup and writes the new one: lasting storage must
// never hold the state between the two, where there is no work file.
TEST_F(BrowserFiles, OneSaveIsOneCopyOfTheFileAndItsBackup) {
    ASSERT_TRUE(files.WriteFile(work, {1}));
    storage->Answer(StorageOutcome::kKept);
    storage->commits.clear();
    {
        // The rename touches work and backup, then the inner scope writes work again. The end of
        // the inner scope must start no copy, since the outer one is still open.
        SaveScope save(files);
        ASSERT_TRUE(files.RenameFile(work, backup));
        {
            SaveScope inner(files);  // scopes may nest: the outer one decides
            ASSERT_TRUE(files.WriteFile(work, {2}));
        }
        EXPECT_TRUE(storage->commits.empty()) << "nothing copied before the save ends";
    }
    // work changed twice but is listed once. The outer parentheses keep the macro from splitting
    // its arguments at the comma inside the braces.
    EXPECT_EQ(storage->commits, (std::vector<Paths>{{work, backup}}));
}

TEST_F(BrowserFiles, ChangesDuringACopyFollowItInOneCopy) {
    ASSERT_TRUE(files.WriteFile(work, {1}));
    ASSERT_TRUE(files.WriteFile(backup, {2}));
    ASSERT_TRUE(files.WriteFile(work, {3}));
    ASSERT_TRUE(files.DeleteFile(backup));
    // The first write started this copy. The three changes after it touch backup, work and backup
    // again, which makes two waiting paths, not three.
    EXPECT_EQ(storage->commits, std::vector<Paths>{{work}}) << "one copy at a time";
    EXPECT_TRUE(files.copying());
    EXPECT_EQ(files.waitingChanges(), 2u);
    storage->Answer(StorageOutcome::kKept);
    // work is copied again because it changed after its copy began, and backup is named although
    // it is deleted by now. The list starts with work even though backup changed first, so it does
    // not follow the order of the changes.
    EXPECT_EQ(storage->commits, (std::vector<Paths>{{work}, {work, backup}}));
    storage->Answer(StorageOutcome::kKept);
    EXPECT_FALSE(files.copying());
    EXPECT_EQ(files.waitingChanges(), 0u);
    EXPECT_FALSE(files.TakeStorageTrouble()) << "nothing went wrong";
}

TEST_F(BrowserFiles, AFailedCopyIsSaidOnceAndTriedAgainWithWhatCameSince) {
    const std::string full = "Storage is full: the work is kept only until this page closes";
    ASSERT_TRUE(files.WriteFile(work, {1}));
    storage->Answer(StorageOutcome::kFull);
    EXPECT_EQ(files.TakeStorageTrouble(), full);
    EXPECT_EQ(files.TakeStorageTrouble(), std::nullopt) << "said once";
    ASSERT_EQ(storage->timers.size(), 1u);
    EXPECT_EQ(storage->timers[0].first, BrowserFileSystem::kRetrySeconds);
    EXPECT_EQ(files.waitingChanges(), 1u) << "the failed change waits";

    // A new change tries at once, with the failed one; failing again is not said again.
    ASSERT_TRUE(files.WriteFile(backup, {2}));
    EXPECT_EQ(storage->commits.back(), (Paths{work, backup}));
    storage->Answer(StorageOutcome::kFull);
    EXPECT_EQ(files.TakeStorageTrouble(), std::nullopt);
    // This is still the timer armed by the first failure: the second failure adds none beside it.
    EXPECT_EQ(storage->timers.size(), 1u) << "one retry waits at a time";

    // Then the retry comes and space was made.
    storage->RunTimers();
    // The previous copy had the same paths, so this line alone cannot show a new one. Answer below
    // does, as it fails when no copy runs.
    EXPECT_EQ(storage->commits.back(), (Paths{work, backup}));
    storage->Answer(StorageOutcome::kKept);
    EXPECT_EQ(files.waitingChanges(), 0u);
    EXPECT_TRUE(storage->timers.empty());

    // A trouble after a kept copy is a new one, said again with its own reason.
    ASSERT_TRUE(files.WriteFile(work, {3}));
    storage->Answer(StorageOutcome::kFailed);
    std::optional<std::string> again = files.TakeStorageTrouble();
    ASSERT_TRUE(again);
    // Only both ends are checked, which leaves the wording between them free.
    EXPECT_TRUE(again->starts_with("Storage failed")) << *again;
    EXPECT_TRUE(again->ends_with("the work is kept only until this page closes")) << *again;
}

TEST_F(BrowserFiles, WithoutLastingStorageNothingIsCopiedAndTheReasonIsSaidOnce) {
    struct Case {
        StorageOutcome why;
        const char* starts;
    };
    const Case cases[] = {
        {StorageOutcome::kUnavailable, "This browser has no storage"},
        {StorageOutcome::kRefused, "Storage is refused"},
        {StorageOutcome::kFull, "Storage is full"},
    };
    for (const Case& c : cases) {
        // A new file system for each case, because a reason already said would stay silent in the
        // next one. All three share the fixture's storage and folder.
        BrowserFileSystem memory{std::make_shared<DesktopFileSystem>(), data.path(), data.album(),
                                 storage};
        storage->commits.clear();
        memory.SetMode(BrowserFileSystem::Mode::kMemoryOnly, c.why);
        ASSERT_TRUE(memory.WriteFile(work, {1})) << c.starts;
        ASSERT_TRUE(memory.WriteFile(data.album() + "/a.png", {1})) << c.starts;
        EXPECT_TRUE(storage->commits.empty()) << c.starts;
        std::optional<std::string> said = memory.TakeStorageTrouble();
        ASSERT_TRUE(said) << c.starts;
        EXPECT_TRUE(said->starts_with(c.starts)) << *said;
        EXPECT_EQ(memory.TakeStorageTrouble(), std::nullopt) << c.starts;
    }
    EXPECT_EQ(storage->askedToKeep, 0) << "nothing to keep";
    // One export in each of the three cases; unlike commits, downloads is not cleared in the loop.
    EXPECT_EQ(storage->downloads.size(), 3u) << "exports are handed over all the same";
}

TEST_F(BrowserFiles, AReadOnlyTabCopiesNothingAndSaysNothingOfStorage) {
    ASSERT_TRUE(files.WriteFile(work, {1}));
    storage->Answer(StorageOutcome::kKept);
    files.SetMode(BrowserFileSystem::Mode::kReadOnly);
    ASSERT_TRUE(files.WriteFile(work, {2}));
    {
        SaveScope save(files);
        ASSERT_TRUE(files.RenameFile(work, backup));
    }
    // The one commit is from the write before the switch. The later write and rename succeed on
    // disk, and the end of the scope starts no copy either.
    EXPECT_EQ(storage->commits.size(), 1u);
    EXPECT_EQ(files.TakeStorageTrouble(), std::nullopt);
}

TEST_F(BrowserFiles, TheBrowserIsAskedToKeepTheFilesOnceTheFirstFileIsWritten) {
    ASSERT_TRUE(files.CreateFolder(data.album() + "/new"));
    storage->Answer(StorageOutcome::kKept);
    EXPECT_EQ(storage->askedToKeep, 0) << "a folder is nothing made yet";
    ASSERT_TRUE(files.WriteFile(work, {1}));
    EXPECT_EQ(storage->askedToKeep, 1);
    // The first copy fails on purpose: neither a failed copy nor the kept one after it may lead to
    // a second request.
    storage->Answer(StorageOutcome::kFull);
    ASSERT_TRUE(files.WriteFile(work, {2}));
    storage->Answer(StorageOutcome::kKept);
    ASSERT_TRUE(files.WriteFile(work, {3}));
    EXPECT_EQ(storage->askedToKeep, 1) << "asked once";
}

TEST_F(BrowserFiles, AnAnswerAfterTheFileSystemWentDoesNothing) {
    auto gone = std::make_unique<BrowserFileSystem>(std::make_shared<DesktopFileSystem>(),
                                                    data.path(), data.album(), storage);
    ASSERT_TRUE(gone->WriteFile(work, {1}));
    gone.reset();
    // kFull is the outcome that arms a retry in a living file system, so a callback that still
    // acted would show up in timers.
    storage->Answer(StorageOutcome::kFull);
    EXPECT_TRUE(storage->timers.empty()) << "no retry for a file system that went";
    storage->RunTimers();
    EXPECT_EQ(storage->commits.size(), 1u);
}

Bytes Png(int width, int height) {
    // The cast comes first so that the whole product is computed in size_t: 16 x 8 gives 512
    // bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
    Result<Bytes> png = EncodePngRgba(rgba.data(), width, height);
    EXPECT_TRUE(png);
    return png ? *png : Bytes{};
}

// Takes its argument by value and halves that copy. A PNG has its header in front, so what is lost
// is the tail.
Bytes Cut(Bytes png) {
    png.resize(png.size() / 2);
    return png;
}

TEST_F(BrowserFiles, KeepsOnlyPickedPicturesThatCanBeImported) {
    struct Case {
        const char* what;
        std::string name;
        Bytes bytes;
        bool kept;
    };
    // The limit is 256, so 256 passes and 257 does not. The rows with bad names carry a valid 2 x
    // 2 PNG, which leaves the name as the only reason to refuse. The NUL row gives its length, 7,
    // because a plain literal would end at the NUL.
    const Case cases[] = {
        {"a small PNG", "sprite.png", Png(16, 8), true},
        {"the largest side allowed", "edge.png", Png(256, 1), true},
        {"one pixel too wide", "wide.png", Png(257, 1), false},
        {"not a picture", "notes.png", {'h', 'i'}, false},
        {"a whole header over cut pixels", "cut.png", Cut(Png(16, 8)), false},
        {"an empty file", "empty.png", {}, false},
        {"a hidden name", ".sprite.png", Png(2, 2), false},
        {"a name with a folder", "a/b.png", Png(2, 2), false},
        {"a parent folder", "..", Png(2, 2), false},
        {"no name", "", Png(2, 2), false},
        {"a NUL inside", std::string("a\0b.png", 7), Png(2, 2), false},
    };
    DataFolder scratch;
    // This folder does not exist yet: StorePickedFile creates it for the first picture it keeps.
    const std::string picked = scratch.path() + "/picked";
    for (const Case& c : cases) {
        storage->downloads.clear();
        Status s = StorePickedFile(files, picked, c.name, c.bytes, 256);
        EXPECT_EQ(s.ok(), c.kept) << c.what << (s ? "" : ": " + s.error().message);
        if (c.kept) {
            Result<Bytes> back = files.ReadFile(picked + "/" + c.name);
            ASSERT_TRUE(back) << c.what;
            EXPECT_EQ(*back, c.bytes) << c.what;
        }
        EXPECT_TRUE(storage->downloads.empty()) << c.what;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(picked))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"edge.png", "sprite.png"}));
}

}  // namespace
}  // namespace bw

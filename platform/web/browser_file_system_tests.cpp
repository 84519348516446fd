#include "platform/web/browser_file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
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
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string album() const { return path_ + "/Brackwen"; }

private:
    std::string path_;
};

struct RecordingStorage : BrowserStorage {
    void Persist() override { ++persisted; }
    void OfferDownload(const std::string& path) override { downloads.push_back(path); }
    int persisted = 0;
    std::vector<std::string> downloads;
};

struct BrowserFiles : ::testing::Test {
    DataFolder data;
    std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
    BrowserFileSystem files{std::make_shared<DesktopFileSystem>(), data.album(), storage};
};

TEST_F(BrowserFiles, EveryChangeIsPersistedAndOnlyExportsAreDownloaded) {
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
    fs::create_directory(data.album() + "/old");
    for (const Case& c : cases) {
        storage->persisted = 0;
        storage->downloads.clear();
        Status s = files.WriteFile(c.path, {1, 2, 3});
        EXPECT_EQ(s.ok(), c.written) << c.what;
        EXPECT_EQ(files.FileExists(c.path), c.written) << c.what;
        // Even a failed write may have left something behind.
        EXPECT_EQ(storage->persisted, 1) << c.what;
        EXPECT_EQ(storage->downloads,
                  c.downloaded ? std::vector<std::string>{c.path} : std::vector<std::string>{})
            << c.what;
    }
}

TEST_F(BrowserFiles, DeletesAndNewFoldersArePersistedReadsAreNot) {
    ASSERT_TRUE(files.WriteFile(data.path() + "/a.png", {7}));
    storage->persisted = 0;

    EXPECT_TRUE(files.FileExists(data.path() + "/a.png"));
    EXPECT_TRUE(files.ReadFile(data.path() + "/a.png"));
    EXPECT_TRUE(files.ReadFileAtMost(data.path() + "/a.png", 10));
    EXPECT_TRUE(files.ListFiles(data.path()));
    EXPECT_TRUE(files.ListFolders(data.path()));
    EXPECT_TRUE(files.FolderExists(data.album()));
    EXPECT_EQ(storage->persisted, 0);

    EXPECT_TRUE(files.DeleteFile(data.path() + "/a.png"));
    EXPECT_EQ(storage->persisted, 1);
    EXPECT_FALSE(files.DeleteFile(data.path() + "/a.png"));
    EXPECT_EQ(storage->persisted, 2);
    EXPECT_TRUE(files.CreateFolder(data.path() + "/x/y"));
    EXPECT_EQ(storage->persisted, 3);
    EXPECT_TRUE(fs::is_directory(data.path() + "/x/y"));
    EXPECT_TRUE(storage->downloads.empty());
}

Bytes Png(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
    Result<Bytes> png = EncodePngRgba(rgba.data(), width, height);
    EXPECT_TRUE(png);
    return png ? *png : Bytes{};
}

TEST_F(BrowserFiles, KeepsOnlyPickedPicturesThatCanBeImported) {
    struct Case {
        const char* what;
        std::string name;
        Bytes bytes;
        bool kept;
    };
    const Case cases[] = {
        {"a small PNG", "sprite.png", Png(16, 8), true},
        {"the largest side allowed", "edge.png", Png(256, 1), true},
        {"one pixel too wide", "wide.png", Png(257, 1), false},
        {"not a picture", "notes.png", {'h', 'i'}, false},
        {"an empty file", "empty.png", {}, false},
        {"a hidden name", ".sprite.png", Png(2, 2), false},
        {"a name with a folder", "a/b.png", Png(2, 2), false},
        {"a parent folder", "..", Png(2, 2), false},
        {"no name", "", Png(2, 2), false},
        {"a NUL inside", std::string("a\0b.png", 7), Png(2, 2), false},
    };
    const std::string picked = data.path() + "/picked";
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
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"edge.png", "sprite.png"}));
}

}  // namespace
}  // namespace bw

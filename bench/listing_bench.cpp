// Listing a folder of 1,000 files in the file browser: 200 small pictures, 300 pictures just
// too large to import (257 x 257), 500 other files. A counting gallery and file system show what is
// read: the header of each picture decides its row (a few dozen bytes), the thumbnail is then
// loaded once for each row near the visible part of the list (and for no other), large pictures
// are never read past their header and other files are never opened.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "app/scene.h"
#include "bench/bench_folder.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/picture_codec.h"
#include "platform/services.h"
#include "storage/file_menu.h"
#include "storage/list_item.h"

namespace bw {
namespace {

// Only the small pictures should get a row, so both benchmarks run frames until the list holds
// kSmall rows; the other two counts are files the browser must turn away.
constexpr int kSmall = 200, kLarge = 300, kOther = 500;

// One file's tally for one opening of the menu, since the map holding these is cleared before
// each.
struct FileStats {
    uint64_t headerBytes = 0;  // read to learn the size
    uint64_t loadedBytes = 0;  // read to make the thumbnail
    int headerReads = 0;
    int loads = 0;
    // Set again at every header read, so the last one decides: a second read once the row exists
    // turns it false. A picture that is loaded without any header read keeps the false it starts
    // with and is counted as a failure too.
    bool headerBeforeRow = false;
};

// Counts every byte the browser asks for, per file.
class CountingGallery : public GalleryBridge {
public:
    std::map<std::string, FileStats> stats;
    // Borrowed from the scene and set once that is built; while it is null, HasRow finds no rows.
    const FileMenu* menu = nullptr;
    size_t rowsSeen = 0;

    Status SaveToAlbum(const Bytes&, const std::string&, const std::string&) override { return {}; }
    std::optional<Int2> ReadPictureSize(const std::string& path) override {
        // Looking the path up creates its entry before the file is opened, so even a failed
        // attempt on a note shows up as an opened file.
        FileStats& s = stats[path];
        ++s.headerReads;
        // No row for this file exists yet when its header is read.
        s.headerBeforeRow = !HasRow(path);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        // pread takes its own offset, so the parser may jump about in the file without a seek.
        // Only bytes that arrived are counted, and both an error and the end of the file come back
        // as 0.
        ReadAt read = [&](uint64_t offset, uint8_t* out, size_t n) -> size_t {
            ssize_t got = ::pread(fd, out, n, static_cast<off_t>(offset));
            if (got <= 0) return 0;
            s.headerBytes += static_cast<uint64_t>(got);
            return static_cast<size_t>(got);
        };
        // The bw:: is needed: inside this class the plain name would find the method itself. The
        // reader holds fd by reference, so the parsing has to finish before the close.
        std::optional<Int2> size = bw::ReadPictureSize(read);
        ::close(fd);
        return size;
    }
    Result<TexturePtr> LoadPicture(const std::string& path, int32_t maxSize) override {
        FileStats& s = stats[path];
        ++s.loads;
        // The desktop gallery does the reading out of sight, so a load is charged with the file's
        // whole length, not with measured bytes.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) s.loadedBytes += static_cast<uint64_t>(info.st_size);
        return desktop_.LoadPicture(path, maxSize);
    }

private:
    bool HasRow(const std::string& path) const {
        if (!menu) return false;
        for (const ListItem* item : menu->rows())
            if (item->path == path) return true;
        return false;
    }
    DesktopGallery desktop_{"/nonexistent"};
};

class CountingFiles : public DesktopFileSystem {
public:
    // Never reset, so it covers the building of the scene and every iteration; the check below
    // wants it to be zero.
    int wholeReads = 0;
    Result<Bytes> ReadFile(const std::string& p) override {
        ++wholeReads;
        return DesktopFileSystem::ReadFile(p);
    }
    Result<Bytes> ReadFileAtMost(const std::string& p, uint64_t m) override {
        ++wholeReads;
        return DesktopFileSystem::ReadFileAtMost(p, m);
    }
};

void Put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Noise, so that the file is about as long as its pixels and a read past the header would show.
Bytes Png(int w, int h, uint32_t seed) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    // A xorshift generator, of which each step gives its low byte: seed 1 becomes 270369, so the
    // first byte is 33. The seed must not be 0, which would stay 0 and give a flat picture that
    // packs down to almost nothing.
    for (uint8_t& b : p) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = static_cast<uint8_t>(seed);
    }
    return *EncodePngRgba(p.data(), w, h);
}

void BM_ListThousandFiles(benchmark::State& state) {
    std::string dir = bench::TempFolder("bw_listing_");
    std::string folder = dir + "/Brackwen";
    std::filesystem::create_directories(folder);
    // The raw pixels come to 4,096 and 264,196 bytes, and noise hardly compresses, so one large
    // picture read whole would stand out against header reads.
    Bytes small = Png(32, 32, 1), large = Png(257, 257, 2);
    for (int i = 0; i < kSmall; ++i)
        Put(folder + "/small" + std::to_string(i) + ".png", small);
    for (int i = 0; i < kLarge; ++i)
        Put(folder + "/large" + std::to_string(i) + ".png", large);
    for (int i = 0; i < kOther; ++i)
        Put(folder + "/note" + std::to_string(i) + ".txt", Bytes(2000, 'x'));

    auto gallery = std::make_shared<CountingGallery>();
    auto files = std::make_shared<CountingFiles>();
    Services s;
    s.persistentDataPath = dir;
    s.files = files;
    s.gallery = gallery;
    s.permissions = std::make_shared<DesktopPermissions>();
    // The counting services go in before the scene is built. The inner block then destroys scene
    // and engine before the old services return.
    Services old = Services::Install(std::move(s));
    {
        Engine engine({{1080, 2400}, 60, true});
        SceneConfig config;
        config.enableAds = false;
        Scene scene = BuildScene(engine, config);
        engine.StartScene();
        FileMenu& menu = *scene.fileMenu;
        gallery->menu = &menu;

        int frames = 0;
        size_t rowsShown = 0;
        size_t rowsWithThumbnails = 0;
        double slowestFrameMs = 0;
        for (auto _ : state) {
            // Without this the tallies would add up over the iterations, and a row loaded once in
            // each would look loaded twice.
            gallery->stats.clear();
            menu.Open();
            frames = 0;
            slowestFrameMs = 0;
            // The cap of 5000 frames, about 83 simulated seconds, ends a listing that never fills;
            // the row count check then reports it.
            while (menu.rows().size() < static_cast<size_t>(kSmall) && frames < 5000) {
                auto start = std::chrono::steady_clock::now();
                engine.RunFrame(1.0f / 60, {});
                std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                slowestFrameMs = std::max(slowestFrameMs, took.count());
                ++frames;
            }
            // One frame more, so that a surplus row or a late thumbnail can still show before the
            // counts are taken.
            engine.RunFrame(1.0f / 60, {});
            rowsShown = menu.rows().size();
            rowsWithThumbnails = menu.rowsWithPixels().size();
            menu.Close();
        }

        uint64_t smallHeader = 0, largeHeader = 0, largeLoaded = 0, smallLoaded = 0;
        int otherOpened = 0, headerAfterRow = 0, smallLoads = 0, loadedTwice = 0;
        for (const auto& [path, st] : gallery->stats) {
            bool isSmall = path.find("/small") != std::string::npos;
            bool isLarge = path.find("/large") != std::string::npos;
            // The gallery's map holds just the paths it was asked about, so a note appears here
            // only if the browser tried it as a picture.
            if (!isSmall && !isLarge) ++otherOpened;
            if (!st.headerBeforeRow) ++headerAfterRow;
            if (st.loads > 1) ++loadedTwice;
            if (isSmall)
                smallHeader += st.headerBytes, smallLoaded += st.loadedBytes,
                    smallLoads += st.loads;
            if (isLarge) largeHeader += st.headerBytes, largeLoaded += st.loadedBytes;
        }
        if (rowsShown != static_cast<size_t>(kSmall) || otherOpened != 0 || largeLoaded != 0 ||
            headerAfterRow != 0 || files->wholeReads != 0) {
            state.SkipWithError("the listing read more than headers before its rows");
        }
        // Loads must match the rows that hold pixels: 12 and 12 pass, 13 and 12 fail. Zero is
        // refused separately, because 0 and 0 would match with no thumbnail made.
        if (smallLoads == 0 || static_cast<size_t>(smallLoads) != rowsWithThumbnails ||
            loadedTwice != 0) {
            state.SkipWithError("thumbnails were loaded for rows far from the view, or twice");
        }
        state.counters["frames"] = frames;
        state.counters["slowest_frame_ms"] = slowestFrameMs;
        state.counters["header_bytes_per_small"] = static_cast<double>(smallHeader) / kSmall;
        state.counters["header_bytes_per_large"] = static_cast<double>(largeHeader) / kLarge;
        state.counters["large_file_bytes"] = static_cast<double>(large.size());
        state.counters["bytes_read_past_large_headers"] = static_cast<double>(largeLoaded);
        // Spread over all 200 small files, not just the loaded ones: with 10 loaded it shows a
        // twentieth of a file's size.
        state.counters["thumbnail_bytes_per_small"] = static_cast<double>(smallLoaded) / kSmall;
        state.counters["thumbnails_loaded"] = smallLoads;
        state.counters["other_files_opened"] = otherOpened;
        state.counters["whole_file_reads"] = files->wholeReads;
    }
    Services::Install(std::move(old));
    // With an error code remove_all doesn't throw, so a failed clean-up can't end the run.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Linux lists "name: number" pairs here, so the key keeps its colon. rchar counts what read calls
// returned, cached data included; 0 means the entry wasn't found.
uint64_t BytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// The same folder with the desktop's own gallery, measured by the bytes the process reads.
void BM_ListThousandFilesDesktopGallery(benchmark::State& state) {
    std::string dir = bench::TempFolder("bw_listing_");
    std::string folder = dir + "/Brackwen";
    std::filesystem::create_directories(folder);
    Bytes small = Png(32, 32, 1), large = Png(257, 257, 2);
    for (int i = 0; i < kSmall; ++i)
        Put(folder + "/small" + std::to_string(i) + ".png", small);
    for (int i = 0; i < kLarge; ++i)
        Put(folder + "/large" + std::to_string(i) + ".png", large);
    for (int i = 0; i < kOther; ++i)
        Put(folder + "/note" + std::to_string(i) + ".txt", Bytes(2000, 'x'));

    Services old = Services::Install(bench::DesktopServicesIn(dir));
    {
        Engine engine({{1080, 2400}, 60, true});
        SceneConfig config;
        config.enableAds = false;
        Scene scene = BuildScene(engine, config);
        engine.StartScene();
        FileMenu& menu = *scene.fileMenu;
        uint64_t bytes = 0;
        for (auto _ : state) {
            // The difference takes in everything the process reads meanwhile, this small file too,
            // so it is a little above the browser's own share.
            uint64_t before = BytesReadByProcess();
            menu.Open();
            int frames = 0;
            while (menu.rows().size() < static_cast<size_t>(kSmall) && frames++ < 5000)
                engine.RunFrame(1.0f / 60, {});
            engine.RunFrame(1.0f / 60, {});
            bytes = BytesReadByProcess() - before;
            menu.Close();
        }
        state.counters["bytes_read"] = static_cast<double>(bytes);
        // The scale for bytes_read: all pictures come to roughly 80 MB and the small ones to under
        // 1 MB, so reading large files whole would be plain to see.
        state.counters["all_picture_bytes"] =
            static_cast<double>(kSmall * small.size() + kLarge * large.size());
        state.counters["small_picture_bytes"] = static_cast<double>(kSmall * small.size());
    }
    Services::Install(std::move(old));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_ListThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListThousandFilesDesktopGallery)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace bw

/*
 * Builds small PNG and JPEG files in memory and stands in for the file system and gallery that
 * storage code reaches through Services. FaultyFileSystem wraps another file system, counts its
 * reads and writes, and fails writes from a chosen one on. AndroidLikeFileSystem maps device paths
 * into a real folder, and AndroidLikeGallery saves through it, so a saved album picture is found
 * again by its device path. UseAndroidLikeServices joins those two over one root and installs
 * them.
 */
#pragma once

// Helpers for the storage tests: picture files, file-system doubles, Android-like services.

// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE first
#include <jpeglib.h>
// clang-format on
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/picture_codec.h"
#include "platform/services.h"

namespace bw::testing {

namespace fs = std::filesystem;

// ASSERT_TRUE returns only from this function, and needs it to be void: the test is marked failed,
// but its caller runs on.
inline void PutBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives empty Bytes and no test failure, so it looks the same as an
// empty file.
inline Bytes GetBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// RGBA8 rows bottom first: every pixel differs, alpha included, so a mix-up of rows, columns or
// channels shows.
inline std::vector<uint8_t> PatternPixels(int w, int h, uint8_t seed) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            // Red depends on the column alone and green on the row alone, so swapped axes show up;
            // values wrap at 256.
            q[0] = static_cast<uint8_t>(x * 13 + seed);
            q[1] = static_cast<uint8_t>(y * 29 + seed * 3);
            q[2] = static_cast<uint8_t>(x * y + seed * 7);
            // 37 is odd, so alpha takes 256 different values over 256 consecutive pixels before it
            // repeats. With seed 1 the first two are 37 and 74.
            q[3] = static_cast<uint8_t>((x + y * w + seed) * 37);
        }
    return p;
}

inline Bytes PngBytes(int w, int h, uint8_t seed = 1) {
    std::vector<uint8_t> pixels = PatternPixels(w, h, seed);
    Result<Bytes> png = EncodePngRgba(pixels.data(), w, h);
    EXPECT_TRUE(png);
    // EXPECT_TRUE lets the function go on, so a failed encode must not be dereferenced here.
    return png ? *png : Bytes{};
}

inline void PutPng(const std::string& path, int w, int h, uint8_t seed = 1) {
    PutBytes(path, PngBytes(w, h, seed));
}

// pub must stay the first member: libjpeg hands back a pointer to it, which JpegFail casts to the
// whole struct.
struct JpegErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// lands in RunJpeg's setjmp, which then yields 1.
[[noreturn]] inline void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// Lives in the caller of RunJpeg, so its contents can still be used for cleaning up after a
// longjmp out of libjpeg.
struct JpegJob {
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    const std::vector<uint8_t>* rgb = nullptr;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Keeps only trivially destructible locals, since libjpeg reports errors by longjmp.
inline bool RunJpeg(JpegJob* job, int w, int h) {
    // Has to come before the first libjpeg call, since any of them may jump back here.
    if (setjmp(job->errors.jump)) return false;
    jpeg_create_compress(&job->cinfo);
    // With a null buffer and size 0, libjpeg allocates the output itself and leaves it to the
    // caller to free.
    jpeg_mem_dest(&job->cinfo, &job->buffer, &job->size);
    job->cinfo.image_width = static_cast<JDIMENSION>(w);
    job->cinfo.image_height = static_cast<JDIMENSION>(h);
    job->cinfo.input_components = 3;
    job->cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set before this call.
    jpeg_set_defaults(&job->cinfo);
    jpeg_start_compress(&job->cinfo, TRUE);
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        // JSAMPROW is not const, though the compressor only reads the row. Rows are w * 3 bytes
        // with no padding, and next_scanline moves on with each write.
        JSAMPROW row = const_cast<JSAMPROW>(job->rgb->data()) +
                       size_t{job->cinfo.next_scanline} * static_cast<size_t>(w) * 3;
        jpeg_write_scanlines(&job->cinfo, &row, 1);
    }
    jpeg_finish_compress(&job->cinfo);
    return true;
}

inline Bytes JpegBytes(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 7);
    JpegJob job;
    job.rgb = &rgb;
    // The error handler must be in place before RunJpeg, because jpeg_create_compress can already
    // report an error through it.
    job.cinfo.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = JpegFail;
    bool ok = RunJpeg(&job, w, h);
    Bytes out;
    if (ok) out.assign(job.buffer, job.buffer + job.size);
    // Runs after success and failure alike. It does not free the output of jpeg_mem_dest, hence
    // the separate free.
    jpeg_destroy_compress(&job.cinfo);
    std::free(job.buffer);
    EXPECT_TRUE(ok) << "the test's JPEG writer failed";
    return out;
}

// A PNG whose header says `w` × `h` while its data is another picture's: a lying file.
inline Bytes PngWithHeaderSize(Bytes png, uint32_t w, uint32_t h) {
    // The IHDR's width and height sit at bytes 16 to 23; its CRC is left stale on purpose.
    for (int i = 0; i < 4; ++i) {
        // PNG stores these numbers high byte first: a width of 300 becomes 0, 0, 1, 44. The
        // picture must have at least 24 bytes.
        png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    return png;
}

// A file system that passes everything on and fails the chosen calls.
class FaultyFileSystem : public FileSystem {
public:
    explicit FaultyFileSystem(std::shared_ptr<FileSystem> inner) : inner_(std::move(inner)) {}

    // Writes numbered from 1; write number `failWrite` and every later one fail.
    int failWrite = 0;
    // Counts attempts, failed ones included, while written lists only the paths passed on to
    // inner_. With failWrite 3, writes 1 and 2 go through; with 0 none is made to fail.
    int writes = 0;
    std::vector<std::string> written;
    int reads = 0;

    Result<std::vector<std::string>> ListFolders(const std::string& p) override {
        return inner_->ListFolders(p);
    }
    Result<std::vector<std::string>> ListFiles(const std::string& p) override {
        return inner_->ListFiles(p);
    }
    Result<Bytes> ReadFile(const std::string& p) override {
        ++reads;
        return inner_->ReadFile(p);
    }
    Result<Bytes> ReadFileAtMost(const std::string& p, uint64_t maxBytes) override {
        ++reads;
        return inner_->ReadFileAtMost(p, maxBytes);
    }
    Status WriteFile(const std::string& p, const Bytes& bytes) override {
        ++writes;
        // Noted before the failure check, so there is one entry per attempt; 0 means the write
        // came outside any save.
        writeDepths.push_back(saveDepth);
        if (failWrite > 0 && writes >= failWrite)
            return Error{"cannot write " + p + ": No space left on device"};
        written.push_back(p);
        return inner_->WriteFile(p, bytes);
    }
    std::optional<uint64_t> FileSize(const std::string& p) override { return inner_->FileSize(p); }
    int RemoveLeftoverTemporaries(const std::string& p) override {
        return inner_->RemoveLeftoverTemporaries(p);
    }
    bool FileExists(const std::string& p) override { return inner_->FileExists(p); }
    Status DeleteFile(const std::string& p) override { return inner_->DeleteFile(p); }
    bool FolderExists(const std::string& p) override { return inner_->FolderExists(p); }
    Status CreateFolder(const std::string& p) override { return inner_->CreateFolder(p); }
    // Saves may nest: saveDepth falls again in EndSave, while saves keeps the total. Neither call
    // is passed to inner_.
    void BeginSave() override {
        ++saveDepth;
        ++saves;
    }
    void EndSave() override { --saveDepth; }
    std::optional<std::string> TakeStorageTrouble() override {
        // The exchange empties trouble, so a second call returns nothing until a test sets it
        // again.
        return std::exchange(trouble, std::nullopt);
    }

    // How many saves began, how many are open now, and how many were open at each write.
    int saves = 0;
    int saveDepth = 0;
    std::vector<int> writeDepths;
    // Said once by TakeStorageTrouble, as a browser's storage says it.
    std::optional<std::string> trouble;

private:
    std::shared_ptr<FileSystem> inner_;
};

// Android's shared storage, kept in a temporary folder: "/storage/emulated/0/…" maps to
// root + "/…", and listings map back.
constexpr const char* kAndroidRoot = "/storage/emulated/0";

class AndroidLikeFileSystem : public FileSystem {
public:
    explicit AndroidLikeFileSystem(std::string root) : root_(std::move(root)) {}

    // "/storage/emulated/0/DCIM/a.png" becomes root_ + "/DCIM/a.png", while "/data/a.png" becomes
    // root_ + "/outside/data/a.png".
    std::string Real(const std::string& p) const {
        std::string prefix = kAndroidRoot;
        if (p.compare(0, prefix.size(), prefix) == 0) return root_ + p.substr(prefix.size());
        return root_ + "/outside" + p;  // anything else lands where nothing is
    }
    std::string Device(const std::string& p) const {
        if (p.compare(0, root_.size(), root_) == 0) return kAndroidRoot + p.substr(root_.size());
        return p;
    }
    // A failed listing passes through unchanged; otherwise each path is turned back to its device
    // form, so callers never see root_.
    Result<std::vector<std::string>> MapBack(Result<std::vector<std::string>> r) const {
        if (!r) return r;
        for (std::string& p : *r)
            p = Device(p);
        return r;
    }

    // Device paths in the order their deletion was asked for, whether or not it succeeded.
    std::vector<std::string> deleted;

    Result<std::vector<std::string>> ListFolders(const std::string& p) override {
        return MapBack(inner_.ListFolders(Real(p)));
    }
    Result<std::vector<std::string>> ListFiles(const std::string& p) override {
        return MapBack(inner_.ListFiles(Real(p)));
    }
    Result<Bytes> ReadFile(const std::string& p) override { return inner_.ReadFile(Real(p)); }
    Result<Bytes> ReadFileAtMost(const std::string& p, uint64_t m) override {
        return inner_.ReadFileAtMost(Real(p), m);
    }
    Status WriteFile(const std::string& p, const Bytes& b) override {
        return inner_.WriteFile(Real(p), b);
    }
    std::optional<uint64_t> FileSize(const std::string& p) override {
        return inner_.FileSize(Real(p));
    }
    int RemoveLeftoverTemporaries(const std::string& p) override {
        return inner_.RemoveLeftoverTemporaries(Real(p));
    }
    bool FileExists(const std::string& p) override { return inner_.FileExists(Real(p)); }
    Status DeleteFile(const std::string& p) override {
        deleted.push_back(p);
        return inner_.DeleteFile(Real(p));
    }
    bool FolderExists(const std::string& p) override { return inner_.FolderExists(Real(p)); }
    Status CreateFolder(const std::string& p) override { return inner_.CreateFolder(Real(p)); }

private:
    std::string root_;
    DesktopFileSystem inner_;
};

// The gallery bridge of that device: albums live in DCIM, as the system gallery keeps them.
class AndroidLikeGallery : public GalleryBridge {
public:
    explicit AndroidLikeGallery(std::shared_ptr<AndroidLikeFileSystem> files)
        : files_(std::move(files)) {}

    struct Saved {
        std::string album, fileName;
        bool existedBefore;
    };
    std::vector<Saved> saved;

    Status SaveToAlbum(const Bytes& bytes, const std::string& album,
                       const std::string& fileName) override {
        std::string path = std::string(kAndroidRoot) + "/DCIM/" + album + "/" + fileName;
        // FileExists has to be asked before the write below, which would otherwise make
        // existedBefore true for new files too.
        saved.push_back({album, fileName, files_->FileExists(path)});
        return files_->WriteFile(path, bytes);
    }
    std::optional<Int2> ReadPictureSize(const std::string& p) override {
        // desktop_ knows nothing of device paths, so they are mapped to the real folder first.
        return desktop_.ReadPictureSize(files_->Real(p));
    }
    Result<TexturePtr> LoadPicture(const std::string& p, int32_t maxSize) override {
        return desktop_.LoadPicture(files_->Real(p), maxSize);
    }

private:
    std::shared_ptr<AndroidLikeFileSystem> files_;
    DesktopGallery desktop_{"/nonexistent"};
};

// Installs Android-like services over a folder inside the test's data folder; returns the
// folder that stands for /storage/emulated/0.
inline std::string UseAndroidLikeServices(
    Services& s, std::shared_ptr<AndroidLikeFileSystem>* filesOut = nullptr,
    std::shared_ptr<AndroidLikeGallery>* galleryOut = nullptr) {
    std::string root = s.persistentDataPath + "/sdcard";
    fs::create_directories(root + "/DCIM");
    auto files = std::make_shared<AndroidLikeFileSystem>(root);
    // The gallery shares this file system object, so its saves go through the same path mapping
    // that s.files uses.
    auto gallery = std::make_shared<AndroidLikeGallery>(files);
    s.isAndroid = true;
    s.files = files;
    s.gallery = gallery;
    if (filesOut) *filesOut = files;
    if (galleryOut) *galleryOut = gallery;
    return root;
}

}  // namespace bw::testing

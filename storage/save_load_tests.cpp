/*
 * Runs SaveLoad from layers to finished files, with small frames built in memory. The first group
 * flattens frames and compares the result with hand-worked bytes and with ReferencePicture, a slow
 * float version of the same composition. The second group writes PNGs into a temporary save
 * folder, decodes them again and checks both the pixels and the names left on disk, including
 * after refused and failed writes. The last group repeats this with Android-like services. The
 * folder paths are static members, so SaveLoad::Initialize has to run after the services of a test
 * are in place and before the first save.
 */
#include "storage/save_load.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <random>

#include "app/test_app.h"
#include "platform/file_size_limit.h"
#include "platform/log.h"
#include "storage/storage_test_support.h"

namespace bw {
namespace {

using testing::FileSizeLimit;

using testing::GetBytes;
using testing::PatternPixels;
using testing::TempServices;
namespace fs = std::filesystem;

// Swaps in other services for one test and puts the old ones back.
class InstalledServices {
public:
    // Install returns the services that were in place, and old_ keeps them until the destructor
    // hands them back. Declare this object after a TempServices in the same test: locals are
    // destroyed in reverse order, so the swap is undone first.
    explicit InstalledServices(Services s) : old_(Services::Install(std::move(s))) {}
    ~InstalledServices() { Services::Install(std::move(old_)); }

private:
    Services old_;
};

// Sorted, because a directory iterator gives its entries in no fixed order. A folder that cannot
// be opened gives an empty list through ec instead of an exception, so an empty result alone does
// not prove that the folder exists.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void SetLayerBytes(ImageLayer& layer, const std::vector<uint8_t>& bytes) {
    layer.tex->SetBytes(bytes);
    layer.tex->Apply();
}

std::unique_ptr<ImageLayer> LayerOf(Int2 size, const std::vector<uint8_t>& bytes) {
    auto layer = std::make_unique<ImageLayer>(size);
    SetLayerBytes(*layer, bytes);
    return layer;
}

// A w × h frame with the given bytes in the given slots.
std::shared_ptr<StoredImage> Frame(Int2 size,
                                   std::vector<std::pair<int, std::vector<uint8_t>>> slots) {
    auto image = std::make_shared<StoredImage>();
    // This already puts a blank layer in slot 0. A frame that lists only other slots therefore has
    // that layer too, and a test that wants a single layer elsewhere must reset slot 0 itself.
    image->InitializeBlank(size);
    for (auto& [slot, bytes] : slots)
        image->layers[slot] = LayerOf(size, bytes);
    return image;
}

std::vector<uint8_t> OnePixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
}

// Slots not named keep the defaults of LayerInfo, so Infos({}) leaves the work's settings as they
// are when no layers are passed.
LayerInfos Infos(std::initializer_list<std::pair<int, LayerInfo>> changed) {
    LayerInfos infos{};
    for (const auto& [slot, info] : changed)
        infos[slot] = info;
    return infos;
}

// Opacity stays at 100, so a layer that disappears does so because of its flag and not because of
// a zero opacity.
LayerInfo Hidden() {
    return {"", false, false, 100};
}
LayerInfo AtOpacity(int32_t percent) {
    return {"", true, false, percent};
}

// The export's picture worked out through float colours of a texture, pixel by pixel, with the
// same "over" as the canvas: the byte-level rows must give the same bytes.
std::vector<uint8_t> ReferencePicture(const StoredImage& image, const LayerInfos& infos) {
    PixelTexture result(image.size.x, image.size.y);
    for (int x = 0; x < image.size.x; ++x)
        for (int y = 0; y < image.size.y; ++y) {
            // Layers are laid on from slot 0 upwards, so a higher slot covers a lower one. A pixel
            // that no layer contributes to stays 0, 0, 0, 0.
            float r = 0, g = 0, b = 0, a = 0;
            for (int s = 0; s < StoredImage::kLayerSlots; ++s) {
                const ImageLayer* layer = image.layers[s].get();
                // A layer counts when it exists and both flags are on: its own in this frame and
                // the slot's in the work.
                if (!layer || !layer->visible || !infos[s].visible) continue;
                Rgba c = layer->tex->GetPixel(x, y);
                const float sa = c.a * (static_cast<float>(infos[s].opacity) / 100.0f);
                if (sa <= 0.0f) continue;
                // The first layer that contributes is taken over without arithmetic, so its colour
                // picks up no rounding error from a multiplication and a division by the same
                // alpha.
                if (a <= 0.0f) {
                    r = c.r, g = c.g, b = c.b, a = sa;
                    continue;
                }
                // Colours are not premultiplied, hence the division by the combined alpha. Red 200
                // at half opacity over an opaque 10: sa = 0.5, below = 1 × 0.5, oa = 1, and the
                // result is 200 × 0.5 + 10 × 0.5 = 105.
                const float below = a * (1.0f - sa);
                const float oa = sa + below;
                r = (c.r * sa + r * below) / oa;
                g = (c.g * sa + g * below) / oa;
                b = (c.b * sa + b * below) / oa;
                a = oa;
            }
            result.SetPixel(x, y, {r, g, b, a});
        }
    result.Apply();
    return result.bytes();
}

TEST(SaveLoadFlatten, ShowsTheVisibleLayersAsTheCanvasDoes) {
    const std::vector<uint8_t> base = OnePixel(10, 20, 30, 255);
    const std::vector<uint8_t> top = OnePixel(200, 100, 50, 255);
    struct Case {
        const char* name;
        LayerInfos infos;
        bool topShownInItsFrame;
        std::vector<uint8_t> want;
    };
    // The half-opacity case is the mean of both colours: (200 + 10) / 2 = 105, (100 + 20) / 2 = 60
    // and (50 + 30) / 2 = 40.
    const Case cases[] = {
        {"both shown: the top covers", Infos({}), true, top},
        {"the top hidden for the work", Infos({{1, Hidden()}}), true, base},
        {"the top hidden in its frame", Infos({}), false, base},
        {"the top at half opacity", Infos({{1, AtOpacity(50)}}), true, OnePixel(105, 60, 40, 255)},
        {"the base hidden", Infos({{0, Hidden()}}), true, top},
        {"both hidden", Infos({{0, Hidden()}, {1, Hidden()}}), true, OnePixel(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Frame({1, 1}, {{0, base}, {1, top}});
        image->layers[1]->visible = c.topShownInItsFrame;
        EXPECT_EQ(SaveLoad::Flatten(*image, c.infos), c.want);
        // The reference has to meet the hand-worked values as well, since the random test below
        // takes its expected bytes from it.
        EXPECT_EQ(ReferencePicture(*image, c.infos), c.want);
    }
}

TEST(SaveLoadFlatten, OneLayerIsWrittenAsItIs) {
    // As the frames always were: colours under a zero alpha kept, whichever slot it sits in and
    // whatever its own flag says.
    const std::vector<uint8_t> pixels = {1, 2, 3, 0, 250, 251, 252, 253};
    for (int slot : {0, 5}) {
        SCOPED_TRACE(slot);
        auto image = Frame({2, 1}, {{slot, pixels}});
        // Without this the blank layer in slot 0 would make it a frame of two layers, and the
        // single-layer path would not be the one tested.
        if (slot != 0) image->layers[0].reset();
        image->layers[slot]->visible = false;
        EXPECT_EQ(SaveLoad::Flatten(*image), pixels);
        std::vector<uint8_t> scratch;
        // Compares addresses, not contents: the rows must point into the layer's own bytes, with
        // nothing copied to scratch.
        EXPECT_EQ(SaveLoad::FlatRows(*image, 0, 1, scratch),
                  image->layers[slot]->tex->bytes().data());
    }
}

TEST(SaveLoadFlatten, AnyRowsOfAnyLayersGiveTheBytesOfFloatColours) {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    Int2 size{37, 23};
    auto bytes = [&] {
        std::vector<uint8_t> b(static_cast<size_t>(size.x) * size.y * 4);
        // Alphas from a small set so that zeros and full coverage are common.
        const uint8_t alphas[] = {0, 1, 127, 128, 254, 255};
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = i % 4 == 3 ? alphas[random() % 6] : static_cast<uint8_t>(random());
        return b;
    };
    // The slots have gaps between them, and the layers differ in how they are treated: 0 is shown
    // in full, 2 and 9 are weakened by the work's opacity, and 3 is switched off by its own flag.
    auto image = Frame(size, {{0, bytes()}, {2, bytes()}, {3, bytes()}, {9, bytes()}});
    image->layers[3]->visible = false;
    const LayerInfos infos = Infos({{2, AtOpacity(37)}, {9, AtOpacity(99)}});
    const std::vector<uint8_t> want = ReferencePicture(*image, infos);
    EXPECT_EQ(SaveLoad::Flatten(*image, infos), want);
    // Rows taken in pieces, as the sheet and GIF exports take them.
    const size_t rowBytes = static_cast<size_t>(size.x) * 4;
    std::vector<uint8_t> scratch;
    // The pieces are the first row, twelve rows from the middle and the last row. With 37 × 4 =
    // 148 bytes a row, the middle piece is compared with the 1776 bytes from offset 740. One
    // scratch buffer serves pieces of different sizes, so nothing left from an earlier piece may
    // show.
    for (auto [first, end] : {std::pair{0, 1}, {5, 17}, {22, 23}}) {
        SCOPED_TRACE(first);
        const uint8_t* rows = SaveLoad::FlatRows(*image, first, end, scratch, infos);
        EXPECT_TRUE(
            std::equal(rows, rows + rowBytes * (end - first), want.begin() + rowBytes * first));
    }
}

TEST(SaveLoadFlatten, EveryStoredByteReadsBackUnchanged) {
    // The byte-level copy relies on a byte → float → byte round trip being exact.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(PixelTexture::ToByte(PixelTexture::ToFloat(static_cast<uint8_t>(b))), b);
}

class SaveLoadTest : public ::testing::Test {
protected:
    // Runs after the fixture's members are built, so the temporary services exist before the
    // folders are fixed. It also replaces paths that a test with Android-like services left in the
    // static members, which keeps the tests independent of their order.
    void SetUp() override { SaveLoad::Initialize(); }
    std::string SavedPath(const std::string& name) const { return services.saveDir() + "/" + name; }
    Result<TexturePtr> Decoded(const std::string& name) const {
        return DecodePicture(GetBytes(SavedPath(name)), 256);
    }
    TempServices services;
};

TEST_F(SaveLoadTest, DesktopFoldersSitUnderTheDataFolder) {
    EXPECT_EQ(SaveLoad::rootPath, services.dir());
    EXPECT_EQ(SaveLoad::externalPath, services.dir());
    EXPECT_EQ(SaveLoad::savePath, services.dir() + "/Brackwen");
    // One folder lies between the root and the save folder here; under the Android paths there are
    // two and the depth is 2.
    EXPECT_EQ(SaveLoad::saveDepth, 1);
    EXPECT_EQ(SaveLoad::externalDepth, 0);
    EXPECT_TRUE(fs::is_directory(services.saveDir()));
}

TEST_F(SaveLoadTest, StartUpLeavesAnExistingSaveFolderAlone) {
    testing::PutBytes(SavedPath("kept.png"), {1, 2, 3});
    // SetUp has already run this once, so the second call meets a folder that exists and has a
    // file in it.
    SaveLoad::Initialize();
    EXPECT_EQ(GetBytes(SavedPath("kept.png")), (Bytes{1, 2, 3}));
}

TEST_F(SaveLoadTest, WritesEveryPixelExactlyTransparentOnesIncluded) {
    Int2 size{19, 7};
    std::vector<uint8_t> pixels = PatternPixels(size.x, size.y, 5);
    // Fully transparent pixels that still carry colour must come out as they are.
    for (size_t i = 0; i < pixels.size(); i += 12)
        pixels[i + 3] = 0;
    // Twelve bytes are three pixels, so the loop above clears the alpha of pixels 0, 3, 6 and so
    // on. The last index is 528 of 532 bytes, so i + 3 stays inside the buffer.
    auto image = Frame(size, {{0, pixels}});
    ASSERT_TRUE(SaveLoad::SaveImage(*image, "exact"));
    Result<TexturePtr> back = Decoded("exact.png");
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ((*back)->size(), size);
    EXPECT_EQ((*back)->bytes(), pixels);
}

TEST_F(SaveLoadTest, ExportsTheComposedLayers) {
    auto image =
        Frame({2, 1}, {{0, {10, 20, 30, 255, 1, 2, 3, 0}}, {4, {200, 100, 50, 128, 9, 8, 7, 40}}});
    ASSERT_TRUE(SaveLoad::SaveImage(*image, "layers"));
    Result<TexturePtr> back = Decoded("layers.png");
    ASSERT_TRUE(back);
    // The first pixel mixes at 128 / 255, about 0.502: red is 200 × 0.502 + 10 × 0.498, which
    // rounds to 105. In the second the lower layer has alpha 0 and adds nothing, so the upper
    // pixel comes through with its own alpha of 40.
    EXPECT_EQ((*back)->bytes(), (std::vector<uint8_t>{105, 60, 40, 255, 9, 8, 7, 40}));
    ASSERT_TRUE(SaveLoad::SaveImage(*image, "hidden", Infos({{4, Hidden()}})));
    back = Decoded("hidden.png");
    ASSERT_TRUE(back);
    // With one layer left visible its bytes are written as they are, so the second pixel keeps 1,
    // 2, 3 under alpha 0. Composing it as ReferencePicture does would give zeros.
    EXPECT_EQ((*back)->bytes(), (std::vector<uint8_t>{10, 20, 30, 255, 1, 2, 3, 0}));
}

TEST_F(SaveLoadTest, SavingTwiceLeavesOneFileWithTheSecondPicture) {
    ASSERT_TRUE(SaveLoad::SaveImage(*Frame({3, 3}, {{0, PatternPixels(3, 3, 1)}}), "twice"));
    ASSERT_TRUE(SaveLoad::SaveImage(*Frame({3, 3}, {{0, PatternPixels(3, 3, 2)}}), "twice"));
    // Comparing the whole listing also shows that no temporary file stays beside the picture.
    EXPECT_EQ(Names(services.saveDir()), std::vector<std::string>{"twice.png"});
    EXPECT_EQ((*Decoded("twice.png"))->bytes(), PatternPixels(3, 3, 2));
}

// SaveLoad itself accepts an empty name; it is SaveMenu::Export that turns one down before it gets
// here.
TEST_F(SaveLoadTest, AnEmptyNameWritesDotPng) {
    ASSERT_TRUE(SaveLoad::SaveImage(*Frame({1, 1}, {{0, OnePixel(1, 2, 3, 4)}}), ""));
    EXPECT_EQ(Names(services.saveDir()), std::vector<std::string>{".png"});
}

TEST_F(SaveLoadTest, RefusesNamesThatLeaveTheSaveFolder) {
    auto image = Frame({1, 1}, {{0, OnePixel(1, 2, 3, 4)}});
    // The explicit length 8 keeps the zero byte inside the string; without it the name would end
    // at "nul" and be an ordinary one.
    for (std::string name : {std::string("../escape"), std::string("a/b"), std::string("."),
                             std::string(".."), std::string("nul\0byte", 8), std::string("/abs")}) {
        SCOPED_TRACE(name);
        Status s = SaveLoad::SaveImage(*image, name);
        ASSERT_FALSE(s);
        EXPECT_FALSE(s.error().message.empty());
    }
    EXPECT_TRUE(Names(services.saveDir()).empty());
    // "../escape" would have landed here, beside the save folder, so the parent is listed too.
    EXPECT_EQ(Names(services.dir()), std::vector<std::string>{"Brackwen"});
}

TEST_F(SaveLoadTest, MakesTheSaveFolderAgainWhenItWasRemoved) {
    fs::remove_all(services.saveDir());
    std::vector<std::string> lines;
    Log::Sink old = Log::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    Status s = SaveLoad::SaveImage(*Frame({2, 2}, {{0, PatternPixels(2, 2, 3)}}), "again");
    // Put back before the first ASSERT, which may leave the test early: the sink refers to the
    // local `lines` and must not outlive it.
    Log::SetSink(old);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ((*Decoded("again.png"))->bytes(), PatternPixels(2, 2, 3));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("missing"), std::string::npos) << lines[0];
}

TEST_F(SaveLoadTest, AFileWhereTheSaveFolderWasIsAnErrorAndStaysAsItIs) {
    fs::remove_all(services.saveDir());
    testing::PutBytes(services.saveDir(), {42});
    Status s = SaveLoad::SaveImage(*Frame({1, 1}, {{0, OnePixel(1, 2, 3, 4)}}), "blocked");
    ASSERT_FALSE(s);
    // The message has to name the folder that is in the way.
    EXPECT_NE(s.error().message.find("Brackwen"), std::string::npos) << s.error().message;
    EXPECT_EQ(GetBytes(services.saveDir()), Bytes{42});
}

TEST_F(SaveLoadTest, AFullDiskLeavesTheEarlierPictureWholeAndNoPartBehind) {
    std::vector<uint8_t> first = PatternPixels(4, 4, 9);
    ASSERT_TRUE(SaveLoad::SaveImage(*Frame({4, 4}, {{0, first}}), "full"));
    Bytes before = GetBytes(SavedPath("full.png"));
    // Noise does not compress: the new file is far larger than the limit.
    std::mt19937 random(1);
    std::vector<uint8_t> noise(256 * 256 * 4);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    Status s;
    {
        // The limit lives in its own block so that it is lifted before the results are checked.
        // The pixels come to 262144 bytes, which as noise cannot shrink to 8192, so the write
        // fails partway.
        FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.ok());
        s = SaveLoad::SaveImage(*Frame({256, 256}, {{0, noise}}), "full");
    }
    ASSERT_FALSE(s);
    EXPECT_EQ(GetBytes(SavedPath("full.png")), before);
    // The partly written new file must be gone as well, not just the old one kept.
    EXPECT_EQ(Names(services.saveDir()), std::vector<std::string>{"full.png"});
}

TEST(SaveLoadAndroid, FoldersAreOnSharedStorage) {
    TempServices temp;
    Services s = Services::Get();
    testing::UseAndroidLikeServices(s);
    // `s` is a changed copy of the current services; Initialize has to follow the installation,
    // because it takes the folders from the services in place.
    InstalledServices android(std::move(s));
    SaveLoad::Initialize();
    EXPECT_EQ(SaveLoad::rootPath, "/storage/emulated/0");
    EXPECT_EQ(SaveLoad::externalPath, "/storage/emulated/0");
    EXPECT_EQ(SaveLoad::savePath, "/storage/emulated/0/DCIM/Brackwen");
    EXPECT_EQ(SaveLoad::saveDepth, 2);
    EXPECT_EQ(SaveLoad::externalDepth, 0);
    // The code under test sees device paths, while the files really land under the temporary
    // folder's sdcard directory.
    EXPECT_TRUE(fs::is_directory(temp.dir() + "/sdcard/DCIM/Brackwen"));
}

TEST(SaveLoadAndroid, DeletesTheOldFileThenHandsThePictureToTheGallery) {
    TempServices temp;
    Services s = Services::Get();
    std::shared_ptr<testing::AndroidLikeFileSystem> files;
    std::shared_ptr<testing::AndroidLikeGallery> gallery;
    std::string sdcard = testing::UseAndroidLikeServices(s, &files, &gallery);
    InstalledServices android(std::move(s));
    SaveLoad::Initialize();

    ASSERT_TRUE(SaveLoad::SaveImage(*Frame({2, 2}, {{0, PatternPixels(2, 2, 1)}}), "cat"));
    ASSERT_TRUE(SaveLoad::SaveImage(*Frame({2, 2}, {{0, PatternPixels(2, 2, 2)}}), "cat"));
    // Two saves give one deletion: the first found no earlier cat.png to remove.
    EXPECT_EQ(files->deleted,
              std::vector<std::string>{"/storage/emulated/0/DCIM/Brackwen/cat.png"});
    ASSERT_EQ(gallery->saved.size(), 2u);
    for (const auto& saved : gallery->saved) {
        EXPECT_EQ(saved.album, "Brackwen");
        EXPECT_EQ(saved.fileName, "cat.png");
        // The old picture was gone before the gallery got the new one.
        EXPECT_FALSE(saved.existedBefore);
    }
    Result<TexturePtr> back = DecodePicture(GetBytes(sdcard + "/DCIM/Brackwen/cat.png"), 256);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)->bytes(), PatternPixels(2, 2, 2));
}

}  // namespace
}  // namespace bw

/*
 * Checks the file browser from end to end inside a running TestApp: listing, thumbnails, ticks,
 * import, navigation and scrolling. A test writes real files into the save folder, opens the menu,
 * runs frames while the listing adds one row per frame, then reads the rows, the selection, the
 * status line and the editor's frames. Files have to exist before the menu opens, because the
 * folder is read at that moment; tests that change a file later do so to check that import looks
 * again. Log lines are caught by swapping the sink, and the old sink is put back before the
 * captured lines are examined.
 */
#include "storage/file_menu.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/test_app.h"
#include "platform/log.h"
#include "platform/watched_fifo.h"
#include "storage/list_item.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"
#include "storage/storage_test_support.h"

namespace bw {
namespace {

// "pN.png", appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
std::string PictureName(int i) {
    // Numbers are not padded, so p10.png sorts before p2.png; the tests using these names check
    // counts and indexes, not name order.
    std::string name("p");
    name.append(std::to_string(i)).append(".png");
    return name;
}

using testing::PatternPixels;
using testing::PngBytes;
using testing::PutBytes;
using testing::PutPng;
using testing::TestApp;
namespace fs = std::filesystem;

class FileMenuTest : public ::testing::Test {
protected:
    // Options are a parameter so that derived fixtures can start the same app with another input
    // mode or other services.
    explicit FileMenuTest(testing::AppOptions options = testing::AppOptions({1080, 2400}, true))
        : app(std::move(options)) {
        app.Settle();
    }

    FileMenu& menu() { return *app.scene().fileMenu; }
    // The folder as the menu names it, while Real() gives the path on disk. They can differ: the
    // Android-like fixture shows /storage/emulated/0 for a temporary folder.
    std::string home() { return SaveLoad::savePath; }
    std::string Real(const std::string& name) { return app.files().saveDir() + "/" + name; }
    // Runs enough frames for any listing here to finish.
    void Finish() { app.Frames(40); }
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (ListItem* item : menu().rows())
            names.push_back(item->text->text);
        return names;
    }
    // Looks the row up in the current listing. Closing the menu or listing a folder again drops
    // the old rows, so fetch the pointer anew after either.
    ListItem* Row(const std::string& text) {
        for (ListItem* item : menu().rows())
            if (item->text->text == text) return item;
        // Not fatal, so callers must check for null.
        ADD_FAILURE() << "no row " << text;
        return nullptr;
    }
    void TapRow(const std::string& text) {
        ListItem* item = Row(text);
        // Leaves this helper only, not the test that called it.
        ASSERT_NE(item, nullptr);
        app.Tap(item->widget()->name());
    }
    // Asks the file system for the folder order instead of assuming a sorted one, since directory
    // order differs between machines. Returns last path parts, or an empty list after recording a
    // failure.
    std::vector<std::string> FolderOrder(const std::string& folder) {
        DesktopFileSystem files;
        std::vector<std::string> names;
        Result<std::vector<std::string>> folders = files.ListFolders(folder);
        EXPECT_TRUE(folders);
        if (!folders) return names;
        for (const std::string& p : folders.value())
            names.push_back(p.substr(p.rfind('/') + 1));
        return names;
    }

    TestApp app;
};

TEST_F(FileMenuTest, ListsFoldersThenSmallLowerCasePicturesOnly) {
    fs::create_directory(Real("alpha"));
    fs::create_directory(Real("beta"));
    PutBytes(Real("notes.txt"), {'h', 'i'});
    PutPng(Real("small.png"), 16, 16);
    // Only the width breaks the limit: 300 is over 256 while 200 is under it, so one long side is
    // enough to keep a picture out.
    PutBytes(Real("wide.jpg"), testing::JpegBytes(300, 200));
    // Differs from small.png in the case of its extension alone; pictures, unlike palettes, need
    // it in lower case.
    PutPng(Real("upper.PNG"), 16, 16);
    app.Tap("open.files");
    Finish();

    std::vector<std::string> want = FolderOrder(home());
    want.push_back("small.png");
    EXPECT_EQ(RowNames(), want);
    ASSERT_EQ(menu().rows().size(), 3u);
    // Indexes run on from folders into pictures, and the widget names that TapRow relies on are
    // built from them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu().rows()[i]->index, i);
        EXPECT_EQ(menu().rows()[i]->widget()->name(), "files.row." + std::to_string(i));
    }
    EXPECT_EQ(menu().rows()[2]->path, home() + "/small.png");
    EXPECT_EQ(menu().rows()[0]->path, home() + "/" + want[0]);
    EXPECT_FALSE(menu().emptyNote->active());
}

TEST_F(FileMenuTest, TheFirstOpeningShowsTheSaveFolder) {
    app.Tap("open.files");
    EXPECT_TRUE(menu().isOpen());
    EXPECT_TRUE(app.editor().covered);
    // The delay is already set while the menu is open.
    EXPECT_EQ(app.editor().tapDelay, 10);
    EXPECT_EQ(menu().filePath, home());
    // The data folder's name changes from run to run, so the expected label is built from its last
    // part.
    std::string data = app.files().dir();
    EXPECT_EQ(menu().pathText->text, ".../ " + data.substr(data.rfind('/') + 1) + "/ Brackwen");
    Finish();
    EXPECT_TRUE(menu().emptyNote->active()) << "an empty folder says so";
}

TEST_F(FileMenuTest, ThePathLabelShortensLongPaths) {
    EXPECT_EQ(FileMenu::ShortPath("/storage/emulated"), "/ storage/ emulated");
    // Three parts are one too many: the first is dropped and dots stand in for it, whereas the
    // two-part path above is shown whole.
    EXPECT_EQ(FileMenu::ShortPath("/storage/emulated/0"), ".../ emulated/ 0");
    EXPECT_EQ(FileMenu::ShortPath("/storage/emulated/0/DCIM/Brackwen"), ".../ DCIM/ Brackwen");
    // The root has no parts at all and still gives a visible label.
    EXPECT_EQ(FileMenu::ShortPath("/"), "/ ");
}

TEST_F(FileMenuTest, AddsOneRowPerFrameEachHundredUnitsBelowTheLast) {
    for (const char* f : {"f1", "f2", "f3"})
        fs::create_directory(Real(f));
    PutPng(Real("p1.png"), 8, 8);
    PutPng(Real("p2.png"), 8, 8);
    PutBytes(Real("skip.txt"), {1});
    // Opening adds the first row at once, before any frame has run, so the loop below starts by
    // expecting one row.
    menu().Open();
    for (size_t rows = 1; rows <= 5; ++rows) {
        SCOPED_TRACE(rows);
        ASSERT_EQ(menu().rows().size(), rows);
        // The content grows together with the rows, so the list can be scrolled to its current end
        // while it still fills.
        EXPECT_FLOAT_EQ(menu().contentBox->size().y, 100.0f * static_cast<float>(rows));
        ListItem* last = menu().rows().back();
        // Rows hang from the top with y pointing up: the third row sits at -200 inside content 300
        // units high.
        EXPECT_EQ(last->widget()->anchoredPosition,
                  (Float2{0, -100.0f * static_cast<float>(rows - 1)}));
        EXPECT_EQ(last->widget()->localScale, (Float2{1, 1}));
        app.Frames(1);
    }
    // Further frames must add nothing: three folders and two pictures make five rows, and skip.txt
    // gets none.
    app.Frames(5);
    EXPECT_EQ(menu().rows().size(), 5u);
    EXPECT_FLOAT_EQ(menu().contentBox->size().y, 500.0f);
}

TEST_F(FileMenuTest, PictureRowsShowTheirOwnThumbnail) {
    // The sizes mirror each other and the pattern seeds differ, so swapped thumbnails would show
    // in both shape and pixels.
    PutPng(Real("a.png"), 6, 3, 11);
    PutPng(Real("b.png"), 3, 6, 12);
    menu().Open();
    Finish();
    ASSERT_EQ(menu().rows().size(), 2u);
    std::set<const Widget*> thumbs;
    for (ListItem* item : menu().rows()) {
        SCOPED_TRACE(item->path);
        ASSERT_NE(item->thumbnail, nullptr);
        // The clone's references point inside the clone, not at the template.
        const Widget* up = item->thumbnail;
        // Climbs the parents until it meets the row's own widget; a reference into the template
        // would climb past it and end at null.
        while (up && up != item->widget())
            up = up->parent();
        EXPECT_EQ(up, item->widget());
        thumbs.insert(item->thumbnail);
        ASSERT_NE(item->thumbnail->texture, nullptr);
        EXPECT_TRUE(item->thumbnail->active());
        EXPECT_FALSE(item->placeholder->active());
        bool isA = item->text->text == "a.png";
        Int2 size = isA ? Int2{6, 3} : Int2{3, 6};
        EXPECT_EQ(item->thumbnail->texture->size(), size);
        // Both pictures are smaller than the thumbnail box, so the pixels arrive unscaled and can
        // be compared byte for byte.
        EXPECT_EQ(item->thumbnail->texture->appliedBytes(),
                  PatternPixels(size.x, size.y, isA ? 11 : 12));
        // A picture that is not square keeps its shape in the box.
        Float2 shown = item->thumbnail->sizeDelta;
        EXPECT_FLOAT_EQ(shown.x / shown.y, static_cast<float>(size.x) / static_cast<float>(size.y));
    }
    // Two entries in the set mean the rows do not share one thumbnail widget.
    EXPECT_EQ(thumbs.size(), 2u);
}

TEST_F(FileMenuTest, BadFilesAreSkippedOrListedWithoutAThumbnail) {
    Bytes good = PngBytes(16, 16);
    // Half the file keeps the header, so the size can be read and the row is listed, but decoding
    // the pixels fails.
    Bytes truncated(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2));
    // The first 8 bytes are the PNG signature; noise follows where the size should be, so the file
    // is never listed.
    Bytes garbage(good.begin(), good.begin() + 8);
    for (int i = 0; i < 200; ++i)
        garbage.push_back(static_cast<uint8_t>(i * 31));
    PutBytes(Real("a_truncated.png"), truncated);
    PutBytes(Real("b_empty.png"), {});
    PutBytes(Real("c_garbage.png"), garbage);
    // Says 16 × 16, holds a 300 × 300 picture behind a broken header.
    PutBytes(Real("d_lying_small.png"), testing::PngWithHeaderSize(PngBytes(300, 300), 16, 16));
    // Says it is huge: never listed.
    PutBytes(Real("e_lying_huge.png"),
             testing::PngWithHeaderSize(PngBytes(16, 16), 100000, 100000));
    PutBytes(Real("f_text.jpeg"), {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    Bytes jpeg = testing::JpegBytes(16, 16);
    PutBytes(Real("g_cut.jpg"),
             Bytes(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(jpeg.size() / 2)));
    // A folder is listed as a folder even when its name looks like a picture's.
    fs::create_directory(Real("h_folder.png"));
    PutPng(Real("i_good.png"), 16, 16);

    std::vector<std::string> lines;
    // The sink stays in place for the whole listing because thumbnails load during the frames, not
    // when the menu opens.
    Log::Sink old = Log::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    menu().Open();
    Finish();
    Log::SetSink(old);
    // Each listed picture without a thumbnail is logged once, with the decoder's reason.
    for (const char* broken : {"a_truncated.png", "d_lying_small.png", "g_cut.jpg"}) {
        // Counts lines that start with the fixed text, name the file, and have a colon after the
        // name, where the reason follows.
        auto said = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with("File browser: no thumbnail: cannot show ") &&
                   l.find(broken) != std::string::npos && l.rfind(": ") > l.find(broken);
        });
        // Exactly one, although many frames run after the failure: a thumbnail that failed is not
        // tried and logged again on each update.
        EXPECT_EQ(said, 1) << broken;
    }
    std::set<std::string> listed;
    for (ListItem* item : menu().rows())
        listed.insert(item->text->text);
    // Five of the nine entries remain. What decides is whether a size within the limit can be read
    // from the header, not whether the pixels decode.
    EXPECT_EQ(listed, (std::set<std::string>{"h_folder.png", "a_truncated.png", "d_lying_small.png",
                                             "g_cut.jpg", "i_good.png"}));
    for (const char* broken : {"a_truncated.png", "d_lying_small.png", "g_cut.jpg"}) {
        SCOPED_TRACE(broken);
        ListItem* item = Row(broken);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->thumbnail->active());
        EXPECT_TRUE(item->placeholder->active());
    }
    EXPECT_TRUE(Row("i_good.png")->thumbnail->active());

    // Ticked broken files are skipped at import; the good one comes in.
    for (const char* name : {"a_truncated.png", "d_lying_small.png", "g_cut.jpg", "i_good.png"})
        TapRow(name);
    // Rows without a thumbnail can still be ticked, so import has to cope with them.
    ASSERT_EQ(menu().selection().size(), 4u);
    app.Tap("files.import");
    // Pictures that do not decode are passed over and the menu closes; only a file that cannot be
    // read stops the import.
    EXPECT_FALSE(menu().isOpen());
    ASSERT_EQ(app.editor().images().size(), 1u)
        << "the untouched frame was replaced by the one good picture";
    EXPECT_EQ(app.editor().images()[0]->size, (Int2{16, 16}));
    EXPECT_EQ(app.Layer(0).bytes(), PatternPixels(16, 16, 1));
}

TEST_F(FileMenuTest, APictureThatGrewSinceItWasListedIsSkippedAtImport) {
    PutPng(Real("grows.png"), 8, 8);
    menu().Open();
    Finish();
    TapRow("grows.png");
    // Replaced after it was listed and ticked at 8 × 8, so import must check the size again: 300
    // is over the limit of 256.
    PutPng(Real("grows.png"), 300, 300);
    std::vector<std::string> lines;
    Log::Sink old = Log::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    menu().LoadImages();
    Log::SetSink(old);
    EXPECT_FALSE(menu().isOpen());
    ASSERT_EQ(app.editor().images().size(), 1u);
    EXPECT_EQ(app.editor().images()[0]->size, (Int2{16, 16})) << "the starting frame stays";
    // One line and no more: the skipped picture is reported once, by name.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("grows.png"), std::string::npos);
}

TEST_F(FileMenuTest, AFileOverTheReadLimitIsNotListed) {
    // Valid pictures with sparse padding: the header says 16 × 16, the file is too long to read.
    PutPng(Real("over.png"), 16, 16);
    // Lengthening the file adds zeros after the picture's end, so the picture itself stays valid
    // and only the length, one byte over 64 MiB, rules it out.
    fs::resize_file(Real("over.png"), FileMenu::kMaxPictureFileBytes + 1);
    PutPng(Real("at.png"), 16, 16);
    // The limit itself is allowed; listing and import must agree on that, which the import below
    // shows.
    fs::resize_file(Real("at.png"), FileMenu::kMaxPictureFileBytes);
    menu().Open();
    Finish();
    EXPECT_EQ(RowNames(), std::vector<std::string>{"at.png"});
    TapRow("at.png");
    app.Tap("files.import");
    EXPECT_FALSE(menu().isOpen()) << "what is listed can be imported";
    EXPECT_EQ(app.Layer(0).bytes(), PatternPixels(16, 16, 1));
}

TEST_F(FileMenuTest, AFifoSwappedInAfterListingHoldsUpNeitherListingNorImport) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        PutPng(Real(name), 4, 4);
    menu().Open();  // the files are listed now, their rows come one a frame
    // Directory order decides which picture comes first, so the test looks at the rows that exist
    // instead of assuming a name.
    std::vector<std::string> early = RowNames();
    ASSERT_LT(early.size(), 4u);
    std::string late;
    // Picks a file that was read from the folder but has no row yet, the only kind that can be
    // swapped before its header is examined.
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        if (late.empty() && std::count(early.begin(), early.end(), name) == 0) late = name;
    fs::remove(Real(late));
    testing::WatchedFifo fifo(Real(late));
    ASSERT_TRUE(fifo.made());
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // freeze the listing here.
    EXPECT_TRUE(fifo.RunsWithoutWaiting([&] { Finish(); }));
    std::vector<std::string> names = RowNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), late), 0) << "the FIFO is no picture";
    EXPECT_EQ(names.size(), 3u);

    // A ticked picture swapped for a FIFO stops the import there, as a vanished one does.
    std::string ticked = names.front();
    TapRow(ticked);
    // This time the swap comes after the tick, so it is import that meets the FIFO.
    fs::remove(Real(ticked));
    testing::WatchedFifo second(Real(ticked));
    ASSERT_TRUE(second.made());
    EXPECT_TRUE(second.RunsWithoutWaiting([&] { app.Tap("files.import"); }));
    // The menu stays open to show the message, and the editor keeps its single starting frame.
    EXPECT_TRUE(menu().isOpen());
    EXPECT_EQ(app.editor().images().size(), 1u);
    EXPECT_EQ(menu().statusText->text, "Could not read " + ticked);
}

TEST(FileMenuSaveFolder, LeftoversOfCutShortExportsAreRemovedAndNeverListed) {
    const std::string dead = "999999999";  // past the largest process id Linux hands out
    testing::AppOptions options({1080, 2400}, true);
    // Runs while the app is being built, so the leftovers are in place before start-up looks for
    // them. It holds a reference to dead, which must therefore outlive the construction.
    options.services = [&dead](Services& s) {
        std::string album = s.persistentDataPath + "/Brackwen";
        fs::create_directories(album);
        PutPng(album + "/cat.png", 4, 4);
        // The number after the picture's name is a process id; with no such process running, the
        // file counts as abandoned.
        PutBytes(album + "/.cat.png." + dead + ".0.tmp", PngBytes(4, 4));
        PutBytes(album + "/.walk_003.png." + dead + ".12.tmp", PngBytes(4, 4));
        // Another running export's temporary stays where it is.
        PutBytes(album + "/.dog.png." + std::to_string(::getpid()) + ".1.tmp", PngBytes(4, 4));
    };
    std::vector<std::string> lines;
    // Set before the app is constructed, since the clean-up and its log line happen during
    // construction.
    Log::Sink old = Log::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    TestApp app(options);
    Log::SetSink(old);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(app.files().saveDir()))
        names.insert(entry.path().filename().string());
    std::string running = ".dog.png." + std::to_string(::getpid()) + ".1.tmp";
    // The temporary carrying this test's own process id survives, because that process is still
    // running.
    EXPECT_EQ(names, (std::set<std::string>{"cat.png", running}));
    // Both removals are reported together in one line.
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("2 unfinished") != l.npos; }),
              1);

    app.Settle();
    FileMenu& menu = *app.scene().fileMenu;
    menu.Open();
    app.Frames(10);
    // The surviving temporary ends in .tmp and gets no row either.
    ASSERT_EQ(menu.rows().size(), 1u);
    EXPECT_EQ(menu.rows()[0]->text->text, "cat.png");
}

// A folder of many 256 × 256 pictures: only rows near the visible part of the list hold pixels,
// each at the size it is shown, once.
class FileMenuThumbnailTest : public FileMenuTest {
protected:
    // Sixty rows of 100 units make 6000 units. A 1080 × 2400 screen is 1600 units high, so there
    // are rows well beyond two screens from the view.
    static constexpr int kPictures = 60;
    void MakeFolder() {
        // Encoded once and written sixty times; the picture is larger than its box, so each
        // thumbnail has to be scaled.
        Bytes picture = PngBytes(256, 256, 5);
        for (int i = 0; i < kPictures; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "p%02d.png", i);
            PutBytes(Real(name), picture);
        }
    }
    void ListAll() {
        menu().Open();
        // One frame per row, and a few more for the last thumbnails to load.
        app.Frames(kPictures + 5);
        ASSERT_EQ(menu().rows().size(), static_cast<size_t>(kPictures));
    }
    // Rows whose thumbnail is loaded, by index.
    std::vector<int> WithPixels() {
        std::vector<int> out;
        for (ListItem* item : menu().rows())
            if (item->thumbnail->texture) out.push_back(item->index);
        return out;
    }
    // Whether a row lies within `screens` viewport heights of the visible part.
    bool Within(const ListItem& item, float screens) {
        // The content's parent is the viewport, the part of the list that can be seen.
        Rect view = menu().contentBox->parent()->screenRect();
        Rect row = item.widget()->screenRect();
        float h = view.height();
        // Widens the view by the given number of its heights above and below, then tests for
        // overlap. With 0, only rows at least partly visible count; a row that merely touches the
        // edge does not.
        return row.max.y > view.min.y - screens * h && row.min.y < view.max.y + screens * h;
    }
};

TEST_F(FileMenuThumbnailTest, OnlyRowsNearTheViewHoldPixelsAtTheSizeShown) {
    MakeFolder();
    ListAll();
    std::vector<int> loaded = WithPixels();
    ASSERT_FALSE(loaded.empty());
    // Fewer than 30 of 60: without this bound, loading every picture would go unnoticed until the
    // checks on single rows.
    EXPECT_LT(loaded.size(), static_cast<size_t>(kPictures) / 2);
    for (ListItem* item : menu().rows()) {
        SCOPED_TRACE(item->index);
        bool has = item->thumbnail->texture != nullptr;
        if (Within(*item, 0)) {
            EXPECT_TRUE(has) << "rows on screen show their picture";
        }
        // Rows less than one screen away may or may not hold pixels, so nothing is asserted about
        // them; beyond that, none may.
        if (!Within(*item, 1)) {
            EXPECT_FALSE(has) << "rows far off screen hold no pixels";
        }
        EXPECT_EQ(item->thumbnail->active(), has);
        EXPECT_EQ(item->placeholder->active(), !has);
        if (!has) continue;
        // 70 units at 1.5 pixels a unit, the picture's 256 × 256 scaled down to it.
        const PixelTexture& t = *item->thumbnail->texture;
        EXPECT_EQ(t.size(), Int2(105, 105));
        EXPECT_TRUE(t.frozen());
        // Compares addresses, not contents: a frozen texture answers both calls from the same
        // buffer instead of keeping two copies.
        EXPECT_EQ(&t.bytes(), &t.appliedBytes()) << "kept once";
        EXPECT_EQ(item->thumbnail->sizeDelta, (Float2{70, 70}));
    }
    // The menu's own list of loaded rows has to match the textures actually held, since it decides
    // what can be let go.
    EXPECT_EQ(menu().rowsWithPixels().size(), loaded.size());

    // Scrolled to the end, the last rows load within a few frames and the first let go.
    Widget& content = *menu().contentBox;
    float viewHeight = content.parent()->size().y;
    // Content height minus view height is the furthest scroll offset, which brings the last row to
    // the bottom edge.
    content.anchoredPosition.y = content.size().y - viewHeight;
    // At four loads per frame, 12 frames allow 48 thumbnails, more than the 16 rows that fit even
    // the full screen height.
    app.Frames(12);
    for (ListItem* item : menu().rows()) {
        SCOPED_TRACE(item->index);
        bool has = item->thumbnail->texture != nullptr;
        if (Within(*item, 0)) {
            EXPECT_TRUE(has);
        }
        // Two screens here, not one as above: rows already loaded are kept over a wider band than
        // the one that loads them, so small scrolls do not load the same picture again and again.
        if (!Within(*item, 2)) {
            EXPECT_FALSE(has);
        }
    }
    EXPECT_NE(menu().rows().back()->thumbnail->texture, nullptr);
    EXPECT_EQ(menu().rows().front()->thumbnail->texture, nullptr);

    // Back at the top, the first row is shown again.
    content.anchoredPosition.y = 0;
    // The first row let go of its pixels, so it has to load them a second time.
    app.Frames(12);
    EXPECT_NE(menu().rows().front()->thumbnail->texture, nullptr);
    EXPECT_EQ(menu().rows().back()->thumbnail->texture, nullptr);
}

TEST(FileMenuThumbnailSize, FollowsTheScreen) {
    struct Case {
        Int2 screen;
        Int2 texture;
    };
    // The 70-unit box at 720 ÷ screen width units a pixel; small pictures stay as they are.
    const Case cases[] = {{{720, 1280}, {70, 70}},
                          {{1080, 2400}, {105, 105}},
                          {{480, 800}, {47, 47}},
                          {{1600, 2560}, {156, 156}}};
    // For example, 70 units on a 480-pixel screen are 70 × 480 ÷ 720 = 46.7, rounded to 47 pixels;
    // at 1600 they are 155.6, rounded to 156.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
        // The screen size is given at construction, so each case needs an app of its own.
        TestApp app(testing::AppOptions(c.screen, true));
        app.Settle();
        PutPng(app.files().saveDir() + "/big.png", 256, 256);
        PutPng(app.files().saveDir() + "/wide.png", 256, 64);
        PutPng(app.files().saveDir() + "/small.png", 12, 12);
        FileMenu& menu = *app.scene().fileMenu;
        menu.Open();
        app.Frames(5);
        ASSERT_EQ(menu.rows().size(), 3u);
        for (ListItem* item : menu.rows()) {
            ASSERT_NE(item->thumbnail->texture, nullptr) << item->path;
            Int2 size = item->thumbnail->texture->size();
            // The wide picture fills the width and keeps its 4:1 shape. Adding 128 before dividing
            // by 256 rounds to the nearest pixel: 105 × 64 + 128 = 6848, which gives 26. The 12 ×
            // 12 picture is never enlarged.
            Int2 want = c.texture;
            if (item->text->text == "wide.png")
                want = {c.texture.x, (c.texture.x * 64 + 128) / 256};
            if (item->text->text == "small.png") want = {12, 12};
            EXPECT_EQ(size, want) << item->path;
        }
    }
}

TEST_F(FileMenuTest, UpStopsAtTheRoot) {
    menu().Open();
    // Depth counts the folders between the root and the one shown, and the save folder lies
    // directly under the root.
    EXPECT_EQ(menu().currentDepth(), 1);
    app.Tap("files.up");
    EXPECT_EQ(menu().filePath, SaveLoad::rootPath);
    EXPECT_EQ(menu().currentDepth(), 0);
    Finish();
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Brackwen"});
    // At depth 0 a further press changes neither the path nor the depth.
    app.Tap("files.up");
    EXPECT_EQ(menu().filePath, SaveLoad::rootPath);
    EXPECT_EQ(menu().currentDepth(), 0);
    app.Tap("files.home");
    EXPECT_EQ(menu().filePath, home());
    EXPECT_EQ(menu().currentDepth(), 1);
    app.Tap("files.external");
    EXPECT_EQ(menu().filePath, SaveLoad::externalPath);
    // The external folder counts as a top of its own, so depth starts again at 0.
    EXPECT_EQ(menu().currentDepth(), 0);
}

TEST_F(FileMenuTest, TicksSurviveLeavingAFolderAndUntickingRemovesThem) {
    fs::create_directory(Real("sub"));
    PutPng(Real("a.png"), 4, 4);
    PutPng(Real("sub/b.png"), 5, 5);
    app.Tap("open.files");
    Finish();
    TapRow("a.png");
    EXPECT_TRUE(Row("a.png")->selected);
    EXPECT_TRUE(Row("a.png")->checkMark->active());
    EXPECT_EQ(menu().statusText->text, "1 picture ticked");
    // Tapping a folder row opens it, whereas tapping a picture row ticks it.
    TapRow("sub");
    EXPECT_EQ(menu().filePath, home() + "/sub");
    EXPECT_EQ(menu().currentDepth(), 2);
    Finish();
    TapRow("b.png");
    app.Tap("files.up");
    Finish();
    // This is a new row made by the new listing; its tick comes from the stored selection, not
    // from the earlier row.
    ListItem* a = Row("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->selected);
    EXPECT_TRUE(a->checkMark->active());
    // Full paths in the order they were ticked, across folders.
    EXPECT_EQ(menu().selection(),
              (std::vector<std::string>{home() + "/a.png", home() + "/sub/b.png"}));
    TapRow("a.png");
    EXPECT_FALSE(Row("a.png")->checkMark->active());
    EXPECT_EQ(menu().selection(), std::vector<std::string>{home() + "/sub/b.png"});
    // The count covers the whole selection: the one picture left is in a folder that is not on
    // show.
    EXPECT_EQ(menu().statusText->text, "1 picture ticked");

    // A later opening shows the folder last visited, with no ticks.
    app.Tap("files.close");
    // Rows go as part of closing, without waiting for a frame.
    EXPECT_TRUE(menu().rows().empty());
    app.Frames(12);
    app.Tap("open.files");
    Finish();
    EXPECT_TRUE(menu().selection().empty());
    EXPECT_FALSE(Row("a.png")->checkMark->active());
}

TEST_F(FileMenuTest, ImportsInTickOrderAndShowsTheLast) {
    // Each picture has its own size and pattern, so a frame's place in the editor tells which file
    // it came from.
    PutPng(Real("A.png"), 4, 4, 1);
    PutPng(Real("B.png"), 5, 5, 2);
    PutPng(Real("C.png"), 6, 6, 3);
    app.Tap("open.files");
    Finish();
    // Ticked in an order that is neither the name order nor the order the files were written in.
    for (const char* name : {"C.png", "A.png", "B.png"})
        TapRow(name);
    app.Tap("files.import");
    EXPECT_FALSE(menu().isOpen());
    EXPECT_FALSE(app.editor().covered);
    PixelEditor& e = app.editor();
    ASSERT_EQ(e.images().size(), 3u);
    EXPECT_EQ(e.images()[0]->size, (Int2{6, 6}));
    EXPECT_EQ(e.images()[1]->size, (Int2{4, 4}));
    EXPECT_EQ(e.images()[2]->size, (Int2{5, 5}));
    EXPECT_EQ(app.Layer(0).bytes(), PatternPixels(6, 6, 3));
    EXPECT_EQ(app.Layer(1).bytes(), PatternPixels(4, 4, 1));
    EXPECT_EQ(app.Layer(2).bytes(), PatternPixels(5, 5, 2));
    // The last picture imported becomes the current frame.
    EXPECT_EQ(e.currentImage(), 2);
    EXPECT_EQ(e.currentSize, (Int2{5, 5}));
    // No blank frame is left, so the starting one was replaced.
    for (const auto& image : e.images())
        EXPECT_FALSE(image->blank);
}

TEST(FileMenuImport, ReplacesOnlyAnUntouchedSingleFrame) {
    struct Case {
        const char* name;
        // Runs after the app has settled and before the menu opens, to bring the editor into the
        // state under test.
        std::function<void(TestApp&)> before;
        size_t framesAfter;
    };
    const Case cases[] = {
        {"one untouched frame is replaced", [](TestApp&) {}, 1},
        {"one drawn-on frame stays",
         [](TestApp& app) {
             // A single dot is enough to make the frame count as drawn on.
             app.Stroke({{3, 3}});
         },
         2},
        {"two frames stay, even untouched",
         [](TestApp& app) {
             // Both frames are blank here; having more than one is by itself enough to keep them.
             auto second = std::make_shared<StoredImage>();
             second->InitializeBlank({16, 16});
             app.editor().AddImage(second);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app(testing::AppOptions({1080, 2400}, true));
        app.Settle();
        PutPng(app.files().saveDir() + "/p.png", 4, 4, 9);
        c.before(app);
        FileMenu& menu = *app.scene().fileMenu;
        menu.Open();
        app.Frames(3);
        ASSERT_EQ(menu.rows().size(), 1u);
        // Calls the row and the import directly, since this test is about the frames that result
        // and not about touch input.
        menu.rows()[0]->Tap();
        menu.LoadImages();
        PixelEditor& e = app.editor();
        ASSERT_EQ(e.images().size(), c.framesAfter);
        EXPECT_EQ(e.images().back()->size, (Int2{4, 4}));
        EXPECT_EQ(app.Layer(static_cast<int>(c.framesAfter) - 1).bytes(), PatternPixels(4, 4, 9));
        EXPECT_EQ(e.currentImage(), static_cast<int>(c.framesAfter) - 1);
        // Where frames were kept, the starting one is still first and the picture was added at the
        // end.
        if (c.framesAfter > 1) {
            EXPECT_EQ(e.images()[0]->size, (Int2{16, 16}));
        }
    }
}

TEST_F(FileMenuTest, AFileGoneSinceListingStopsTheImportThere) {
    PutPng(Real("A.png"), 4, 4, 1);
    PutPng(Real("B.png"), 5, 5, 2);
    PutPng(Real("C.png"), 6, 6, 3);
    app.Tap("open.files");
    Finish();
    for (const char* name : {"A.png", "B.png", "C.png"})
        TapRow(name);
    // Removed between ticking and importing, in the middle of the selection, so there is one file
    // before it and one after.
    fs::remove(Real("B.png"));
    std::vector<std::string> lines;
    Log::Sink old = Log::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    app.Tap("files.import");
    Log::SetSink(old);

    PixelEditor& e = app.editor();
    // A.png was appended before the failure and stays; C.png is not reached.
    ASSERT_EQ(e.images().size(), 2u) << "the frame before stays, nothing after is read";
    // The blank frame is replaced only by an import that runs to its end, so here it remains
    // beside A.png.
    EXPECT_TRUE(e.images()[0]->blank) << "no frame is removed";
    EXPECT_EQ(e.images()[1]->size, (Int2{4, 4}));
    EXPECT_EQ(e.currentImage(), 0) << "no frame is selected";
    EXPECT_EQ(e.currentSize, (Int2{16, 16}));
    // An unreadable file leaves the menu open over the canvas with the reason, unlike a picture
    // that is merely skipped.
    EXPECT_TRUE(menu().isOpen());
    EXPECT_TRUE(e.covered);
    EXPECT_EQ(menu().statusText->text, "Could not read B.png");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("B.png"), std::string::npos) << lines[0];
}

TEST_F(FileMenuTest, ClosingWhileTheListFillsStopsTheListing) {
    for (int i = 0; i < 12; ++i)
        PutPng(Real(PictureName(i)), 4, 4);
    app.Tap("open.files");
    size_t shown = menu().rows().size();
    // Some rows but not all, which proves that the menu is closed in the middle of the listing.
    EXPECT_GT(shown, 0u);
    EXPECT_LT(shown, 12u);
    menu().Close();
    EXPECT_TRUE(menu().rows().empty());
    EXPECT_FALSE(menu().isLoading());
    // Longer than the 12 rows would need, so a listing that had gone on after closing would show
    // up.
    app.Frames(20);
    EXPECT_TRUE(menu().rows().empty());
    // Searches the whole widget tree, so rows dropped from the list but left in the scene would be
    // found.
    EXPECT_EQ(app.engine().root().Find("files.row.0"), nullptr);
}

TEST_F(FileMenuTest, ReopeningWhileTheListFillsShowsEachRowOnce) {
    for (int i = 0; i < 8; ++i)
        PutPng(Real(PictureName(i)), 4, 4);
    menu().Open();
    app.Frames(2);
    // The first listing is still under way and the reopened menu shows the same folder, so
    // comparing paths could not tell the two listings apart.
    menu().Close();
    menu().Open();
    app.Frames(1);
    // Home again, in the middle of the listing, restarts it for the same folder.
    menu().ReturnHome();
    Finish();
    std::vector<std::string> names = RowNames();
    EXPECT_EQ(names.size(), 8u);
    // Both counts are needed: eight rows could include duplicates, and eight distinct names could
    // hide extra rows.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 8u);
    // Indexes without gaps or repeats show that a single listing made all the rows.
    for (size_t i = 0; i < menu().rows().size(); ++i)
        EXPECT_EQ(menu().rows()[i]->index, static_cast<int>(i));
}

TEST_F(FileMenuTest, AnotherFolderMidListingEndsTheFirstListing) {
    fs::create_directory(Real("sub"));
    for (int i = 0; i < 6; ++i)
        PutPng(Real(PictureName(i)), 4, 4);
    PutPng(Real("sub/only.png"), 4, 4);
    menu().Open();
    app.Frames(2);
    // Folders are listed before pictures, so sub already has its row while the pictures are still
    // coming in.
    menu().OpenFolder(Row("sub"));
    Finish();
    // One late row from the first folder would break this equality.
    EXPECT_EQ(RowNames(), std::vector<std::string>{"only.png"});
}

TEST_F(FileMenuTest, AFolderThatCannotBeListedGivesAnEmptyListAndKeepsTheLabel) {
    menu().Open();
    Finish();
    std::string label = menu().pathText->text;
    fs::create_directory(Real("gone"));
    // The folder was made after the first listing, so the menu has to be opened again to give it a
    // row.
    menu().Close();
    menu().Open();
    Finish();
    ListItem* gone = Row("gone");
    ASSERT_NE(gone, nullptr);
    // The row stays on screen while its folder is gone, so the tap opens a path that cannot be
    // listed.
    fs::remove(Real("gone"));
    TapRow("gone");
    Finish();
    EXPECT_TRUE(menu().rows().empty());
    EXPECT_EQ(menu().pathText->text, label);
    EXPECT_TRUE(menu().emptyNote->active());
    app.Tap("files.up");
    Finish();
    // The path did move into the missing folder although the label did not: one step up from there
    // leads back to the save folder.
    EXPECT_EQ(menu().filePath, home());
}

TEST_F(FileMenuTest, TheListScrollsByDragAndWheel) {
    // Fourteen rows of 100 units give 1400 units of content, more than the list shows, so there is
    // something to scroll.
    for (int i = 0; i < 14; ++i)
        fs::create_directory(Real("folder" + std::to_string(i)));
    menu().Open();
    Finish();
    ASSERT_EQ(menu().rows().size(), 14u);
    Widget& content = *menu().contentBox;
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0.0f);
    Float2 at = app.Center("files.list");
    app.backend().FingerDown(3, at);
    app.Frames(1);
    // Moves in small steps with a frame after each, as a real drag would, 300 pixels in all.
    for (int step = 1; step <= 10; ++step) {
        app.backend().FingerMove(3, {at.x, at.y + 30.0f * static_cast<float>(step)});
        app.Frames(1);
    }
    app.backend().FingerUp(3, {at.x, at.y + 300});
    app.Frames(1);
    // 300 pixels are 200 units at 1.5 pixels a unit; asking for only 150 leaves room for movement
    // used up before the drag begins.
    EXPECT_GT(content.anchoredPosition.y, 150.0f) << "dragged up, the list moves up";
    EXPECT_EQ(menu().filePath, home()) << "a drag that starts on a row does not open it";
}

class FileMenuMouseTest : public FileMenuTest {
protected:
    // The same screen with the second option off; the test below moves a mouse where the others
    // use touch.
    FileMenuMouseTest() : FileMenuTest(testing::AppOptions({1080, 2400}, false)) {}
};

TEST_F(FileMenuMouseTest, TheWheelScrollsTheList) {
    for (int i = 0; i < 14; ++i)
        fs::create_directory(Real("folder" + std::to_string(i)));
    app.Tap("open.files");
    Finish();
    Widget& content = *menu().contentBox;
    Float2 at = app.Center("files.list");
    app.backend().MouseMove(at);
    app.backend().Wheel(at, -2);
    app.Frames(1);
    // Two notches move 200 units, so one notch is 100 units, the height of a row.
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 200.0f);
    // Five notches back would lead to -300, so the offset has to be held at 0.
    app.backend().Wheel(at, 5);
    app.Frames(1);
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0.0f) << "never past the top";
}

// Shared storage as on Android, in a temporary folder.
class FileMenuAndroidTest : public FileMenuTest {
protected:
    // Options() is static because it runs before the base class, and so the app, exists.
    FileMenuAndroidTest() : FileMenuTest(Options()) {}
    static testing::AppOptions Options() {
        testing::AppOptions o({1080, 2400}, true);
        o.services = [](Services& s) { testing::UseAndroidLikeServices(s); };
        return o;
    }
    // The real folder behind /storage/emulated/0: tests write their files here and expect the menu
    // to show the Android path.
    std::string Sdcard() { return app.files().dir() + "/sdcard"; }
};

TEST_F(FileMenuAndroidTest, TwoPressesOfUpReachTheRootAndAThirdDoesNothing) {
    PutPng(Sdcard() + "/DCIM/Brackwen/mine.png", 4, 4);
    app.Tap("open.files");
    EXPECT_EQ(menu().filePath, "/storage/emulated/0/DCIM/Brackwen");
    EXPECT_EQ(menu().pathText->text, ".../ DCIM/ Brackwen");
    // Two folders, DCIM and the app's own, lie between the shared storage root and the starting
    // folder.
    EXPECT_EQ(menu().currentDepth(), 2);
    Finish();
    EXPECT_EQ(RowNames(), std::vector<std::string>{"mine.png"});
    app.Tap("files.up");
    EXPECT_EQ(menu().filePath, "/storage/emulated/0/DCIM");
    EXPECT_EQ(menu().currentDepth(), 1);
    Finish();
    EXPECT_EQ(RowNames(), std::vector<std::string>{"Brackwen"});
    app.Tap("files.up");
    EXPECT_EQ(menu().filePath, "/storage/emulated/0");
    EXPECT_EQ(menu().pathText->text, ".../ emulated/ 0");
    EXPECT_EQ(menu().currentDepth(), 0);
    Finish();
    EXPECT_EQ(RowNames(), std::vector<std::string>{"DCIM"});
    // Goes no higher than the shared storage root, although its path has parents.
    app.Tap("files.up");
    EXPECT_EQ(menu().filePath, "/storage/emulated/0");
    EXPECT_EQ(menu().currentDepth(), 0);
    app.Tap("files.home");
    EXPECT_EQ(menu().filePath, "/storage/emulated/0/DCIM/Brackwen");
    EXPECT_EQ(menu().currentDepth(), 2);
}

TEST_F(FileMenuAndroidTest, ExportedPicturesComeBackThroughTheBrowser) {
    PixelEditor& e = app.editor();
    app.Stroke({{1, 1}, {4, 1}});
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    e.AddImage(second);
    // Makes the second frame current, so that the next stroke lands on it and not on the first.
    e.SetImage(1);
    app.Stroke({{2, 5}, {2, 9}});
    std::vector<uint8_t> first = app.Layer(0).bytes(), secondPixels = app.Layer(1).bytes();
    // Guards the comparisons at the end: equal or empty frames would match whatever order they
    // came back in.
    ASSERT_NE(first, secondPixels) << "the two strokes drew different frames";
    ASSERT_NE(first, std::vector<uint8_t>(first.size(), 0));

    app.Tap("open.save");
    app.Tap("save.name");
    app.backend().Type("walk");
    app.Frames(1);
    app.Tap("save.export");
    app.Frames(2);  // a picture a frame
    ASSERT_FALSE(app.scene().saveMenu->isOpen());
    // Exported frames are numbered from 000 after the typed name, in frame order.
    EXPECT_TRUE(fs::exists(Sdcard() + "/DCIM/Brackwen/walk_000.png"));
    EXPECT_TRUE(fs::exists(Sdcard() + "/DCIM/Brackwen/walk_001.png"));

    app.Frames(12);
    app.Tap("open.files");
    Finish();
    // Ticked in reverse, so the second frame must come back before the first.
    TapRow("walk_001.png");
    TapRow("walk_000.png");
    app.Tap("files.import");
    // Both existing frames were drawn on, so nothing is replaced and the two pictures follow them
    // as frames 2 and 3.
    ASSERT_EQ(e.images().size(), 4u);
    EXPECT_EQ(app.Layer(2).bytes(), secondPixels);
    EXPECT_EQ(app.Layer(3).bytes(), first);
    EXPECT_EQ(e.currentImage(), 3);
}

}  // namespace
}  // namespace bw

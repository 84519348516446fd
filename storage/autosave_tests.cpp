// The work kept in the data folder: what is written when, what comes back at the next start,
// and what happens with damaged files and failing writes. Each test runs the real scene, ends it
// and starts it again over the same folder.

#include "storage/autosave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"
#include "storage/storage_test_support.h"
#include "tools/pixel_tool.h"
#include "ui/animation_menu.h"
#include "ui/notice.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;
namespace fs = std::filesystem;

constexpr int kCopy = 9;

// A data folder that outlives the apps started over it.
class Folder {
public:
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "brackwen-keep-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string work() const { return path_ + "/work.bwk"; }
    std::string backup() const { return path_ + "/work.bwk.bak"; }

private:
    std::string path_;
};

struct LogLines {
    LogLines() {
        old = Log::SetSink([this](std::string_view l) {
            if (l.starts_with("Autosave")) lines.emplace_back(l);
        });
    }
    ~LogLines() { Log::SetSink(std::move(old)); }
    std::vector<std::string> lines;
    Log::Sink old;
};

// One run of the app over the folder.
struct AppRun {
    explicit AppRun(const Folder& folder, std::function<void(Services&)> services = nullptr) {
        AppOptions o;
        o.keepWork = true;
        o.dataDir = folder.path();
        o.services = std::move(services);
        app = std::make_unique<TestApp>(o);
    }
    TestApp& operator*() { return *app; }
    TestApp* operator->() { return &*app; }
    PixelEditor& e() { return app->editor(); }
    Autosave& keep() { return *app->scene().autosave; }
    Notice& notice() { return *app->scene().notice; }
    // Ends the run as the program does.
    void Quit() {
        app->engine().Quit();
        app.reset();
    }
    std::unique_ptr<TestApp> app;
};

Result<RestoredWork> ReadWork(const std::string& path) {
    if (!fs::exists(path)) return Error{"no file"};
    return DecodeWork(testing::GetBytes(path));
}

// ---- When the work is written ------------------------------------------------------------------

TEST(AutosaveTest, AChangeIsWrittenWithinASecondAndIdleFramesWriteNothing) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    run->Frames(120);
    run.keep().Wait();
    EXPECT_FALSE(fs::exists(folder.work())) << "nothing changed, nothing written";

    run->Stroke({{2, 3}});
    run->Frames(18);  // 0.3 s
    run.keep().Wait();
    EXPECT_FALSE(fs::exists(folder.work())) << "a burst of changes is gathered first";
    run->Frames(24);  // 0.7 s
    run.keep().Wait();
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work) << work.error().message;
    EXPECT_EQ(work->frames[0]->layers[0]->tex->GetPixel(2, 3), kWhite);
    const uint64_t writes = run.keep().writes();
    run->Frames(240);
    EXPECT_EQ(run.keep().writes(), writes) << "no write without a change";
}

// A long stroke waits for its release, but never more than a second after its first change.
TEST(AutosaveTest, ALongStrokeIsWrittenAfterASecondAtMost) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    Float2 at = run->PixelCenter({0, 0});
    run->backend().MouseMove(at);
    run->backend().MouseDown(at);
    run->Frames(4);
    for (int i = 1; i <= 12; ++i) {
        run->backend().MouseMove(run->PixelCenter({i, 0}));
        run->Frames(6);  // 0.1 s a pixel
    }
    run.keep().Wait();
    Result<RestoredWork> mid = ReadWork(folder.work());
    ASSERT_TRUE(mid) << "written during the stroke: " << mid.error().message;
    EXPECT_EQ(mid->frames[0]->layers[0]->tex->GetPixel(5, 0), kWhite);
    run->backend().MouseUp(run->PixelCenter({12, 0}));
    run->Frames(40);
    run.keep().Wait();
    Result<RestoredWork> after = ReadWork(folder.work());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->frames[0]->layers[0]->tex->GetPixel(12, 0), kWhite);
}

TEST(AutosaveTest, PlaybackAloneWritesNothingButAChangeDuringItIsWritten) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    PixelEditor& e = run.e();
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_shared<StoredImage>();
        f->InitializeBlank({16, 16});
        e.AddImage(f);
    }
    run->Frames(60);
    run.keep().Wait();
    const uint64_t before = run.keep().writes();
    ASSERT_GT(before, 0u);
    run->Tap("open.animation");
    run->Tap("anim.play");
    run->Frames(300);
    ASSERT_TRUE(e.animationMenu->animating);
    EXPECT_EQ(run.keep().writes(), before) << "five seconds of playback, nothing to write";
    e.AddColor({0.3f, 0.3f, 0.9f, 1});
    run->Frames(60);
    EXPECT_EQ(run.keep().writes(), before + 1);
    run.keep().Wait();
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work);
    EXPECT_EQ(work->settings.colors[0], Rgba(0.3f, 0.3f, 0.9f, 1));
}

TEST(AutosaveTest, PauseAndQuitWriteAtOnce) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    run->Stroke({{1, 1}});
    run->engine().SetPaused(true);
    ASSERT_TRUE(ReadWork(folder.work())) << "written before the pause returns";
    run->engine().SetPaused(false);
    run->Stroke({{4, 4}});
    run.Quit();
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work);
    EXPECT_EQ(work->frames[0]->layers[0]->tex->GetPixel(4, 4), kWhite);
}

TEST(AutosaveTest, ThePreviousGoodFileBecomesTheBackup) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    run->Stroke({{1, 1}});
    run->Frames(60);
    run.keep().Wait();
    const Bytes first = testing::GetBytes(folder.work());
    EXPECT_FALSE(fs::exists(folder.backup())) << "no backup before a second write";
    run->Stroke({{2, 2}});
    run->Frames(60);
    run.keep().Wait();
    EXPECT_EQ(testing::GetBytes(folder.backup()), first);
    Result<RestoredWork> now = ReadWork(folder.work());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->frames[0]->layers[0]->tex->GetPixel(2, 2), kWhite);
    // No temporary files are left beside them.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Brackwen", "work.bwk", "work.bwk.bak"}));
}

// ---- What comes back ---------------------------------------------------------------------------

TEST(AutosaveTest, EverythingOfTheWorkComesBack) {
    Folder folder;
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<Int2> sizes;
    std::array<Rgba, 20> colors{};
    std::vector<std::vector<float>> values;
    Bytes copied;
    {
        AppRun run(folder);
        run->Settle();
        PixelEditor& e = run.e();
        run->Stroke({{1, 1}, {5, 1}});
        e.SetTool(kCopy);
        run->Stroke({{0, 0}, {3, 2}});  // copies; the paste tool is chosen
        auto wide = std::make_shared<StoredImage>();
        wide->InitializeBlank({40, 7});
        wide->layers[0]->tex->SetPixel(39, 6, {0.2f, 0.4f, 0.6f, 0.8f});
        wide->layers[0]->tex->Apply();
        e.AddImage(wide);
        auto layered = std::make_shared<StoredImage>();
        layered->InitializeBlank({3, 3});
        layered->layers[4] = std::make_unique<ImageLayer>(Int2{3, 3});
        layered->layers[4]->tex->SetPixel(1, 1, kWhite);
        layered->layers[4]->tex->Apply();
        layered->layers[4]->visible = false;
        e.AddImage(layered);
        e.SetImage(1);
        e.AddColor({0.123f, 0.5f, 0.9f, 0.25f});
        e.SelectColor(4);
        e.tools[0]->currentValues[0] = 5;
        e.tools[3]->currentValues[0] = 2;
        e.ToggleGrid();
        e.OnionButton();
        e.animationMenu->timing = 250;
        run->Frames(60);
        for (const ImagePtr& f : e.images) {
            pixels.push_back(f->layers[0]->tex->bytes());
            sizes.push_back(f->size);
        }
        colors = e.colors;
        for (PixelTool* t : e.tools)
            values.push_back(t->currentValues);
        copied = e.pasteTex->bytes();
        run.Quit();
    }
    AppRun again(folder);
    PixelEditor& e = again.e();
    EXPECT_EQ(again.keep().restored(), Autosave::Restored::kWork);
    EXPECT_FALSE(again.notice().shown()) << "a sound file needs no word";
    ASSERT_EQ(e.images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e.images[i]->size, sizes[i]) << i;
        EXPECT_EQ(e.images[i]->layers[0]->tex->bytes(), pixels[i]) << i;
        EXPECT_TRUE(e.images[i]->layers[0]->prevTex.empty()) << "history starts empty";
    }
    ASSERT_TRUE(e.images[2]->layers[4]);
    EXPECT_FALSE(e.images[2]->layers[4]->visible);
    EXPECT_EQ(e.images[2]->layers[4]->tex->GetPixel(1, 1), kWhite);
    EXPECT_FALSE(e.images[0]->blank);
    EXPECT_TRUE(e.images[2]->blank);
    EXPECT_EQ(e.currentImage, 1);
    EXPECT_EQ(e.currentSize, Int2(40, 7)) << "the canvas shows the current frame";
    EXPECT_TRUE(e.controls.leftArrow->interactable);
    EXPECT_TRUE(e.controls.rightArrow->interactable);
    EXPECT_EQ(e.colors, colors);
    EXPECT_EQ(e.currentCol, 4);
    EXPECT_EQ(e.colorMarker->anchoredPosition, e.colorButtons[4]->anchoredPosition + Float2(0, 56));
    EXPECT_EQ(e.colorButtons[0]->color, colors[0]) << "the swatches show the palette";
    EXPECT_EQ(e.currentToolIndex, 10);
    EXPECT_EQ(e.prevTool, kCopy);
    EXPECT_EQ(e.controls.toolMarker->anchoredPosition,
              e.controls.toolButtons[10]->anchoredPosition);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(e.tools[i]->currentValues, values[i]) << "tool " << i;
    EXPECT_FALSE(e.canvasGrid->active());
    EXPECT_TRUE(e.onionSkin);
    EXPECT_TRUE(e.onionLayer->active());
    EXPECT_EQ(e.animationMenu->timing, 250);
    EXPECT_EQ(e.animationMenu->timingInput->text(), "250");
    ASSERT_TRUE(e.pasteTex);
    EXPECT_EQ(e.pasteTex->bytes(), copied);
    EXPECT_TRUE(e.controls.toolButtons[10]->interactable) << "paste is ready";

    // The restored work is the work: drawing on it is kept again.
    again->Settle();
    e.SetImage(0);
    e.SetTool(0);
    again->Stroke({{9, 9}});
    const Rgba drawn = again->Layer(0).GetPixel(9, 9);
    ASSERT_NE(drawn, kTransparent);
    again.Quit();
    Result<RestoredWork> last = ReadWork(folder.work());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->frames[0]->layers[0]->tex->GetPixel(9, 9), drawn);
}

// Pictures that do not change after a restore are written again as they were read: packed
// the file's own way, here four equal pixels as a literal stretch rather than a run.
TEST(AutosaveTest, UnchangedPicturesAreWrittenAsTheyWereRead) {
    Folder folder;
    WorkSettings s;
    s.currentCol = 17;
    s.colors[17] = kWhite;
    s.toolValues.assign(11, {});
    PackedWork w;
    w.settings = s;
    const Bytes blank16 = *PackPixels(std::vector<uint8_t>(16 * 16 * 4, 0).data(), 256);
    const Bytes literal = {6, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255};
    PackedFrame canvas;
    canvas.size = {16, 16};
    canvas.layers[0] = PackedLayer{true, std::make_shared<const Bytes>(blank16)};
    PackedFrame small;
    small.size = {2, 2};
    small.layers[0] = PackedLayer{true, std::make_shared<const Bytes>(literal)};
    w.frames = {canvas, small};
    Result<Bytes> file = EncodeWork(w);
    ASSERT_TRUE(file);
    testing::PutBytes(folder.work(), *file);

    AppRun run(folder);
    ASSERT_EQ(run.keep().restored(), Autosave::Restored::kWork);
    EXPECT_EQ(run->Layer(1).GetPixel(1, 1), Rgba(9 / 255.0f, 9 / 255.0f, 9 / 255.0f, 1));
    run->Settle();
    run->Stroke({{5, 5}});
    run.Quit();
    const Bytes now = testing::GetBytes(folder.work());
    Bytes block = {static_cast<uint8_t>(literal.size()), 0, 0, 0};
    block.insert(block.end(), literal.begin(), literal.end());
    EXPECT_NE(std::search(now.begin(), now.end(), block.begin(), block.end()), now.end());
    Result<RestoredWork> back = DecodeWork(now);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames[0]->layers[0]->tex->GetPixel(5, 5), kWhite) << "the change is in";
}

// A value a hair out of range must not stop the work from being kept.
TEST(AutosaveTest, ValuesOutOfRangeAreWrittenAsTheNearestOneAReaderTakes) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    run.e().colors[2] = {1.0000001f, -0.0001f, std::nanf(""), 0.5f};
    run.e().tools[0]->currentValues[0] = std::numeric_limits<float>::infinity();
    run->Stroke({{1, 1}});
    run.Quit();
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work) << work.error().message;
    EXPECT_EQ(work->settings.colors[2], Rgba(1, 0, 0, 0.5f));
    EXPECT_EQ(work->settings.toolValues[0], std::vector<float>{0});
    EXPECT_EQ(work->frames[0]->layers[0]->tex->GetPixel(1, 1), kWhite);
}

TEST(AutosaveTest, AFreshFolderStartsAsAlwaysAndWritesNothingUntilAChange) {
    Folder folder;
    LogLines log;
    std::vector<uint8_t> blank;
    {
        AppRun run(folder);
        EXPECT_EQ(run.keep().restored(), Autosave::Restored::kNothing);
        ASSERT_EQ(run.e().images.size(), 1u);
        EXPECT_EQ(run.e().images[0]->size, Int2(16, 16));
        EXPECT_TRUE(run.e().images[0]->blank);
        EXPECT_EQ(run.e().currentCol, 17);
        EXPECT_EQ(run.e().colors[0], Rgba(1, 0.82f, 0.6f, 1));
        EXPECT_FALSE(run.notice().shown());
        run->Frames(200);
        run.Quit();
    }
    EXPECT_FALSE(fs::exists(folder.work()));
    EXPECT_TRUE(log.lines.empty());
}

// ---- Damaged files -----------------------------------------------------------------------------

// A good work file of one frame with a stroke at (3, 3), made by a run of the app.
Bytes GoodFile(const Folder& folder) {
    AppRun run(folder);
    run->Settle();
    run->Stroke({{3, 3}});
    run.Quit();
    Bytes good = testing::GetBytes(folder.work());
    fs::remove(folder.work());
    return good;
}

struct DamageCase {
    const char* name;
    std::function<Bytes(const Bytes& good)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedWorkTest : public ::testing::TestWithParam<std::tuple<DamageCase, bool>> {};

// The app starts, from the backup where there is one, says so once, and leaves the damaged file
// as it found it until a good file replaces it.
TEST_P(DamagedWorkTest, StartsSaysSoOnceAndKeepsTheDamagedFile) {
    const auto& [damage, withBackup] = GetParam();
    Folder folder;
    const Bytes good = GoodFile(folder);
    const Bytes bad = damage.damage(good);
    testing::PutBytes(folder.work(), bad);
    if (withBackup) testing::PutBytes(folder.backup(), good);

    LogLines log;
    {
        AppRun run(folder);
        ASSERT_EQ(run.keep().restored(),
                  withBackup ? Autosave::Restored::kBackup : Autosave::Restored::kNeither);
        const Rgba at = run.e().images[0]->layers[0]->tex->GetPixel(3, 3);
        EXPECT_EQ(at, withBackup ? kWhite : kTransparent);
        EXPECT_EQ(run.e().images.size(), 1u);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("work.bwk"), std::string::npos) << log.lines[0];
        EXPECT_TRUE(run.notice().shown());
        run->Frames(400);  // nothing changes
        EXPECT_FALSE(run.notice().shown()) << "the notice goes by itself";
        EXPECT_EQ(log.lines.size(), 1u) << "said once";
        run.Quit();
    }
    EXPECT_EQ(testing::GetBytes(folder.work()), bad) << "untouched without a change";
    if (withBackup) {
        EXPECT_EQ(testing::GetBytes(folder.backup()), good);
    }

    // A second start finds the same, and a change then replaces the damaged file with a good
    // one; the good backup is not replaced by the damaged file.
    AppRun run(folder);
    run->Settle();
    run->Stroke({{7, 7}});
    run.Quit();
    Result<RestoredWork> now = ReadWork(folder.work());
    ASSERT_TRUE(now) << now.error().message;
    EXPECT_EQ(now->frames[0]->layers[0]->tex->GetPixel(7, 7), kWhite);
    if (withBackup) {
        EXPECT_EQ(testing::GetBytes(folder.backup()), good);
    } else {
        EXPECT_FALSE(fs::exists(folder.backup()));
    }
}

const DamageCase kDamage[] = {
    {"ZeroLength", [](const Bytes&) { return Bytes{}; }},
    {"Truncated", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + g.size() / 2); }},
    {"RandomBytes",
     [](const Bytes& g) {
         std::mt19937 rng(9);
         Bytes b(g.size());
         for (uint8_t& x : b)
             x = static_cast<uint8_t>(rng());
         return b;
     }},
    {"OneBitFlipped",
     [](const Bytes& g) {
         Bytes b = g;
         b[b.size() - 3] ^= 0x10;
         return b;
     }},
    {"NewerVersion",
     [](const Bytes& g) {
         Bytes b = g;
         b[8] = 9;
         return b;
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedWorkTest,
                         ::testing::Combine(::testing::ValuesIn(kDamage), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WithBackup" : "Alone");
                         });

TEST(AutosaveTest, AMissingFileWithABackupComesBackFromTheBackup) {
    Folder folder;
    const Bytes good = GoodFile(folder);
    testing::PutBytes(folder.backup(), good);
    LogLines log;
    AppRun run(folder);
    EXPECT_EQ(run.keep().restored(), Autosave::Restored::kBackup);
    EXPECT_EQ(run.e().images[0]->layers[0]->tex->GetPixel(3, 3), kWhite);
    EXPECT_EQ(log.lines.size(), 1u);
}

// ---- Failing writes ----------------------------------------------------------------------------

TEST(AutosaveTest, FailingWritesAreSaidOnceKeepTheOldFileAndAreTriedAgain) {
    Folder folder;
    const Bytes good = GoodFile(folder);
    testing::PutBytes(folder.work(), good);
    std::shared_ptr<testing::FaultyFileSystem> faulty;
    LogLines log;
    AppRun run(folder, [&](Services& s) {
        faulty = std::make_shared<testing::FaultyFileSystem>(s.files);
        faulty->failWrite = 1;
        s.files = faulty;
    });
    run->Settle();
    for (int i = 0; i < 4; ++i) {
        run->Stroke({{i, 10}});
        run->Frames(400);  // past the retry wait
        run.keep().Wait();
    }
    EXPECT_GE(faulty->writes, 3) << "tried again";
    ASSERT_EQ(log.lines.size(), 1u) << "said once";
    EXPECT_NE(log.lines[0].find("No space left"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(fs::exists(folder.backup()) || fs::exists(folder.work()));
    // The file that was there is still a good work file, under one name or the other.
    EXPECT_TRUE(ReadWork(fs::exists(folder.work()) ? folder.work() : folder.backup()));

    faulty->failWrite = 0;
    run->Frames(400);
    run.keep().Wait();
    Result<RestoredWork> now = ReadWork(folder.work());
    ASSERT_TRUE(now) << "written once the disk has room";
    EXPECT_EQ(now->frames[0]->layers[0]->tex->GetPixel(3, 10), kWhite);
}

// ---- What the platform's storage says, and where one save begins and ends ---------------------

TEST(AutosaveTest, EachWriteIsOneSaveOfTheBackupAndTheNewFileTogether) {
    Folder folder;
    std::shared_ptr<testing::FaultyFileSystem> files;
    AppRun run(folder, [&](Services& s) {
        files = std::make_shared<testing::FaultyFileSystem>(s.files);
        s.files = files;
    });
    run->Settle();
    for (int i = 0; i < 3; ++i) {
        run->Stroke({{i, 5}});
        run->Frames(60);
        run.keep().Wait();
    }
    EXPECT_EQ(files->saves, 3);
    EXPECT_EQ(files->saveDepth, 0) << "every save ended";
    // The first write has no good file to keep; each later one renames it to the backup (the
    // test double copies, with a write) and then writes the new file, all inside its save.
    ASSERT_EQ(files->written,
              (std::vector<std::string>{folder.work(), folder.backup(), folder.work(),
                                        folder.backup(), folder.work()}));
    EXPECT_EQ(files->writeDepths, (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST(AutosaveTest, WhatTheStorageSaysIsOnTheNoticeLineOnce) {
    Folder folder;
    std::shared_ptr<testing::FaultyFileSystem> files;
    LogLines log;
    AppRun run(folder, [&](Services& s) {
        files = std::make_shared<testing::FaultyFileSystem>(s.files);
        s.files = files;
    });
    run->Settle();
    EXPECT_FALSE(run.notice().shown());
    const std::string full = "Storage is full: the work is kept only until this page closes";
    files->trouble = full;
    run->Frames(1);
    ASSERT_TRUE(run.notice().shown());
    const Label& line = *run.notice().label;
    EXPECT_EQ(line.text, full);
    EXPECT_LE(Services::Get().text->LineWidth(line.text, LabelPixelSize(line), line.bold),
              LabelPixelWidth(line))
        << "the whole line fits its panel";
    EXPECT_EQ(log.lines, std::vector<std::string>{"Autosave: " + full});
    // The line needs a frame when its time is over, also with nothing else to do.
    Engine& engine = run->engine();
    EXPECT_LE(engine.NextFrameDue(), engine.time() + run.notice().seconds);
    run->Frames(60 * 7);
    EXPECT_FALSE(run.notice().shown());
    EXPECT_EQ(log.lines.size(), 1u) << "said once";
}

// A frame loop that sleeps while nothing is due (the browser's, the desktop window's) must still
// wake for the write a change waits for.
TEST(AutosaveTest, AWaitingWriteIsAFrameDueWhenNothingElseIs) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    run->Frames(10);
    Engine& engine = run->engine();
    ASSERT_EQ(engine.NextFrameDue(), Engine::kNever) << "at rest";
    run->Stroke({{2, 3}});
    // As such a loop runs: frames only up to each time the scene says it needs one.
    int frames = 0;
    for (double due = engine.NextFrameDue(); due != Engine::kNever && frames < 200;
         due = engine.NextFrameDue()) {
        EXPECT_LE(due, engine.time() + Autosave::kLongestDelay);
        do {
            run->Frames(1);
            ++frames;
        } while (engine.time() < due);
    }
    EXPECT_LE(frames, 60) << "written within a second";
    run.keep().Wait();
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work) << "written when it said it was due";
    EXPECT_EQ(work->frames[0]->layers[0]->tex->GetPixel(2, 3), kWhite);
    EXPECT_EQ(engine.NextFrameDue(), Engine::kNever) << "at rest once written";
}

}  // namespace
}  // namespace bw

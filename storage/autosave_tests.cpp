// The work kept in the data folder: what is written when, what comes back at the next start,
// and what happens with damaged files and failing writes. Each test runs the real scene, ends it
// and starts it again over the same folder.

#include "storage/autosave.h"

#include <gtest/gtest.h>

#include <functional>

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
#include "storage/work_journal.h"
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
    std::string journal() const { return path_ + "/work.bwk.journal"; }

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

// The work as the files hold it: the work file with the journal after it.
Result<RestoredWork> ReadWork(const std::string& path) {
    if (!fs::exists(path)) return Error{"no file"};
    const std::string journal = path + ".journal";
    return DecodeWork(testing::GetBytes(path),
                      fs::exists(journal) ? testing::GetBytes(journal) : Bytes{}, nullptr);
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
    ASSERT_TRUE(run->scene().animationMenu->animating);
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

// A change after the first write goes into the journal beside the work file, as a record of
// what changed; when the journal has grown past its file, a new whole file takes its place and
// the previous good file becomes the backup.
TEST(AutosaveTest, ChangesGoIntoTheJournalAndThePreviousFileBecomesTheBackup) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    run->Stroke({{1, 1}});
    run->Frames(60);
    run.keep().Wait();
    const Bytes first = testing::GetBytes(folder.work());
    EXPECT_EQ(run.keep().wholeWrites(), 1u);
    EXPECT_FALSE(fs::exists(folder.backup())) << "no backup before a second whole file";
    EXPECT_FALSE(fs::exists(folder.journal()));

    run->Stroke({{2, 2}});
    run->Frames(60);
    run.keep().Wait();
    EXPECT_EQ(testing::GetBytes(folder.work()), first) << "the work file is not written again";
    ASSERT_TRUE(fs::exists(folder.journal()));
    EXPECT_LT(fs::file_size(folder.journal()), 3000u) << "a record of one small change";
    Result<RestoredWork> now = ReadWork(folder.work());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->frames[0]->layers[0]->tex->GetPixel(2, 2), kWhite);

    // Strokes until the journal is folded into a new file.
    for (int i = 0; i < 200 && run.keep().wholeWrites() == 1; ++i) {
        run->Stroke({{i % 16, (i / 16) % 16}, {(i + 5) % 16, (i / 3) % 16}});
        run->Frames(45);
        run.keep().Wait();
    }
    ASSERT_EQ(run.keep().wholeWrites(), 2u);
    EXPECT_EQ(testing::GetBytes(folder.backup()), first);
    EXPECT_FALSE(fs::exists(folder.journal())) << "the journal went with the file it followed";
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
    std::vector<Rgba> colors;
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
        e.SetToolValue(0, 0, 5);
        e.SetToolValue(3, 0, 2);
        e.ToggleGrid();
        e.OnionButton();
        e.document().SetTiming(250);
        e.document().SetDuration(*e.images()[1], 340);
        e.document().SetDuration(*e.images()[2], 9999);
        e.document().SetTags({{"walk \u00c5", 0, 1, FrameTag::Direction::PingPong},
                              {"", 2, 2, FrameTag::Direction::Reverse}});
        e.session().SetCurrentTag(1);
        e.document().SetName("cat");
        run->Frames(60);
        for (const ImagePtr& f : e.images()) {
            pixels.push_back(f->layers[0]->tex->bytes());
            sizes.push_back(f->size);
        }
        colors = e.colors();
        for (PixelTool* t : e.tools)
            values.push_back(t->currentValues);
        copied = e.pasteTex()->bytes();
        run.Quit();
    }
    AppRun again(folder);
    PixelEditor& e = again.e();
    EXPECT_EQ(again.keep().restored(), Autosave::Restored::kWork);
    EXPECT_FALSE(again.notice().shown()) << "a sound file needs no word";
    ASSERT_EQ(e.images().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e.images()[i]->size, sizes[i]) << i;
        EXPECT_EQ(e.images()[i]->layers[0]->tex->bytes(), pixels[i]) << i;
    }
    EXPECT_EQ(e.history().undoCount(), 0u) << "history starts empty";
    ASSERT_TRUE(e.images()[2]->layers[4]);
    EXPECT_FALSE(e.images()[2]->layers[4]->visible);
    EXPECT_EQ(e.images()[2]->layers[4]->tex->GetPixel(1, 1), kWhite);
    EXPECT_FALSE(e.images()[0]->blank);
    EXPECT_TRUE(e.images()[2]->blank);
    EXPECT_EQ(e.currentImage(), 1);
    EXPECT_EQ(e.currentSize, Int2(40, 7)) << "the canvas shows the current frame";
    EXPECT_TRUE(e.controls.leftArrow->interactable);
    EXPECT_TRUE(e.controls.rightArrow->interactable);
    EXPECT_EQ(e.colors(), colors);
    EXPECT_EQ(e.currentCol(), 4);
    EXPECT_EQ(e.colorMarker->anchoredPosition, e.colorButtons[4]->anchoredPosition + Float2(0, 56));
    EXPECT_EQ(e.colorButtons[0]->color, colors[0]) << "the swatches show the palette";
    EXPECT_EQ(e.currentToolIndex(), 10);
    EXPECT_EQ(e.prevTool(), kCopy);
    EXPECT_EQ(e.controls.toolMarker->anchoredPosition,
              e.controls.toolButtons[10]->anchoredPosition);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(e.tools[i]->currentValues, values[i]) << "tool " << i;
    EXPECT_FALSE(e.canvasGrid->active());
    EXPECT_TRUE(e.onionSkin());
    EXPECT_TRUE(e.onionLayer->active());
    EXPECT_EQ(e.document().timing(), 250);
    EXPECT_EQ(e.document().DurationAt(0), 100) << "made before the time for new frames changed";
    EXPECT_EQ(e.document().DurationAt(1), 340);
    EXPECT_EQ(e.document().DurationAt(2), 9999);
    EXPECT_EQ(again->scene().animationMenu->timingInput->text(), "340")
        << "the field shows the current frame's time";
    EXPECT_EQ(e.document().tags(),
              (std::vector<FrameTag>{{"walk \u00c5", 0, 1, FrameTag::Direction::PingPong},
                                     {"", 2, 2, FrameTag::Direction::Reverse}}));
    EXPECT_EQ(e.session().currentTag(), 1);
    EXPECT_EQ(e.document().name(), "cat");
    ASSERT_TRUE(e.pasteTex());
    EXPECT_EQ(e.pasteTex()->bytes(), copied);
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

// Pictures that do not change after a restore are not written again: the first write after it
// is a record that names them (here a 2 x 2 picture packed as a literal stretch, which a new
// packing would write as a run).
TEST(AutosaveTest, UnchangedPicturesAreNotWrittenAgainAfterARestore) {
    Folder folder;
    WorkSettings s;
    s.currentCol = 17;
    s.colors[17] = kWhite;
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
    run->Frames(60);
    run.keep().Wait();
    EXPECT_EQ(run.keep().wholeWrites(), 0u);
    run.Quit();
    EXPECT_EQ(testing::GetBytes(folder.work()), *file) << "the work file is as it was";
    const Bytes journal = testing::GetBytes(folder.journal());
    const Bytes run9 = {9, 9, 9, 255};
    EXPECT_EQ(std::search(journal.begin(), journal.end(), run9.begin(), run9.end()), journal.end())
        << "the small picture is named, not written";
    Result<RestoredWork> back = ReadWork(folder.work());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames[0]->layers[0]->tex->GetPixel(5, 5), kWhite) << "the change is in";
    EXPECT_EQ(back->frames[1]->layers[0]->tex->GetPixel(1, 1),
              Rgba(9 / 255.0f, 9 / 255.0f, 9 / 255.0f, 1));
}

// A value a hair out of range must not stop the work from being kept.
TEST(AutosaveTest, ValuesOutOfRangeAreWrittenAsTheNearestOneAReaderTakes) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    std::vector<Rgba> palette = run.e().colors();
    palette[2] = {1.0000001f, -0.0001f, std::nanf(""), 0.5f};
    run.e().document().SetPalette(palette);
    run.e().SetToolValue(0, 0, std::numeric_limits<float>::infinity());
    run->Stroke({{1, 1}});
    run.Quit();
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work) << work.error().message;
    EXPECT_EQ(work->settings.colors[2], Rgba(1, 0, 0, 0.5f));
    auto pencil = std::find_if(work->settings.tools.begin(), work->settings.tools.end(),
                               [](const ToolValues& t) { return t.id == "pencil"; });
    ASSERT_NE(pencil, work->settings.tools.end());
    // The size, then the pencil's four aids, all off.
    EXPECT_EQ(pencil->values, (std::vector<float>{0, 0, 0, 0, 0}));
    EXPECT_EQ(work->frames[0]->layers[0]->tex->GetPixel(1, 1), kWhite);
}

// The drawing aids are settings of their tools, kept by the tools' ids; the mirror axes are
// what is being edited now, and a new run starts without them.
TEST(AutosaveTest, TheToolsAidsComeBackAndTheMirrorAxesDoNot) {
    Folder folder;
    std::vector<std::vector<float>> values;
    {
        AppRun run(folder);
        run->Settle();
        PixelEditor& e = run.e();
        // Every aid of every tool on its last choice.
        for (size_t t = 0; t < e.tools.size(); ++t)
            for (size_t i = 0; i < e.tools[t]->settings.size(); ++i)
                if (e.tools[t]->settings[i].type == SettingType::Choices)
                    e.SetToolValue(static_cast<int>(t), i, e.tools[t]->settings[i].max);
        e.CycleSymmetry();
        run->Frames(60);
        for (PixelTool* t : e.tools)
            values.push_back(t->currentValues);
        run.Quit();
    }
    AppRun again(folder);
    PixelEditor& e = again.e();
    ASSERT_EQ(again.keep().restored(), Autosave::Restored::kWork);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(e.tools[i]->currentValues, values[i]) << e.tools[i]->toolId;
    EXPECT_EQ(e.tools[0]->currentValues, (std::vector<float>{0, 1, 3, 1, 1}));
    EXPECT_EQ(e.session().symmetry().mode, Session::Symmetry::Mode::Off);
}

TEST(AutosaveTest, AFreshFolderStartsAsAlwaysAndWritesNothingUntilAChange) {
    Folder folder;
    LogLines log;
    std::vector<uint8_t> blank;
    {
        AppRun run(folder);
        EXPECT_EQ(run.keep().restored(), Autosave::Restored::kNothing);
        ASSERT_EQ(run.e().images().size(), 1u);
        EXPECT_EQ(run.e().images()[0]->size, Int2(16, 16));
        EXPECT_TRUE(run.e().images()[0]->blank);
        EXPECT_EQ(run.e().currentCol(), 17);
        EXPECT_EQ(run.e().colors()[0], Rgba(1, 0.82f, 0.6f, 1));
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
        const Rgba at = run.e().images()[0]->layers[0]->tex->GetPixel(3, 3);
        EXPECT_EQ(at, withBackup ? kWhite : kTransparent);
        EXPECT_EQ(run.e().images().size(), 1u);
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
    // one; the damaged file is kept aside, never written over, and the good backup is not
    // replaced by it.
    {
        AppRun run(folder);
        run->Settle();
        run->Stroke({{7, 7}});
        run.Quit();
    }
    Result<RestoredWork> now = ReadWork(folder.work());
    ASSERT_TRUE(now) << now.error().message;
    EXPECT_EQ(now->frames[0]->layers[0]->tex->GetPixel(7, 7), kWhite);
    EXPECT_EQ(testing::GetBytes(folder.path() + "/work.bwk.damaged"), bad) << "kept aside";
    if (withBackup) {
        EXPECT_EQ(testing::GetBytes(folder.backup()), good);
    } else {
        EXPECT_FALSE(fs::exists(folder.backup()));
    }
    // Damaged again later: the first one kept aside stays, the second goes beside it.
    testing::PutBytes(folder.work(), bad);
    {
        AppRun run(folder);
        run->Settle();
        run->Stroke({{8, 8}});
        run.Quit();
    }
    EXPECT_EQ(testing::GetBytes(folder.path() + "/work.bwk.damaged"), bad);
    EXPECT_EQ(testing::GetBytes(folder.path() + "/work.bwk.damaged-2"), bad);
    ASSERT_TRUE(ReadWork(folder.work()));
}

// A kill may fall between any two frames, and within an append to the journal: every such moment
// leaves a whole work. A session on 64 frames, a dot drawn on each in turn; after every frame the
// files are taken as a kill would leave them, the journal also cut at every few bytes of its last
// record, and each must read back as the first strokes, all of them and no later one.
TEST(AutosaveTest, AKillAtAnyMomentLeavesAWholeWork) {
    Folder folder;
    AppOptions o;
    o.keepWork = true;
    o.dataDir = folder.path();
    o.writeInBackground = false;
    TestApp app(o);
    app.Settle();
    PixelEditor& e = app.editor();
    {
        PixelEditor::Action add(e);
        for (int i = 1; i < 64; ++i) {
            auto f = std::make_shared<StoredImage>();
            f->InitializeBlank({16, 16});
            e.AddImage(f);
        }
    }
    app.Frames(60);
    ASSERT_EQ(ReadWork(folder.work())->frames.size(), 64u);
    auto strokesIn = [](const RestoredWork& w) {
        std::vector<bool> done;
        for (int k = 0; k < 64; ++k)
            done.push_back(
                w.frames[static_cast<size_t>(k)]->layers[0]->tex->GetPixel(k % 16, k / 16).a == 1);
        return done;
    };
    auto whole = [&](const Bytes& file, const Bytes& journal, int drawn) {
        Result<RestoredWork> w = DecodeWork(file, journal, nullptr);
        ASSERT_TRUE(w) << w.error().message;
        ASSERT_EQ(w->frames.size(), 64u);
        const std::vector<bool> done = strokesIn(*w);
        const int count = static_cast<int>(std::count(done.begin(), done.end(), true));
        ASSERT_LE(count, drawn);
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(done[static_cast<size_t>(k)], k < count) << "stroke " << k << " of " << count;
    };
    size_t checks = 0;
    for (int k = 0; k < 64; ++k) {
        e.SetImage(k);
        app.Stroke({{k % 16, k / 16}});
        for (int f = 0; f < 20; ++f) {
            app.Frames(1);
            const Bytes file = testing::GetBytes(folder.work());
            const Bytes journal =
                fs::exists(folder.journal()) ? testing::GetBytes(folder.journal()) : Bytes{};
            whole(file, journal, k + 1);
            // Cut within what the last append added, as a kill during it would.
            for (size_t cut = journal.size(); cut > 0 && journal.size() - cut < 600; cut -= 37)
                whole(file,
                      Bytes(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(cut)),
                      k + 1);
            ++checks;
        }
    }
    EXPECT_EQ(checks, 64u * 20);
    // The journal took the strokes: the work file was written whole only when it outgrew it.
    EXPECT_LE(app.scene().autosave->wholeWrites(), 3u);
    EXPECT_GT(app.scene().autosave->writes(), 30u);
}

// What a write killed half-way leaves in the data folder goes at the next start; the work file
// and its backup stay.
TEST(AutosaveTest, LeftoverTemporariesInTheDataFolderGoAtStart) {
    Folder folder;
    {
        AppRun run(folder);
        run->Settle();
        run->Stroke({{2, 2}});
        run.Quit();
    }
    // The name a write of another process, now gone, gave its temporary.
    const std::string leftover = folder.path() + "/.work.bwk.999999999.3.tmp";
    testing::PutBytes(leftover, Bytes(100, 7));
    const std::string mine = folder.path() + "/notes.txt";
    testing::PutBytes(mine, Bytes(5, 1));
    AppRun run(folder);
    EXPECT_EQ(run.keep().restored(), Autosave::Restored::kWork);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(mine)) << "only what a write left";
    EXPECT_TRUE(fs::exists(folder.work()));
}

// A change is written when it is due whatever input comes: the autosave asks the loop for the
// frame it writes in, so a window that sleeps between events still keeps the stroke.
TEST(AutosaveTest, AChangeAsksForTheFrameThatWritesIt) {
    Folder folder;
    AppRun run(folder);
    run->Settle();
    EXPECT_EQ(run.keep().NextFrameDue(), Engine::kNever) << "nothing to write";
    run->Stroke({{4, 4}});
    const double due = run.keep().NextFrameDue();
    EXPECT_GT(due, run->engine().time());
    EXPECT_LE(due, run->engine().time() + Autosave::kDelay);
    // Frames only when the loop would run them: when the earliest component asks.
    while (!fs::exists(folder.work())) {
        const double next = run->engine().NextFrameDue();
        ASSERT_LT(next, run->engine().time() + 2) << "the loop would sleep for good";
        run->Frames(1);
        run.keep().Wait();
    }
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work);
    EXPECT_EQ(work->frames[0]->layers[0]->tex->GetPixel(4, 4), kWhite);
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
    EXPECT_EQ(run.e().images()[0]->layers[0]->tex->GetPixel(3, 3), kWhite);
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
    // The first write is the whole file; the later ones are records of the journal (the test
    // double appends with a write), each inside its save.
    ASSERT_EQ(files->written,
              (std::vector<std::string>{folder.work(), folder.journal(), folder.journal()}));
    EXPECT_EQ(files->writeDepths, (std::vector<int>{1, 1, 1}));
    // A compaction replaces the file and keeps the old one as the backup, in one save too.
    for (int i = 0; i < 200 && run.keep().wholeWrites() == 1; ++i) {
        files->written.clear();
        files->writeDepths.clear();
        run->Stroke({{i % 16, (i / 16) % 16}, {(i + 5) % 16, (i / 3) % 16}});
        run->Frames(45);
        run.keep().Wait();
    }
    ASSERT_EQ(run.keep().wholeWrites(), 2u);
    ASSERT_EQ(files->written, (std::vector<std::string>{folder.backup(), folder.work()}));
    EXPECT_EQ(files->writeDepths, (std::vector<int>{1, 1}));
    EXPECT_EQ(files->saveDepth, 0);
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
    // As such a loop runs: frames only up to each time the scene says it needs one, until the
    // write has begun (the file is there once it is whole).
    auto runAsDue = [&](const std::function<bool()>& done) {
        int frames = 0;
        for (double due = engine.NextFrameDue(); due != Engine::kNever && !done() && frames < 200;
             due = engine.NextFrameDue()) {
            EXPECT_LE(due, engine.time() + Autosave::kLongestDelay);
            do {
                run->Frames(1);
                ++frames;
            } while (engine.time() < due);
        }
        return frames;
    };
    const uint64_t before = run.keep().writes();
    EXPECT_LE(runAsDue([&] { return run.keep().writes() > before; }), 60)
        << "written within a second";
    run.keep().Wait();
    Result<RestoredWork> work = ReadWork(folder.work());
    ASSERT_TRUE(work) << "written when it said it was due";
    EXPECT_EQ(work->frames[0]->layers[0]->tex->GetPixel(2, 3), kWhite);
    // The outcome is looked at in a frame of its own; then nothing more is due.
    EXPECT_LE(runAsDue([] { return false; }), 10);
    EXPECT_EQ(engine.NextFrameDue(), Engine::kNever) << "at rest once written";
}

}  // namespace
}  // namespace bw

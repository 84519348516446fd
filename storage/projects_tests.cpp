// Several works, each a project of its own in the data folder: made, opened, copied, renamed and
// deleted through the projects screen; each comes back whole after the app ends or is killed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "storage/autosave.h"
#include "storage/project_shelf.h"
#include "storage/projects_menu.h"
#include "storage/storage_test_support.h"
#include "storage/work_journal.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;
namespace fs = std::filesystem;

// A temporary data folder for one test, removed with all it holds at the end. The tests declare it
// before the app, so the app is destroyed first and the folder outlives it.
class Folder {
public:
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "brackwen-projects-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in tmpl itself, which is why it needs a
        // changeable string; when it fails the path stays empty.
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~Folder() {
        // With an error code remove_all reports a failure there instead of throwing, and an
        // exception leaving a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // Sorted because a directory is walked in no fixed order, and the tests compare the result
    // with a written list. Subfolders are left out.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_))
            if (e.is_regular_file()) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string path_;
};

// Starts an app that keeps its works in the folder. A second Start on the same folder acts as the
// next launch, which has just the files of the first to go by.
std::unique_ptr<TestApp> Start(const Folder& folder) {
    AppOptions o;
    o.keepWork = true;
    o.dataDir = folder.path();
    o.writeInBackground = false;
    auto app = std::make_unique<TestApp>(o);
    app->Settle();
    return app;
}

// Reads a pixel of the first frame's bottom layer from the disk, not from the running app. The
// journal is handed over with the work file, so a stroke that has reached the journal alone counts
// as kept.
Rgba FilePixel(const Folder& folder, const std::string& name, Int2 at) {
    const std::string path = folder.path() + "/" + name;
    Bytes journal = fs::exists(path + ".journal") ? testing::GetBytes(path + ".journal") : Bytes{};
    Result<RestoredWork> w = DecodeWork(testing::GetBytes(path), journal, nullptr);
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value. A work that
    // does not decode is reported here, and the default colour goes back to the caller.
    EXPECT_TRUE(w) << name << ": " << (w ? "" : w.error().message);
    return w ? w->frames[0]->layers[0]->tex->GetPixel(at.x, at.y) : Rgba{};
}

TEST(ProjectShelfTest, NamesItsFilesByNumberAndNothingElse) {
    struct Case {
        const char* name;
        int number;  // 0: not a project
    };
    // A project has exactly one name. "work-1.bwk" is refused because project 1 is "work.bwk", and
    // "work-02.bwk" because project 2 is "work-2.bwk"; 100000 is one past kMaxNumber. Backups and
    // journals are refused as well, or they would be listed as works.
    const Case cases[] = {
        {"work.bwk", 1},    {"work-2.bwk", 2},   {"work-99999.bwk", 99999},
        {"work-1.bwk", 0},  {"work-02.bwk", 0},  {"work-0.bwk", 0},
        {"work--2.bwk", 0}, {"work-x.bwk", 0},   {"work-100000.bwk", 0},
        {"WORK.bwk", 0},    {"work.bwk.bak", 0}, {"work-2.bwk.journal", 0},
        {"other.bwk", 0},   {"work-+2.bwk", 0},  {"work-2.bwk ", 0},
    };
    for (const Case& c : cases) {
        std::optional<int> n = ProjectShelf::NumberOf(c.name);
        EXPECT_EQ(n.value_or(0), c.number) << c.name;
        // The accepted names are also made back from their numbers, so the two functions must
        // agree in both directions.
        if (c.number) {
            EXPECT_EQ(ProjectShelf::FileName(c.number), c.name);
        }
    }
}

// Two works edited one after the other, the app killed (no last write at its end), started
// again: it opens the one open last, and the other is there too, both whole.
TEST(ProjectsTest, TwoWorksComeBackWholeAfterAKill) {
    Folder folder;
    {
        auto app = Start(folder);
        app->Stroke({{1, 1}});
        Autosave& keep = *app->scene().autosave;
        ASSERT_TRUE(keep.NewProject());
        EXPECT_EQ(keep.project(), 2);
        EXPECT_EQ(app->editor().images().size(), 1u);
        EXPECT_EQ(app->Layer().GetPixel(1, 1), kTransparent) << "a new work is blank";
        EXPECT_EQ(app->editor().history().undoCount(), 0u) << "and has no history";
        app->Stroke({{5, 6}});
        app->Frames(90);  // written, and then no quit: a kill
    }
    // The second's stroke went into the journal after its first (blank) file.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"current-project", "work-2.bwk",
                                                        "work-2.bwk.journal", "work.bwk"}));
    // The test calls neither Frames nor Wait between this stroke and NewProject, so the pixel
    // checks that the work being left reaches its file too.
    EXPECT_EQ(FilePixel(folder, "work.bwk", {1, 1}), kWhite);
    EXPECT_EQ(FilePixel(folder, "work-2.bwk", {5, 6}), kWhite);
    EXPECT_EQ(FilePixel(folder, "work-2.bwk", {1, 1}), kTransparent);

    auto app = Start(folder);
    Autosave& keep = *app->scene().autosave;
    EXPECT_EQ(keep.project(), 2) << "the one open last";
    EXPECT_EQ(app->Layer().GetPixel(5, 6), kWhite);
    ASSERT_TRUE(keep.OpenProject(1));
    EXPECT_EQ(app->Layer().GetPixel(1, 1), kWhite);
    EXPECT_EQ(app->Layer().GetPixel(5, 6), kTransparent);
    // Edits of the first go to its own file only.
    app->Stroke({{2, 2}});
    app->Frames(60);
    keep.Wait();
    EXPECT_EQ(FilePixel(folder, "work.bwk", {2, 2}), kWhite);
    EXPECT_EQ(FilePixel(folder, "work-2.bwk", {2, 2}), kTransparent);
    // This run ends with a proper quit, unlike the first, and with project 1 open.
    app->engine().Quit();
    app.reset();
    auto again = Start(folder);
    // Project 2 has the higher number, so opening 1 shows that the remembered project goes before
    // the newest.
    EXPECT_EQ(again->scene().autosave->project(), 1);
    EXPECT_EQ(again->Layer().GetPixel(2, 2), kWhite);
}

TEST(ProjectsTest, TheThumbnailShowsTheFirstFrameAsTheCanvasDoes) {
    Folder folder;
    auto app = Start(folder);
    app->Stroke({{1, 1}});
    app->editor().AddLayer();
    app->Stroke({{2, 2}});
    Autosave& keep = *app->scene().autosave;
    // A shelf of the test's own on the same folder, so the summary comes from what was written and
    // not from the app's open document.
    ProjectShelf shelf(Services::Get().files, folder.path());
    // Each layer's pixel shows while its layer does; a hidden one is left out.
    struct Case {
        const char* name;
        bool bottomVisible, topVisible;
        Rgba bottomPixel, topPixel;
    };
    // The stroke at (1, 1) was drawn before AddLayer and lies on layer 0; the one at (2, 2) lies
    // on layer 1. Hiding a layer must therefore clear its own pixel and leave the other white.
    const Case cases[] = {
        {"both shown", true, true, kWhite, kWhite},
        {"bottom hidden", false, true, kTransparent, kWhite},
        {"top hidden", true, false, kWhite, kTransparent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->editor().SetLayerVisible(0, c.bottomVisible);
        app->editor().SetLayerVisible(1, c.topVisible);
        // Read goes to the disk, so the change of visibility has to be written before the
        // thumbnail is asked for.
        app->Frames(60);
        keep.Wait();
        Result<ProjectShelf::Summary> s = shelf.Read(1);
        ASSERT_TRUE(s) << s.error().message;
        ASSERT_NE(s->thumbnail, nullptr);
        EXPECT_EQ(s->thumbnail->GetPixel(1, 1), c.bottomPixel);
        EXPECT_EQ(s->thumbnail->GetPixel(2, 2), c.topPixel);
    }
}

TEST(ProjectsTest, WhatFloatsStaysInItsOwnWorkAndTheNextHasNoSelection) {
    Folder folder;
    auto app = Start(folder);
    app->Stroke({{1, 1}});
    // Everything selected and moved a pixel right: it floats, column 0 is outside it.
    app->editor().SelectAll();
    app->editor().NudgeSelection({1, 0});
    ASSERT_TRUE(app->editor().SelectionFloats());
    Autosave& keep = *app->scene().autosave;
    // The new work is made while the pixels still float, so the switch itself has to settle them
    // in the work they came from.
    ASSERT_TRUE(keep.NewProject());
    EXPECT_FALSE(app->editor().SelectionFloats());
    EXPECT_EQ(app->editor().ActiveSelection(), nullptr);
    app->Stroke({{0, 5}});
    EXPECT_EQ(app->Layer().GetPixel(0, 5), kWhite) << "drawn where the old selection was not";
    EXPECT_EQ(app->Layer().GetPixel(2, 1), kTransparent) << "the other work's pixels stay there";
    app->Frames(60);
    keep.Wait();
    // The stroke at (1, 1) was nudged by {1, 0}, so the file must have it at (2, 1) and nothing
    // where it started.
    EXPECT_EQ(FilePixel(folder, "work.bwk", {2, 1}), kWhite) << "the move kept in its own work";
    EXPECT_EQ(FilePixel(folder, "work.bwk", {1, 1}), kTransparent);
    EXPECT_EQ(FilePixel(folder, "work-2.bwk", {2, 1}), kTransparent);

    // A copy made while pixels float has them where they show.
    app->editor().SelectAll();
    app->editor().NudgeSelection({1, 0});
    ASSERT_TRUE(app->editor().SelectionFloats());
    Result<int> copy = keep.DuplicateProject("copy");
    ASSERT_TRUE(copy) << copy.error().message;
    // The stroke at (0, 5) floats one pixel to the right, at (1, 5). The file is read with no
    // frames run and no Wait, so DuplicateProject must have written it by the time it returns.
    EXPECT_EQ(FilePixel(folder, ProjectShelf::FileName(*copy), {1, 5}), kWhite);
    EXPECT_EQ(FilePixel(folder, ProjectShelf::FileName(*copy), {0, 5}), kTransparent);
}

TEST(ProjectsTest, ADeletedWorkGoesWithItsBackupAndJournal) {
    Folder folder;
    auto app = Start(folder);
    Autosave& keep = *app->scene().autosave;
    app->Stroke({{1, 1}});
    app->Frames(60);
    ASSERT_TRUE(keep.NewProject());
    // Enough writes for a backup and a journal of the second work.
    for (int i = 0; i < 3; ++i) {
        app->Stroke({{i, 3}});
        app->Frames(60);
    }
    keep.Wait();
    ASSERT_TRUE(fs::exists(folder.path() + "/work-2.bwk"));
    // Either file will do: the test needs something beside the work file for the deletion to take
    // along, not a certain one of the two.
    ASSERT_TRUE(fs::exists(folder.path() + "/work-2.bwk.journal") ||
                fs::exists(folder.path() + "/work-2.bwk.bak"));
    // The content does not have to be a work, since the test checks just that the file goes.
    testing::PutBytes(folder.path() + "/work-2.bwk.damaged", Bytes{1, 2, 3});
    ASSERT_TRUE(keep.DeleteProject());
    EXPECT_EQ(keep.project(), 1) << "the other work opens";
    EXPECT_EQ(app->Layer().GetPixel(1, 1), kWhite);
    // Time for a late write: if the autosave still held something for project 2, its file would
    // come back and show in the list below.
    app->Frames(60);
    keep.Wait();
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"current-project", "work.bwk"}));

    // The last one deleted: a new blank work takes its place.
    ASSERT_TRUE(keep.DeleteProject());
    EXPECT_EQ(app->editor().images().size(), 1u);
    EXPECT_EQ(app->Layer().GetPixel(1, 1), kTransparent);
    std::vector<std::string> names = folder.Names();
    // Counts work files alone, since a name such as "work.bwk.bak" does not end in ".bwk". The
    // number of the new work is left open.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".bwk"); }),
              1);
}

// An app on its own folder, driven through the projects screen. The order of the members matters:
// app is started from folder, so folder must be made first, and it is destroyed last.
struct MenuFixture {
    Folder folder;
    std::unique_ptr<TestApp> app = Start(folder);
    ProjectsMenu& menu() { return *app->scene().projectsMenu; }
    void Open() {
        // As a finger opens it on the phone: from the sheet of the menus beyond the first.
        app->Tap("open.more");
        app->Tap("open.projects");
        ASSERT_TRUE(menu().isOpen());
        // Rows come one a frame, so the list is whole only when listing() turns false.
        while (menu().listing())
            app->Frames(1);
    }
    // The text of a label in row i, counted from 0 at the top: part 0 is the name, part 1 the
    // details. A part the row lacks gives an empty string.
    std::string Row(int i, int part) {
        std::vector<Label*> labels;
        app->Find("projects.open." + std::to_string(i))->ForEach([&](Widget& w) {
            if (auto* l = dynamic_cast<Label*>(&w)) labels.push_back(l);
        });
        return static_cast<size_t>(part) < labels.size() ? labels[static_cast<size_t>(part)]->text
                                                         : "";
    }
};

TEST(ProjectsMenuTest, ListsNewestFirstAndOpensNewCopiesRenamesAndDeletes) {
    MenuFixture f;
    f.app->Stroke({{0, 0}});
    auto wide = std::make_shared<StoredImage>();
    // A second frame of another shape: the details must still give the first frame's 16 x 16, with
    // 2 as the count.
    wide->InitializeBlank({32, 8});
    f.app->editor().AddImage(wide);
    f.Open();
    ASSERT_EQ(f.menu().listed(), std::vector<int>{1});
    EXPECT_EQ(f.Row(0, 0), "work");
    EXPECT_EQ(f.Row(0, 1), "16 \u00d7 16 \u00b7 2 frames \u00b7 open now");

    f.app->Tap("projects.new");
    EXPECT_FALSE(f.menu().isOpen()) << "the new work is open";
    f.app->Frames(12);
    f.Open();
    EXPECT_EQ(f.menu().listed(), (std::vector<int>{2, 1}));
    EXPECT_EQ(f.Row(0, 1), "16 \u00d7 16 \u00b7 1 frame \u00b7 open now");
    EXPECT_EQ(f.Row(1, 1), "16 \u00d7 16 \u00b7 2 frames") << "read from its file";

    // A name by the safe-name rule; one with nothing left is refused.
    f.menu().nameInput->SetText("!!!");
    f.app->Tap("projects.rename");
    EXPECT_EQ(f.menu().statusText->text, "The name needs a letter or a number");
    // The field had shown "work-2", but that comes from the file; the document's own name was
    // empty and the refusal leaves it so.
    EXPECT_EQ(f.app->editor().document().name(), "");
    f.menu().nameInput->SetText("my cat");
    f.app->Tap("projects.rename");
    EXPECT_EQ(f.app->editor().document().name(), "my_cat");
    while (f.menu().listing())
        f.app->Frames(1);
    EXPECT_EQ(f.Row(0, 0), "my_cat");

    f.app->Tap("projects.duplicate");
    while (f.menu().listing())
        f.app->Frames(1);
    // The copy takes number 3, one past the highest, and so stands above the open work it was made
    // from.
    EXPECT_EQ(f.menu().listed(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(f.Row(0, 0), "my_cat_copy");
    EXPECT_EQ(f.app->scene().autosave->project(), 2) << "the copy is listed, the work stays";

    // Opening the first by its row.
    f.app->Tap("projects.open.2");
    EXPECT_FALSE(f.menu().isOpen());
    EXPECT_EQ(f.app->scene().autosave->project(), 1);
    EXPECT_EQ(f.app->editor().images().size(), 2u);
    EXPECT_EQ(f.app->editor().images()[1]->size, Int2(32, 8));

    // Delete asks once; only the confirmation deletes.
    f.app->Frames(12);
    f.Open();
    f.app->Tap("projects.delete");
    EXPECT_TRUE(f.menu().confirmButton->active());
    f.app->Tap("projects.new");  // anything else takes the question back
    f.app->Frames(12);
    EXPECT_TRUE(fs::exists(f.folder.path() + "/work.bwk"));
    f.Open();
    // The tap on "new" made project 4 and opened it, so the deletion confirmed below is of 4 and
    // not of project 1, which the first question was about.
    EXPECT_EQ(f.menu().listed(), (std::vector<int>{4, 3, 2, 1}));
    f.app->Tap("projects.delete");
    f.app->Tap("projects.confirm");
    while (f.menu().listing())
        f.app->Frames(1);
    EXPECT_EQ(f.menu().listed(), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(fs::exists(f.folder.path() + "/work-4.bwk"));
    EXPECT_EQ(f.app->scene().autosave->project(), 3) << "the newest left opens";
}

}  // namespace
}  // namespace bw

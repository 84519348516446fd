// The save menu is built from the export table: a button and a note for each kind, in its order,
// and each button runs its own kind's job.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/export_table.h"
#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "storage/save_menu.h"

namespace bw {
namespace {

using testing::TestApp;

TEST(ExportTable, TheSaveMenusButtonsAndNotesFollowTheTable) {
    TestApp app;
    app.Settle();
    SaveMenu& menu = *app.scene().saveMenu;
    menu.Open();
    ASSERT_EQ(menu.saveButtons.size(), kExportTable.size());
    float left = -1;
    for (size_t i = 0; i < kExportTable.size(); ++i) {
        const ExportKind& kind = kExportTable[i];
        SCOPED_TRACE(std::string(kind.button));
        Button* button = menu.saveButtons[i];
        ASSERT_EQ(button->name(), kind.button);
        EXPECT_GT(button->screenRect().min.x, left) << "side by side in the table's order";
        left = button->screenRect().max.x;
        auto* caption = dynamic_cast<Label*>(app.Find(std::string(kind.button) + ".caption"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text, kind.caption);
        auto* note = dynamic_cast<Label*>(app.Find("save.note." + std::to_string(i)));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text, kind.note);
    }
    // The last line says where they go, inside the panel with the others.
    auto* where =
        dynamic_cast<Label*>(app.Find("save.note." + std::to_string(kExportTable.size())));
    ASSERT_NE(where, nullptr);
    EXPECT_NE(where->text.find("album"), std::string::npos);
    Rect panel = app.Find("save.note")->screenRect();
    Rect last = where->screenRect();
    EXPECT_GE(last.min.y, panel.min.y);
    EXPECT_LE(last.max.y, panel.max.y);
}

TEST(ExportTable, EachButtonWritesWhatItsKindsJobWrites) {
    TestApp app;
    app.Settle();
    SaveMenu& menu = *app.scene().saveMenu;
    PixelEditor& e = app.editor();
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    e.AddImage(second);
    for (const ExportKind& kind : kExportTable) {
        const std::string name = "kind_" + std::string(kind.caption);
        SCOPED_TRACE(name);
        // What the row's job would write for the same request: its first and last files.
        std::unique_ptr<ExportJob> job = kind.job({e.images(), name, 1, 100});
        ASSERT_NE(job, nullptr);
        ASSERT_GT(job->StepCount(), 0u);
        const std::vector<std::string> files = {job->FileFor(0),
                                                job->FileFor(job->StepCount() - 1)};
        for (const std::string& file : files)
            ASSERT_FALSE(std::filesystem::exists(app.files().saveDir() + "/" + file)) << file;

        e.OpenMenu(&menu);
        menu.nameInput->SetText(name);
        app.Tap(std::string(kind.button));
        for (int i = 0; i < 100 && menu.exporting(); ++i)
            app.Frames(1);
        EXPECT_FALSE(menu.isOpen()) << "closes once written";
        for (const std::string& file : files)
            EXPECT_TRUE(std::filesystem::exists(app.files().saveDir() + "/" + file)) << file;
        app.Frames(12);
    }
}

}  // namespace
}  // namespace bw

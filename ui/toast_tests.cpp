#include "ui/toast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/picture_codec.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "storage/file_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/new_image_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

const Rgba kWhite{1, 1, 1, 1};

struct Screen {
    Screen() : app(AppOptions({1080, 2400}, true)) { app.Settle(); }
    Toast& toast() { return *app.scene().toast; }
    int Painted() {
        int n = 0;
        PixelTexture& layer = app.Layer();
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                n += layer.GetPixel(x, y) == kWhite;
        return n;
    }
    // The frame pixel under the toast's middle.
    Int2 UnderToast() {
        PixelEditor& e = app.editor();
        const Rect t = app.Find("toast")->screenRect(), frame = e.canvasBack->screenRect();
        return {static_cast<int>((t.center().x - frame.min.x) / frame.width() * 16),
                static_cast<int>((t.center().y - frame.min.y) / frame.height() * 16)};
    }
    TestApp app;
};

// An export says what it wrote over the canvas once its menu has closed; the line goes after
// 2.5 s by itself, or at once when tapped, and that tap draws nothing.
TEST(ToastTest, AnExportLeavesItsLineAndATapOnItDrawsNothing) {
    Screen r;
    r.app.Stroke({{1, 1}});
    r.app.Tap("open.save");
    r.app.Tap("save.name");
    r.app.backend().Type("cat");
    r.app.Frames(1);
    r.app.Tap("save.gif");
    r.app.Frames(10);
    ASSERT_FALSE(r.app.scene().saveMenu->isOpen());
    EXPECT_TRUE(r.toast().shown());
    EXPECT_EQ(r.toast().text(), "Saved cat.gif (16 \u00d7 16, 1 frame)");
    EXPECT_EQ(r.toast().label->text, r.toast().text());
    const int before = r.Painted();
    r.app.Tap("toast");
    EXPECT_FALSE(r.toast().shown());
    EXPECT_EQ(r.Painted(), before) << "the tap was the toast's";
    r.app.Frames(30);
    r.app.Stroke({r.UnderToast()});
    EXPECT_EQ(r.Painted(), before + 1) << "once it is gone the canvas there draws";

    r.app.editor().session().Toast("again");
    r.app.Frames(2);
    EXPECT_TRUE(r.toast().shown());
    r.app.Frames(static_cast<int>(Toast::kSeconds * 60) + 2);
    EXPECT_FALSE(r.toast().shown()) << "gone by itself after 2.5 s";
}

// The lines each action says, and the size each kind of export reports.
TEST(ToastTest, EachActionSaysWhatItDid) {
    {
        Screen r;
        r.app.Tap("undo");
        EXPECT_EQ(r.toast().text(), "Nothing to undo");
        r.app.Tap("redo");  // disabled: no line
        EXPECT_EQ(r.toast().text(), "Nothing to undo");
    }
    {
        Screen r;
        PixelEditor& e = r.app.editor();
        for (int i = 0; i < 3; ++i) {
            auto frame = std::make_shared<StoredImage>();
            frame->InitializeBlank({16, 16});
            e.AddImage(frame);
        }
        r.app.Tap("open.animation");
        r.app.Tap("anim.thumb.2");
        r.app.Tap("anim.delete");
        EXPECT_EQ(r.toast().text(), "Frame 3 deleted; undo brings it back");
        r.app.Tap("anim.close");
        r.app.Frames(12);
        r.app.Tap("open.save");
        r.app.Tap("save.name");
        r.app.backend().Type("cat");
        r.app.Frames(1);
        r.app.Tap("save.export");
        r.app.Frames(10);
        EXPECT_EQ(r.toast().text(),
                  "Saved cat_000.png \u2026 cat_002.png (16 \u00d7 16, 3 frames)");
        r.app.Tap("open.save");
        r.app.Tap("save.sheet");
        r.app.Frames(10);
        EXPECT_EQ(r.toast().text(), "Saved cat_sheet.png and its JSON (48 \u00d7 16, 3 frames)");
    }
    {
        Screen r;
        PixelEditor& e = r.app.editor();
        LayerInfo info = e.document().layers()[0];
        info.locked = true;
        e.document().SetLayer(0, info);
        r.app.Stroke({{3, 3}});
        EXPECT_EQ(r.toast().text(), info.name + " is locked: unlock it to draw on it.");
        EXPECT_EQ(r.Painted(), 0);
    }
}

TEST(ToastTest, AnImportSaysHowManyPicturesCameIn) {
    Screen r;
    const std::string dir = r.app.files().dir() + "/pictures";
    ASSERT_TRUE(Services::Get().files->CreateFolder(dir));
    auto picture = MakeTexture(8, 8);
    picture->Apply();
    Result<Bytes> png = EncodePng(*picture);
    ASSERT_TRUE(png);
    ASSERT_TRUE(Services::Get().files->WriteFile(dir + "/a.png", *png));
    ASSERT_TRUE(Services::Get().files->WriteFile(dir + "/b.png", Bytes{1, 2, 3}));
    FileMenu& menu = *r.app.scene().fileMenu;
    menu.Open();
    menu.AddSelected(dir + "/a.png");
    menu.AddSelected(dir + "/b.png");
    menu.LoadImages();
    r.app.Frames(2);
    EXPECT_EQ(r.toast().text(), "Imported 1 picture; 1 could not be read");
}

// A tap that lands within 0.3 s of a menu closing where one of its buttons was is meant for it
// and leaves nothing; a stroke that moves on from there draws, and so does a tap afterwards.
TEST(ToastTest, ATapMeantForAClosedMenusButtonDrawsNothing) {
    Screen r;
    PixelEditor& e = r.app.editor();
    e.OpenMenu(r.app.scene().newImageMenu);
    r.app.Frames(1);
    const Float2 at = r.app.Center("new.preset.32");
    r.app.scene().newImageMenu->Close();
    r.app.Frames(11);  // past the menu's own delay of ten frames, within 0.3 s
    r.app.PressAt(at, 3);
    r.app.Frames(4);
    EXPECT_EQ(r.Painted(), 0) << "a tap where the button was";
    e.OpenMenu(r.app.scene().newImageMenu);
    r.app.Frames(1);
    r.app.scene().newImageMenu->Close();
    r.app.Frames(11);  // past the menu's own delay of ten frames, within 0.3 s
    r.app.backend().FingerDown(3, at);
    r.app.Frames(4);
    for (int i = 1; i <= 3; ++i) {
        r.app.backend().FingerMove(3, {at.x + 70.0f * static_cast<float>(i), at.y});
        r.app.Frames(1);
    }
    r.app.backend().FingerUp(3, {at.x + 210, at.y});
    r.app.Frames(2);
    EXPECT_GE(r.Painted(), 3) << "a stroke that moves on draws";
    const int drawn = r.Painted();
    r.app.Frames(20);
    r.app.PressAt({at.x, at.y + 140}, 3);
    r.app.Frames(4);
    EXPECT_EQ(r.Painted(), drawn + 1) << "later, a tap draws";
}

}  // namespace
}  // namespace bw

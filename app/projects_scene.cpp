/*
 * Builds the projects menu as strips from the top down: the actions, the name with its rename
 * button, the status line with the delete's confirmation, and a list in the height that is left. A
 * running top offset places each strip, so their order in the code is their order on screen. The
 * code here only lays out and connects: clicks call the ProjectsMenu on the frame's panel, which
 * is handed the widgets it works with and a hidden row as the list's template.
 */
#include <algorithm>
#include <string>

#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "storage/projects_menu.h"

namespace bw {
namespace {

constexpr float kThumb = 90;

// Sizes a finger can hit when the density is known; the sizes without one otherwise.
float TapSize(float units, float dp = 48) {
    const ScreenMeasure& m = MenuBuildMeasure();
    return m.knowsDp() ? std::max(units, m.Dp(dp)) : units;
}

// Left and top are distances from the content's top left corner; y grows upwards, hence the minus
// sign.
Button* Action(Widget& c, const std::string& name, const std::string& caption, float left,
               float top, float width, float height, std::function<void()> click) {
    auto* b = kit::TextButton(c, name, caption, 24, std::move(click));
    b->SetAnchor({0, 1}, {0, 1});
    b->anchoredPosition = {left, -top};
    b->sizeDelta = {width, height};
    return b;
}

// A row of the list: the first frame over a checkerboard, the name, and the size and frames.
Button* RowTemplate(Widget& content, float height) {
    auto* row = content.Add<Button>("projects.row");
    row->color = theme::kPanelRaised;
    row->pressedColor = theme::kButtonPressed;
    row->sprite = kit::RoundedSprite();
    row->mode = PictureView::Mode::Sliced;
    row->sliceTexels = 12;
    row->sliceUnits = 10;
    row->anchorMin = {0, 1};
    row->anchorMax = {1, 1};
    row->pivot = {0.5f, 1};
    row->sizeDelta = {0, height};
    // The template itself stays hidden.
    row->SetActive(false);
    auto* lead = row->Add<Widget>("");
    lead->SetAnchor({0, 0.5f}, {0, 0.5f});
    lead->anchoredPosition = {10, 0};
    lead->sizeDelta = {kThumb, kThumb};
    kit::Checker(*lead, 11.25f)->StretchToParent();
    auto* thumb = lead->Add<TextureView>("");
    thumb->SetAnchor({0.5f, 0.5f});
    thumb->sizeDelta = {kThumb, kThumb};
    auto* box = row->Add<Widget>("");
    // The picture ends at 10 + 90 = 100, so the texts start 20 further on; clipping cuts a long
    // name at the box's edge.
    box->StretchToParent(kThumb + 30, 0, 16, 0);
    box->clipChildren = true;
    auto* name = kit::Text(*box, "", "", 28, theme::kText, TextAlign::Left);
    name->bold = true;
    // The name fills the upper half and the details the lower, at any row height.
    name->StretchToParent(0, height / 2, 0, 0);
    auto* details = kit::Text(*box, "", "", 22, theme::kTextDim, TextAlign::Left);
    details->StretchToParent(0, 0, 0, height / 2);
    return row;
}

}  // namespace

ProjectsMenu* BuildProjectsMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.projects", "Projects", "projects.close");
    auto* menu = f.panel->AddComponent<ProjectsMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    Widget& c = *f.content;
    const float h = TapSize(80);
    float top = 12;
    // Three buttons and two gaps of 12 fill 672: each is 216 wide, at 24, 252 and 480, and the
    // last ends at 696.
    const float third = (672 - 2 * 12) / 3.0f;
    Action(c, "projects.new", "New", 24, top, third, h, [menu] { menu->NewProject(); });
    Action(c, "projects.duplicate", "Duplicate", 24 + third + 12, top, third, h,
           [menu] { menu->DuplicateProject(); });
    auto* del = Action(c, "projects.delete", "Delete", 24 + 2 * (third + 12), top, third, h,
                       [menu] { menu->AskDelete(); });
    del->color = theme::kDanger;
    top += h + 12;

    auto* name = kit::Field(c, "projects.name", "Name", 30);
    name->SetAnchor({0, 1}, {0, 1});
    name->anchoredPosition = {24, -top};
    name->sizeDelta = {672 - third - 12, h};
    name->content = TextField::Content::Standard;
    name->characterLimit = 24;
    // The submitted text is not passed on: Enter and the Rename button take the same path, and the
    // menu has the field through nameInput.
    name->onSubmit = [menu](const std::string&) { menu->RenameProject(); };
    menu->nameInput = name;
    Action(c, "projects.rename", "Rename", 24 + 672 - third, top, third, h,
           [menu] { menu->RenameProject(); });
    top += h + 12;

    // The line of what happened, and in its place the delete's confirmation when asked.
    auto* statusBox = c.Add<Widget>("projects.status.box");
    statusBox->SetAnchor({0, 1}, {0, 1});
    statusBox->anchoredPosition = {24, -top};
    // Ends at 24 + 444 = 468, a gap short of the confirm button at 480, so both can be seen
    // together.
    statusBox->sizeDelta = {672 - third - 12, h};
    statusBox->clipChildren = true;
    auto* status =
        kit::Text(*statusBox, "projects.status", "", 22, theme::kTextDim, TextAlign::Left);
    status->StretchToParent();
    menu->statusText = status;
    menu->statusColor = theme::kTextDim;
    menu->failureColor = theme::kDanger;
    // Delete only asks; this button, hidden at first, is the one that calls ConfirmDelete.
    auto* confirm = Action(c, "projects.confirm", "Yes, delete", 24 + 672 - third, top, third, h,
                           [menu] { menu->ConfirmDelete(); });
    confirm->color = theme::kDanger;
    confirm->SetActive(false);
    menu->confirmButton = confirm;
    top += h + 12;

    auto* well = kit::Panel(c, "projects.well", theme::kCanvasBand, false);
    // With strips of 80, top is 12 + 3 * 92 = 288 here, and the list takes the rest down to 14
    // above the bottom.
    well->StretchToParent(16, 14, 16, top);
    Widget* content = kit::VerticalList(*well, "projects");
    menu->contentBox = content;
    // Set before the template is built from it, so the menu and its rows agree on the height.
    menu->rowHeight = TapSize(110);
    menu->rowPrefab = RowTemplate(*content, menu->rowHeight);
    menu->rowColor = theme::kPanelRaised;
    menu->openRowColor = {0.18f, 0.28f, 0.42f, 1};
    return menu;
}

}  // namespace bw

#include <algorithm>

#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "storage/file_menu.h"
#include "storage/list_item.h"

namespace bw {
namespace {

constexpr float kRowHeight = 90;
constexpr float kThumbBox = 70;

// Heights a finger can hit when the density is known; the sizes without one otherwise.
float TapSize(float units, float dp = 48) {
    const ScreenMeasure& m = MenuBuildMeasure();
    return m.knowsDp() ? std::max(units, m.Dp(dp)) : units;
}

// A row template under the list content: a button across the list, anchored at the content's
// top so that a row placed at (0, −y) sits y units down.
Button* RowTemplate(Widget& content, const std::string& name) {
    auto* row = content.Add<Button>(name);
    row->color = theme::kPanelRaised;
    row->pressedColor = theme::kButtonPressed;
    row->sprite = kit::RoundedSprite();
    row->mode = PictureView::Mode::Sliced;
    row->sliceTexels = 12;
    row->sliceUnits = 10;
    row->anchorMin = {0, 1};
    row->anchorMax = {1, 1};
    row->pivot = {0.5f, 1};
    row->sizeDelta = {0, TapSize(kRowHeight)};
    row->SetActive(false);
    return row;
}

// The square at the row's left where its icon or thumbnail sits.
Widget* LeadBox(Widget& row, const std::string& name) {
    auto* box = row.Add<Widget>(name);
    box->SetAnchor({0, 0.5f}, {0, 0.5f});
    box->anchoredPosition = {10, 0};
    box->sizeDelta = {kThumbBox, kThumbBox};
    return box;
}

// The name, clipped so a long one never runs under the tick. Parts of a row go unnamed: every
// clone would repeat the name.
Label* RowName(Widget& row, const std::string& name = {}) {
    auto* box = row.Add<Widget>(name);
    box->StretchToParent(100, 0, 80, 0);
    box->clipChildren = true;
    auto* text = kit::Text(*box, "", "", 26, theme::kText, TextAlign::Left);
    text->StretchToParent();
    return text;
}

// Up, home, external storage and the current folder, across the top of the panel; gives the
// height they take from the top of the content.
float BuildNavigation(Widget& c, FileMenu* menu) {
    const Float2 navSize{TapSize(76), TapSize(64)};
    const float step = navSize.x + 8;
    auto nav = [&](const std::string& name, Icon icon, int i, std::function<void()> click) {
        auto* b = kit::IconButton(c, name, icon, 36, std::move(click));
        b->SetAnchor({0, 1}, {0, 1});
        b->anchoredPosition = {16 + step * static_cast<float>(i), -12};
        b->sizeDelta = navSize;
        return b;
    };
    nav("files.up", Icon::Up, 0, [menu] { menu->UpFolder(); });
    nav("files.home", Icon::Home, 1, [menu] { menu->ReturnHome(); });
    nav("files.external", Icon::External, 2, [menu] { menu->GoToExternal(); });

    // The switch that makes ticked pictures give their colours as the palette.
    const float captionFont = 20;
    const float switchW = std::max(navSize.x, 44 + 10 * 0.62f * captionFont);
    auto* asPalette = kit::IconButton(c, "files.as.palette", Icon::ColorMenu, 32,
                                      [menu] { menu->ToggleAsPalette(); });
    asPalette->SetAnchor({0, 1}, {0, 1});
    asPalette->anchoredPosition = {16 + step * 3, -12};
    asPalette->sizeDelta = {switchW, navSize.y};
    if (!asPalette->children().empty()) {
        Widget& icon = *asPalette->children().front();
        icon.SetAnchor({0, 0.5f}, {0, 0.5f});
        icon.anchoredPosition = {8, 0};
    }
    auto* caption =
        kit::Text(*asPalette, "", "As palette", captionFont, theme::kText, TextAlign::Left);
    caption->StretchToParent(44, 0, 4, 0);
    menu->asPaletteButton = asPalette;
    menu->switchOffColor = asPalette->color;
    menu->switchOnColor = theme::kAccent;

    const float pathLeft = 16 + step * 3 + switchW + 12;
    auto* pathBox = kit::Panel(c, "files.path.box", theme::kField, true);
    pathBox->SetAnchor({0, 1}, {0, 1});
    pathBox->anchoredPosition = {pathLeft, -12};
    pathBox->sizeDelta = {units::kReferenceWidth - 16 - pathLeft, navSize.y};
    pathBox->clipChildren = true;
    auto* path = kit::Text(*pathBox, "files.path", "", 24, theme::kText, TextAlign::Left);
    path->StretchToParent(16, 0, 12, 0);
    menu->pathText = path;
    return 12 + navSize.y;
}

// The scrolling list in its well; returns the content the rows go under. The viewport sits
// inside the well with a margin, so rows are cut off a little inside its edge.
Widget* BuildList(Widget& c, FileMenu* menu, float top, float bottom) {
    auto* well = kit::Panel(c, "files.well", theme::kCanvasBand, false);
    well->StretchToParent(16, top + 20, 16, bottom + 6);
    Widget* content = kit::VerticalList(*well, "files");
    // The rows run down the list in the order they are added, each holding all it draws: a
    // folder of thousands costs what the rows in view cost.
    content->childCulling = Widget::ChildCulling::Column;
    menu->contentBox = content;

    auto* empty =
        kit::Text(*content->parent(), "files.empty",
                  "No folders or pictures of up to 256 \u00d7 256 here", 24, theme::kTextDim);
    empty->SetAnchor({0.5f, 1}, {0.5f, 1});
    empty->anchoredPosition = {0, -60};
    empty->sizeDelta = {640, 40};
    empty->SetActive(false);
    menu->emptyNote = empty;
    return content;
}

// Folder rows: an icon and the name; pressing one opens it.
void BuildFolderTemplate(Widget& content, FileMenu* menu) {
    Button* row = RowTemplate(content, "files.template.folder");
    Widget* lead = LeadBox(*row, "");
    kit::IconPicture(*lead, Icon::Folder, 56);
    auto* item = row->AddComponent<ListItem>();
    item->height = static_cast<int32_t>(TapSize(kRowHeight));
    item->text = RowName(*row, "");
    item->onPress = [menu](ListItem& self) { menu->OpenFolder(&self); };
    menu->folderPrefab = item;
}

// Picture rows: the thumbnail over a checkerboard, the name, and a tick when chosen.
void BuildPictureTemplate(Widget& content, FileMenu* menu) {
    Button* row = RowTemplate(content, "files.template.picture");
    Widget* lead = LeadBox(*row, "");
    auto* checker = kit::Checker(*lead, 8.75f);
    checker->StretchToParent();
    auto* placeholder = kit::IconPicture(*lead, Icon::Picture, 44);
    placeholder->color = theme::kTextDim;
    auto* thumb = lead->Add<TextureView>("");
    thumb->SetAnchor({0.5f, 0.5f});
    thumb->sizeDelta = {kThumbBox, kThumbBox};

    auto* item = row->AddComponent<ListItem>();
    item->height = static_cast<int32_t>(TapSize(kRowHeight));
    item->thumbnail = thumb;
    item->placeholder = placeholder;
    item->text = RowName(*row, "");
    item->onPress = [](ListItem& self) { self.Tap(); };

    auto* ring = kit::Panel(*row, "", theme::kTextDim, false);
    ring->sprite = kit::RingSprite();
    ring->mode = PictureView::Mode::Sliced;
    ring->sliceTexels = 12;
    ring->sliceUnits = 10;
    ring->SetAnchor({1, 0.5f}, {1, 0.5f});
    ring->anchoredPosition = {-18, 0};
    ring->sizeDelta = {48, 48};
    auto* tick = kit::Panel(*ring, "", theme::kAccent, true);
    tick->StretchToParent();
    tick->sliceUnits = 10;
    kit::IconPicture(*tick, Icon::Tick, 34);
    tick->SetActive(false);
    item->checkMark = tick;
    menu->imagePrefab = item;
}

// What is ticked, and the import button, along the bottom of the panel; gives the height it
// takes from the bottom of the content.
float BuildImportBar(Widget& c, FileMenu* menu) {
    const float height = TapSize(68);
    auto* statusBox = c.Add<Widget>("files.status.box");
    statusBox->SetAnchor({0, 0}, {0, 0});
    statusBox->anchoredPosition = {24, 14};
    statusBox->sizeDelta = {430, height};
    statusBox->clipChildren = true;
    auto* status = kit::Text(*statusBox, "files.status", "", 22, theme::kTextDim, TextAlign::Left);
    status->StretchToParent();
    menu->statusText = status;
    menu->statusColor = theme::kTextDim;
    menu->failureColor = theme::kDanger;

    auto* import =
        kit::IconButton(c, "files.import", Icon::Import, 36, [menu] { menu->LoadImages(); });
    import->color = theme::kAccent;
    import->SetAnchor({1, 0}, {1, 0});
    import->anchoredPosition = {-16, 14};
    import->sizeDelta = {230, height};
    if (!import->children().empty()) {
        Widget& icon = *import->children().front();
        icon.SetAnchor({0, 0.5f}, {0, 0.5f});
        icon.anchoredPosition = {22, 0};
    }
    auto* caption =
        kit::Text(*import, "files.import.caption", "Import", 28, theme::kText, TextAlign::Left);
    caption->bold = true;
    caption->StretchToParent(76, 0, 10, 0);
    return 14 + height;
}

// In the title bar, left of the close control: the cells a sheet picture is cut into (width x
// height), empty for pictures that come in whole.
void BuildGridFields(Button& close, FileMenu* menu) {
    Widget& header = *close.parent();
    const ScreenMeasure& m = MenuBuildMeasure();
    const float height = close.sizeDelta.y;
    const float width = m.knowsDp() ? std::max(84.0f, m.Dp(44)) : 84;
    float right = 6 + close.sizeDelta.x + 8;
    auto field = [&](const std::string& name) {
        auto* f = kit::Field(header, name, "\u2014", 26);
        f->SetAnchor({1, 0.5f});
        f->anchoredPosition = {-right, 0};
        f->sizeDelta = {width, height};
        f->content = TextField::Content::Integer;
        f->characterLimit = 3;
        f->onValueChanged = [menu](const std::string&) { menu->OnGridChange(); };
        right += width;
        return f;
    };
    auto text = [&](const std::string& name, const std::string& caption, float w) {
        auto* l = kit::Text(header, name, caption, 20, theme::kTextDim);
        l->SetAnchor({1, 0.5f});
        l->anchoredPosition = {-right, 0};
        l->sizeDelta = {w, height};
        right += w;
    };
    menu->gridHeightInput = field("import.grid.h");
    text("import.grid.times", "\u00d7", 30);
    menu->gridWidthInput = field("import.grid.w");
    text("import.grid.label", "Grid", 60);
}

}  // namespace

FileMenu* BuildFileMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.files", "Import pictures", "files.close");
    auto* menu = f.panel->AddComponent<FileMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    BuildGridFields(*f.close, menu);
    const float navTop = BuildNavigation(*f.content, menu);
    // The list takes what the bars leave; the import bar's height is known before it is built.
    Widget* content = BuildList(*f.content, menu, navTop, 14 + TapSize(68));
    BuildFolderTemplate(*content, menu);
    BuildPictureTemplate(*content, menu);
    BuildImportBar(*f.content, menu);
    return menu;
}

}  // namespace bw

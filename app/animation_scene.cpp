#include <algorithm>
#include <string>

#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "ui/animation_image.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

// Heights a finger can hit when the density is known; the sizes without one otherwise.
float TapHeight(float units, float dp) {
    const ScreenMeasure& m = MenuBuildMeasure();
    return m.knowsDp() ? std::max(units, m.Dp(dp)) : units;
}

constexpr Rgba kOnAccent{0.04f, 0.09f, 0.18f, 1};
constexpr float kStripHeight = 180;

// A button with an icon over a short caption.
Button* CaptionButton(Widget& parent, const std::string& name, Icon icon,
                      const std::string& caption, Float2 center, Float2 size,
                      std::function<void()> onClick) {
    auto* b = kit::IconButton(parent, name, icon, 36, std::move(onClick));
    kit::PlaceAt(*b, center, size);
    b->children().front()->anchoredPosition = {0, 14};
    auto* l = kit::Text(*b, "", caption, 20, theme::kText);
    l->SetAnchor({0.5f, 0});
    l->anchoredPosition = {0, 18};
    l->sizeDelta = {size.x, 26};
    return b;
}

// A wide button with its icon left of its caption, for the main action of a group.
Button* ActionButton(Widget& parent, const std::string& name, Icon icon, const std::string& caption,
                     Float2 center, Float2 size, Rgba color, std::function<void()> onClick) {
    auto* b = kit::IconButton(parent, name, icon, 40, std::move(onClick));
    kit::PlaceAt(*b, center, size);
    b->color = color;
    b->children().front()->anchoredPosition = {-60, 0};
    auto* l = kit::Text(*b, "", caption, 30, kOnAccent);
    l->bold = true;
    l->StretchToParent(90, 0, 20, 0);
    return b;
}

// A picture view stack of the ten layer slots, centred in their parent.
template <size_t N>
void LayerViews(Widget& parent, const std::string& name, float side,
                std::array<TextureView*, N>& out) {
    for (size_t k = 0; k < N; ++k) {
        auto* v = parent.Add<TextureView>(name + "." + std::to_string(k));
        v->SetAnchor({0.5f, 0.5f});
        v->sizeDelta = {side, side};
        v->SetActive(false);
        out[k] = v;
    }
}

// The thumbnail template: cloned once per frame by the menu, never shown itself.
AnimationImage* ThumbnailTemplate(Widget& content, AnimationMenu* menu) {
    auto* thumb = content.Add<Button>("anim.thumb");
    thumb->SetAnchor({0, 0.5f}, {0, 0.5f});
    thumb->sizeDelta = {AnimationMenu::kThumbSide, AnimationMenu::kThumbSide};
    thumb->color = theme::kPanelRaised;
    thumb->pressedColor = theme::kButtonPressed;
    thumb->sprite = kit::RoundedSprite();
    thumb->mode = PictureView::Mode::Sliced;
    thumb->sliceTexels = 12;
    thumb->sliceUnits = theme::kCorner;
    thumb->SetActive(false);
    auto* image = thumb->AddComponent<AnimationImage>();
    image->animationMenu = menu;
    thumb->onClick = [image] { image->Tap(); };

    auto* checker = kit::Checker(*thumb, 8);
    checker->sizeDelta = {AnimationMenu::kThumbSide, AnimationMenu::kThumbSide};
    image->backdrop = checker;
    LayerViews(*thumb, "anim.thumb.layer", AnimationMenu::kThumbSide, image->layers);

    // Frames with several layers show their top layer in a corner badge.
    auto* indicator = thumb->Add<TextureView>("anim.thumb.layers");
    indicator->SetAnchor({1, 1});
    indicator->anchoredPosition = {-6, -6};
    indicator->sizeDelta = {44, 44};
    indicator->SetActive(false);
    auto* badge = kit::Panel(*indicator, "", theme::kText, false);
    badge->sprite = kit::RingSprite();
    badge->mode = PictureView::Mode::Sliced;
    badge->sliceTexels = 12;
    badge->sliceUnits = 6;
    badge->StretchToParent(-3, -3, -3, -3);
    image->layerIndicator = indicator;

    auto* marker = kit::Panel(*thumb, "anim.thumb.marker", theme::kAccent, false);
    marker->sprite = kit::RingSprite();
    marker->mode = PictureView::Mode::Sliced;
    marker->sliceTexels = 12;
    marker->sliceUnits = theme::kCorner + 2;
    marker->StretchToParent(-5, -5, -5, -5);
    marker->SetActive(false);
    image->marker = marker;
    return image;
}

// The strip of thumbnails, dragged or wheeled to scroll, with its "Add frame" control.
void BuildStrip(Widget& c, AnimationMenu* menu) {
    auto* strip = c.Add<ScrollView>("anim.strip");
    kit::PlaceAt(*strip, {360, 570}, {units::kReferenceWidth, kStripHeight});
    strip->color = theme::kCanvasBand;
    strip->horizontal = true;
    strip->vertical = false;
    auto* content = strip->Add<Widget>("anim.strip.content");
    content->SetAnchor({0, 0.5f}, {0, 0.5f});
    content->sizeDelta = {380, kStripHeight};
    // Each thumbnail holds all it draws (its marker a few units past its edge), but the menu
    // places them by frame, not in the order they were made: each is looked at, no more.
    content->childCulling = Widget::ChildCulling::Each;
    strip->content = content;
    menu->contentBox = content;
    menu->imagePrefab = ThumbnailTemplate(*content, menu);

    auto* plus = content->Add<Button>("anim.plus");
    plus->SetAnchor({0, 0.5f}, {0, 0.5f});
    plus->sizeDelta = {AnimationMenu::kThumbSide, AnimationMenu::kThumbSide};
    plus->color = theme::kButton;
    plus->pressedColor = theme::kButtonPressed;
    plus->sprite = kit::RoundedSprite();
    plus->mode = PictureView::Mode::Sliced;
    plus->sliceTexels = 12;
    plus->sliceUnits = theme::kCorner;
    plus->onClick = [menu] { menu->NewImage(); };
    kit::IconPicture(*plus, Icon::Plus, 48)->anchoredPosition = {0, 14};
    auto* plusText = kit::Text(*plus, "", "Add frame", 20, theme::kTextDim);
    plusText->SetAnchor({0.5f, 0});
    plusText->anchoredPosition = {0, 30};
    plusText->sizeDelta = {160, 26};
    menu->plusButton = plus;
}

// The timing field and the play and stop buttons; returns the play button.
Button* BuildPlayback(Widget& c, AnimationMenu* menu) {
    const float fieldHeight = TapHeight(80, 48);
    auto* timingLabel = kit::Text(c, "anim.timing.label", "Time per frame", 24, theme::kTextDim);
    // Without a density the label keeps its place; a taller field pushes it up.
    const float labelY = fieldHeight > 80 ? 370 + fieldHeight * 0.5f + 22 : 430;
    kit::PlaceAt(*timingLabel, {540, labelY}, {320, 40});
    auto* timing = kit::Field(c, "anim.timing", "100", 38);
    kit::PlaceAt(*timing, {505, 370}, {220, fieldHeight});
    timing->content = TextField::Content::Integer;
    // One digit more than 9999, so a longer number is typed and then corrected to 9999.
    timing->characterLimit = 5;
    timing->SetTextWithoutNotify("100");
    timing->onValueChanged = [menu](const std::string& v) { menu->OnChange(v); };
    timing->onSubmit = [menu](const std::string& v) { menu->OnSubmit(v); };
    menu->timingInput = timing;
    auto* ms = kit::Text(c, "anim.timing.unit", "ms", 30, theme::kTextDim, TextAlign::Left);
    kit::PlaceAt(*ms, {660, 370}, {70, fieldHeight});

    const Float2 playSize{320, TapHeight(100, 48)};
    auto* play = ActionButton(c, "anim.play", Icon::Play, "Play", {540, 245}, playSize,
                              theme::kAccent, [menu] { menu->PlayAnimation(); });
    // Drawn over the play button, and shown only while the frames play.
    auto* pause = ActionButton(c, "anim.pause", Icon::Pause, "Stop", {540, 245}, playSize,
                               theme::kDanger, [menu] { menu->StopAnimation(); });
    pause->SetActive(false);
    menu->pauseButton = pause;

    auto* hint = kit::Text(c, "anim.hint", "Frames play in a loop", 21, theme::kTextDim);
    kit::PlaceAt(*hint, {540, 165}, {320, 34});
    return play;
}

// The height of the row of frame editing buttons along the bottom, and its centre.
Float2 FrameEditingRow() {
    const float height = TapHeight(96, 48);
    return {height, height > 96 ? height * 0.5f + 8 : 62};
}

// New, copy, delete and the two moves along the bottom; the buttons playback disables.
std::vector<Button*> BuildFrameEditing(Widget& c, AnimationMenu* menu) {
    Float2 size{128, FrameEditingRow().x};
    float y = FrameEditingRow().y;
    auto* add = CaptionButton(c, "anim.new", Icon::Plus, "New", {84, y}, size,
                              [menu] { menu->NewImage(); });
    auto* copy = CaptionButton(c, "anim.copy", Icon::Duplicate, "Copy", {222, y}, size,
                               [menu] { menu->CopyImage(); });
    auto* del = CaptionButton(c, "anim.delete", Icon::Delete, "Delete", {360, y}, size,
                              [menu] { menu->DeleteImage(); });
    auto* left = CaptionButton(c, "anim.left", Icon::MoveLeft, "Move left", {498, y}, size,
                               [menu] { menu->MoveImage(-1); });
    auto* right = CaptionButton(c, "anim.right", Icon::MoveRight, "Move right", {636, y}, size,
                                [menu] { menu->MoveImage(1); });
    return {add, copy, del, left, right};
}

// The template of a tag's band over the strip: a see-through picture with the tag's name, which
// takes no taps (the thumbnails under it do).
void BuildBandTemplate(Widget& content, AnimationMenu* menu) {
    auto* band = kit::Panel(content, "anim.tag.band", menu->tagBandIdle, true);
    band->SetAnchor({0, 0.5f}, {0, 0.5f});
    band->sizeDelta = {AnimationMenu::kThumbSide, AnimationMenu::kBandHeight};
    band->sliceUnits = 8;
    band->SetActive(false);
    auto* box = band->Add<Widget>("");
    box->StretchToParent(8, 0, 6, 0);
    box->clipChildren = true;
    auto* name = kit::Text(*box, "", "", 18, theme::kText, TextAlign::Left);
    name->bold = true;
    name->StretchToParent();
    menu->tagBandPrefab = band;
}

// In the title bar, left of the close control: the time of the current frame for every frame,
// and the switch between playback and the tag controls.
std::vector<Button*> BuildHeaderButtons(Button& close, AnimationMenu* menu) {
    Widget& header = *close.parent();
    const ScreenMeasure& m = MenuBuildMeasure();
    const float height = close.sizeDelta.y;
    const float gap = 8;
    float right = 6 + close.sizeDelta.x + gap;
    std::vector<Button*> out;
    auto add = [&](const std::string& name, const std::string& caption, float width,
                   std::function<void()> click) {
        width = m.knowsDp() ? std::max(width, m.Dp(44)) : width;
        auto* b = kit::TextButton(header, name, caption, 20, std::move(click));
        b->SetAnchor({1, 0.5f});
        b->anchoredPosition = {-right, 0};
        b->sizeDelta = {width, height};
        right += width + gap;
        out.push_back(b);
        return b;
    };
    menu->tagsButton =
        add("anim.tags", "Tags", 96, [menu] { menu->ShowTagPanel(!menu->tagPanelShown()); });
    add("anim.timing.all", "Time to all", 150, [menu] { menu->SetTimingForAll(); });
    return out;
}

// The tag controls, shown in place of the preview and playback: the current tag chosen and
// named, its frames and direction, and tags made and deleted.
std::vector<Button*> BuildTagPanel(Widget& c, AnimationMenu* menu) {
    auto* panel = c.Add<Widget>("anim.tagpanel");
    panel->StretchToParent();
    panel->SetActive(false);
    menu->tagPanel = panel;
    const float rowHeight = TapHeight(70, 48);
    const float gap = 10;
    const float stripBottom = 570 - kStripHeight / 2;
    std::vector<Button*> out;

    float y = stripBottom - gap - rowHeight / 2;
    const float arrow = TapHeight(88, 48);
    auto* prev =
        kit::TextButton(*panel, "anim.tag.prev", "\u25c0", 26, [menu] { menu->ChooseTag(-1); });
    kit::PlaceAt(*prev, {24 + arrow / 2, y}, {arrow, rowHeight});
    auto* next =
        kit::TextButton(*panel, "anim.tag.next", "\u25b6", 26, [menu] { menu->ChooseTag(1); });
    kit::PlaceAt(*next, {696 - arrow / 2, y}, {arrow, rowHeight});
    auto* name = kit::Field(*panel, "anim.tag.name", "Choose or add a tag", 30);
    kit::PlaceAt(*name, {360, y}, {696 - 24 - 2 * (arrow + 10), rowHeight});
    name->content = TextField::Content::Standard;
    name->characterLimit = 24;
    name->onValueChanged = [menu](const std::string& v) { menu->OnTagNameChange(v); };
    name->onSubmit = [menu](const std::string& v) { menu->OnTagNameSubmit(v); };
    menu->tagNameInput = name;
    out.push_back(prev);
    out.push_back(next);

    y -= rowHeight / 2 + 4 + 18;
    auto* info = kit::Text(*panel, "anim.tag.info", "", 22, theme::kTextDim);
    kit::PlaceAt(*info, {360, y}, {672, 36});
    menu->tagInfo = info;

    y -= 18 + 4 + rowHeight / 2;
    struct Item {
        const char* name;
        const char* caption;
        std::function<void()> click;
    };
    const Item items[] = {
        {"anim.tag.from", "From here", [menu] { menu->SetTagFrom(); }},
        {"anim.tag.to", "To here", [menu] { menu->SetTagTo(); }},
        {"anim.tag.direction", "Direction", [menu] { menu->TurnTagDirection(); }},
        {"anim.tag.add", "New tag", [menu] { menu->AddTag(); }},
        {"anim.tag.delete", "Delete tag", [menu] { menu->DeleteTag(); }},
    };
    const float width = (672 - 4 * 8) / 5.0f;
    for (size_t i = 0; i < std::size(items); ++i) {
        auto* b = kit::TextButton(*panel, items[i].name, items[i].caption, 20, items[i].click);
        kit::PlaceAt(*b, {24 + width / 2 + static_cast<float>(i) * (width + 8), y},
                     {width, rowHeight});
        if (std::string(items[i].name) == "anim.tag.direction")
            for (const auto& child : b->children())
                if (auto* l = dynamic_cast<Label*>(child.get())) menu->tagDirectionText = l;
        out.push_back(b);
    }
    // Where the room allows, what the controls do.
    const float below = y - rowHeight / 2;
    const float rowTop = FrameEditingRow().y + FrameEditingRow().x / 2;
    if (below - rowTop >= 50) {
        auto* hint =
            kit::Text(*panel, "anim.tag.hint", "Play plays the tag chosen here, in its direction",
                      21, theme::kTextDim);
        kit::PlaceAt(*hint, {360, (below + rowTop) / 2}, {672, 34});
    }
    return out;
}

}  // namespace

AnimationMenu* BuildAnimationMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.animation", "Animation", "anim.close");
    auto* menu = f.panel->AddComponent<AnimationMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    Widget& c = *f.content;
    BuildStrip(c, menu);
    BuildBandTemplate(*menu->contentBox, menu);

    // The preview and playback, which the tag controls take the place of.
    auto* playback = c.Add<Widget>("anim.playback");
    playback->StretchToParent();
    menu->playbackPanel = playback;
    auto* frame = kit::Panel(*playback, "anim.preview", theme::kCanvasBand, true);
    kit::PlaceAt(*frame, {190, 295}, {330, 330});
    auto* checker = kit::Checker(*frame, 15);
    checker->sizeDelta = {AnimationMenu::kPreviewSide, AnimationMenu::kPreviewSide};
    menu->previewBackdrop = checker;
    LayerViews(*frame, "anim.preview.layer", AnimationMenu::kPreviewSide, menu->previewLayers);

    Button* play = BuildPlayback(*playback, menu);
    menu->imageButtons = BuildFrameEditing(c, menu);
    menu->imageButtons.push_back(play);
    menu->imageButtons.push_back(static_cast<Button*>(menu->plusButton));
    for (Button* b : BuildTagPanel(c, menu))
        menu->imageButtons.push_back(b);
    for (Button* b : BuildHeaderButtons(*f.close, menu))
        menu->imageButtons.push_back(b);
    return menu;
}

}  // namespace bw

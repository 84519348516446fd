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

// New, copy, delete and the two moves along the bottom; the buttons playback disables.
std::vector<Button*> BuildFrameEditing(Widget& c, AnimationMenu* menu) {
    Float2 size{128, TapHeight(96, 48)};
    float y = size.y > 96 ? size.y * 0.5f + 8 : 62;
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

}  // namespace

AnimationMenu* BuildAnimationMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.animation", "Animation", "anim.close");
    auto* menu = f.panel->AddComponent<AnimationMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    Widget& c = *f.content;
    BuildStrip(c, menu);

    auto* frame = kit::Panel(c, "anim.preview", theme::kCanvasBand, true);
    kit::PlaceAt(*frame, {190, 295}, {330, 330});
    auto* checker = kit::Checker(*frame, 15);
    checker->sizeDelta = {AnimationMenu::kPreviewSide, AnimationMenu::kPreviewSide};
    menu->previewBackdrop = checker;
    LayerViews(*frame, "anim.preview.layer", AnimationMenu::kPreviewSide, menu->previewLayers);

    Button* play = BuildPlayback(c, menu);
    menu->imageButtons = BuildFrameEditing(c, menu);
    menu->imageButtons.push_back(play);
    menu->imageButtons.push_back(static_cast<Button*>(menu->plusButton));
    return menu;
}

}  // namespace bw

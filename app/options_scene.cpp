// The option menus of the onion skin and of the precision cursor, which a long press of their
// switches opens.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "ui/options_menu.h"

namespace bw {
namespace {

// The rows' measures in layout units, each at least a finger's height where the density is
// known.
struct RowLook {
    // These hold where no density is known. With one, Look can raise the height and replaces the
    // caption and font sizes; the gap stays 14 either way.
    float height = 84, gap = 14, caption = 26, font = 26;
};

// There must be at least one row, since the room is divided by their number. The rows take one gap
// more than their count: 5 rows in 400 units get (400 - 84) / 5 = 63.2 each, so 84 shrinks to
// 63.2. In 1000 units the share is 183.2 and 84 stays, as spare room never enlarges a row.
RowLook Look(int rows, float room) {
    RowLook look;
    // The measure is set just while BuildDpLayouts builds the menus and restored afterwards, so
    // the rows have to be sized during that build.
    const ScreenMeasure& m = MenuBuildMeasure();
    if (m.knowsDp()) {
        look.height = std::max(look.height, m.Dp(48));
        // At 2 units to a dp this gives 30; at 3 the 45 are cut to 40, because the caption column
        // keeps its width at any density.
        look.caption = std::clamp(m.Dp(15), 22.0f, 40.0f);
        look.font = look.caption;
    }
    // The rows share the room, none under a finger's height.
    const float most = (room - look.gap * static_cast<float>(rows + 1)) / static_cast<float>(rows);
    // The lower bound wins over the fit: without a density, 5 rows in 300 units have a share of
    // 43.2 but stay 56 tall.
    look.height = std::min(look.height, std::max(most, m.knowsDp() ? m.Dp(44) : 56.0f));
    return look;
}

// Lays out the rows of a menu from the top of its content down: a caption on the left, the
// controls on the right half.
class RowBuilder {
public:
    // The content needs its final size by now, as the row height and the first position are taken
    // from it once. The count has to match the rows added later, or each gets the wrong share.
    RowBuilder(Widget& content, const std::string& prefix, int rows)
        : content_(content), prefix_(prefix), look_(Look(rows, content.size().y)) {
        // The centre of the next row, counted up from the content's bottom. Two rows of 84 in 500
        // units lie at 500 - 14 - 42 = 444 and 444 - 98 = 346.
        y_ = content.size().y - look_.gap - look_.height * 0.5f;
    }

    // A choice among named values.
    OptionsMenu::Row Choice(const std::string& name, const std::string& caption,
                            const std::vector<std::pair<int, std::string>>& values) {
        // The row is returned without its get and set; the caller fills them in before passing it
        // to AddRow.
        OptionsMenu::Row row;
        Caption(name, caption);
        const float n = static_cast<float>(values.size());
        // Between n buttons lie n - 1 gaps: three buttons share the width less 20, two the width
        // less 10, so the last one ends at the right edge of the controls.
        const float w = (kControlsWidth - kGap * (n - 1)) / n;
        float x = kControlsLeft;
        for (const auto& [value, text] : values) {
            // The widget's name comes from the text, as in "onion.show.before", so rewording a
            // button renames it, and texts within a row must differ by more than case. It gets no
            // click handler here; the row carries it along with its value.
            auto* b = kit::TextButton(content_, prefix_ + "." + name + "." + Lower(text), text,
                                      look_.font, nullptr);
            kit::PlaceAt(*b, {x + w * 0.5f, y_}, {w, look_.height});
            row.choices.emplace_back(value, b);
            x += w + kGap;
        }
        y_ -= look_.height + look_.gap;
        return row;
    }

    // A number with steps down and up.
    OptionsMenu::Row Number(const std::string& name, const std::string& caption, int min, int max,
                            int step, std::function<std::string(int)> format) {
        OptionsMenu::Row row;
        Caption(name, caption);
        // Square from a row height of 80 up; in lower rows the step buttons stay 80 wide.
        const float stepW = std::max(look_.height, 80.0f);
        row.less = kit::TextButton(content_, prefix_ + "." + name + ".less", "-", look_.font * 1.4f,
                                   nullptr);
        kit::PlaceAt(*row.less, {kControlsLeft + stepW * 0.5f, y_}, {stepW, look_.height});
        row.more = kit::TextButton(content_, prefix_ + "." + name + ".more", "+", look_.font * 1.4f,
                                   nullptr);
        kit::PlaceAt(*row.more, {kControlsLeft + kControlsWidth - stepW * 0.5f, y_},
                     {stepW, look_.height});
        row.value =
            kit::Text(content_, prefix_ + "." + name + ".value", "", look_.font + 4, theme::kText);
        row.value->bold = true;
        // The number gets what the two step buttons leave, less a gap on each side: with steps of
        // 84, the controls' width less 188.
        kit::PlaceAt(*row.value, {kControlsLeft + kControlsWidth * 0.5f, y_},
                     {kControlsWidth - 2 * stepW - 2 * kGap, look_.height});
        row.min = min;
        row.max = max;
        row.step = step;
        row.format = std::move(format);
        y_ -= look_.height + look_.gap;
        return row;
    }

private:
    static constexpr float kCaptionLeft = 30;
    static constexpr float kControlsLeft = 300;
    static constexpr float kControlsWidth = units::kReferenceWidth - kControlsLeft - 24;
    static constexpr float kGap = 10;

    void Caption(const std::string& name, const std::string& text) {
        auto* l = kit::Text(content_, prefix_ + "." + name + ".caption", text, look_.caption,
                            theme::kText, TextAlign::Left);
        // The pivot is the middle of the left edge, so y_ means the row's centre here just as it
        // does for the controls.
        l->SetAnchor({0, 0}, {0, 0.5f});
        l->anchoredPosition = {kCaptionLeft, y_};
        l->sizeDelta = {kControlsLeft - kCaptionLeft - kGap, look_.height};
    }
    // Changes ASCII capitals alone, whatever the locale; other bytes, those of UTF-8 letters
    // included, pass through.
    static std::string Lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    Widget& content_;
    std::string prefix_;
    RowLook look_;
    float y_ = 0;
};

// Fills f for the caller, which needs its content to place the rows. The frame's close button
// comes without a handler and gets it here, once the menu it closes exists.
OptionsMenu* OptionsFrame(Widget& root, const std::string& name, const std::string& title,
                          MenuFrame& f) {
    f = BuildMenuFrame(root, "menu." + name, title, name + ".close");
    auto* menu = f.panel->AddComponent<OptionsMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    menu->chosenColor = theme::kAccent;
    menu->plainColor = theme::kButton;
    return menu;
}

}  // namespace

OptionsMenu* BuildOnionMenu(Widget& root, PixelEditor& editor) {
    MenuFrame f;
    OptionsMenu* menu = OptionsFrame(root, "onion", "Onion skin", f);
    menu->editor = &editor;
    PixelEditor* e = &editor;
    // Returns a copy, so editing the result leaves the session as it was until the options are set
    // again.
    auto options = [e] { return e->session().onionOptions(); };
    // Reads the current options, edits one part and writes the whole set back, so a row never
    // overwrites another row's choice with an old value. The lambdas capture by value because the
    // rows keep them after this function returns.
    auto change = [e, options](auto edit) {
        Session::OnionOptions o = options();
        edit(o);
        e->SetOnionOptions(o);
    };
    RowBuilder rows(*f.content, "onion", 5);
    // Which frames: 0 before, 1 after, 2 both.
    OptionsMenu::Row show =
        rows.Choice("show", "Frames", {{0, "Before"}, {1, "After"}, {2, "Both"}});
    show.get = [options] {
        const Session::OnionOptions o = options();
        // With neither side on, this shows as "Before".
        return o.previous && o.next ? 2 : (o.next ? 1 : 0);
    };
    show.set = [change](int v) {
        change([v](Session::OnionOptions& o) {
            // 0 gives before alone, 1 after alone and 2 both, so no choice turns both sides off.
            o.previous = v != 1;
            o.next = v != 0;
        });
    };
    menu->AddRow(std::move(show));
    OptionsMenu::Row frames =
        rows.Number("frames", "Each way", 1, Session::OnionOptions::kMostFrames, 1,
                    [](int n) { return std::to_string(n); });
    frames.get = [options] { return options().frames; };
    frames.set = [change](int v) { change([v](Session::OnionOptions& o) { o.frames = v; }); };
    menu->AddRow(std::move(frames));
    OptionsMenu::Row opacity = rows.Number(
        "opacity", "Opacity", Session::OnionOptions::kLeastOpacity,
        Session::OnionOptions::kMostOpacity, 5, [](int n) { return std::to_string(n) + " %"; });
    opacity.get = [options] { return options().opacity; };
    opacity.set = [change](int v) { change([v](Session::OnionOptions& o) { o.opacity = v; }); };
    menu->AddRow(std::move(opacity));
    OptionsMenu::Row tint = rows.Choice("tint", "Colour", {{0, "Plain"}, {1, "Tinted"}});
    tint.get = [options] { return options().tinted ? 1 : 0; };
    tint.set = [change](int v) { change([v](Session::OnionOptions& o) { o.tinted = v == 1; }); };
    menu->AddRow(std::move(tint));
    OptionsMenu::Row loop = rows.Choice("loop", "Loop", {{0, "Off"}, {1, "On"}});
    loop.get = [options] { return options().loop ? 1 : 0; };
    loop.set = [change](int v) { change([v](Session::OnionOptions& o) { o.loop = v == 1; }); };
    menu->AddRow(std::move(loop));
    return menu;
}

OptionsMenu* BuildPrecisionMenu(Widget& root, PixelEditor& editor) {
    MenuFrame f;
    OptionsMenu* menu = OptionsFrame(root, "precisionset", "Precision cursor", f);
    menu->editor = &editor;
    PixelEditor* e = &editor;
    auto precision = [e] { return e->session().precision(); };
    RowBuilder rows(*f.content, "precisionset", 2);
    // How far the crosshair sits from the finger, along both axes.
    OptionsMenu::Row distance =
        rows.Number("offset", "Offset", 0, static_cast<int>(Session::Precision::kMostOffsetDp), 10,
                    [](int n) { return std::to_string(n) + " dp"; });
    // The setters below keep both axes equally long, so y alone gives the distance; its sign is
    // dropped.
    distance.get = [precision] { return static_cast<int>(std::abs(precision().offsetDp.y)); };
    distance.set = [e, precision](int v) {
        Session::Precision p = precision();
        // Keeps the side while the distance changes: from {-30, 30}, a value of 40 gives {-40,
        // 40}. An x of zero counts as left.
        const float side = p.offsetDp.x > 0 ? 1.0f : -1.0f;
        p.offsetDp = {side * static_cast<float>(v), static_cast<float>(v)};
        e->session().SetPrecision(p);
    };
    menu->AddRow(std::move(distance));
    OptionsMenu::Row side = rows.Choice("side", "Above and", {{0, "Left"}, {1, "Right"}});
    side.get = [precision] { return precision().offsetDp.x > 0 ? 1 : 0; };
    side.set = [e, precision](int v) {
        Session::Precision p = precision();
        // Keeps the distance and mirrors x: from {-40, 40}, "Right" gives {40, 40}. Y is never
        // negative afterwards, which keeps the crosshair above the finger.
        const float reach = std::abs(p.offsetDp.y);
        p.offsetDp = {v == 1 ? reach : -reach, reach};
        e->session().SetPrecision(p);
    };
    menu->AddRow(std::move(side));
    return menu;
}

}  // namespace bw

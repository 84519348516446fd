// The history against whole copies: every delta gives back both states exactly, and any order of
// strokes on several frames, frame operations, undos, redos and discarded strokes leaves the work
// as a plain model of the rule (whole copies of every state) says.

#include "model/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "model/document.h"
#include "model/frame_commands.h"

namespace bw {
namespace {

using Pixels = std::vector<uint8_t>;

// Gives about density percent of the pixels four random bytes and leaves the rest zero; a density
// of 0 gives a blank picture.
Pixels RandomPicture(std::mt19937& rng, Int2 size, int density) {
    Pixels p(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4, 0);
    for (size_t i = 0; i < p.size() / 4; ++i)
        if (static_cast<int>(rng() % 100) < density)
            for (int c = 0; c < 4; ++c)
                p[i * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(rng());
    return p;
}

// Makes 200 random edits on pictures of 1 to 40 pixels a side, and works out the changed rectangle
// by hand to hold against the delta's own. The fixed seed makes a failing round come back on the
// next run.
TEST(PixelDeltaTest, GivesBothStatesBackAndNamesWhatChanged) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        const Int2 size{1 + static_cast<int32_t>(rng() % 40), 1 + static_cast<int32_t>(rng() % 40)};
        const Pixels before = RandomPicture(rng, size, static_cast<int>(rng() % 100));
        Pixels after = before;
        // An edit: scattered pixels, a filled box, or nothing at all.
        const int kind = static_cast<int>(rng() % 3);
        // Starts inside out, so that the first changed pixel sets all four sides. The far sides
        // are excluded: a single change at (3, 2) gives 3, 2, 4, 3.
        int32_t x0 = size.x, y0 = size.y, x1 = 0, y1 = 0;
        auto set = [&](int32_t x, int32_t y, uint32_t v) {
            uint8_t* p = after.data() + (static_cast<size_t>(y) * size.x + x) * 4;
            const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
            // A pixel that already has the value must not widen the rectangle, since the delta
            // names only what differs.
            if (std::equal(b, b + 4, p)) return;
            std::copy(b, b + 4, p);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        };
        if (kind == 0)
            for (int i = 0; i < 5; ++i)
                set(static_cast<int32_t>(rng() % size.x), static_cast<int32_t>(rng() % size.y),
                    static_cast<uint32_t>(rng()));
        if (kind == 1) {
            const uint32_t v = static_cast<uint32_t>(rng());
            // Covers the lower two thirds and just over the left half: in a picture of 9 by 6,
            // rows 2 to 5 and columns 0 to 4. At width 1 the bound is 1, so the box stays inside.
            for (int32_t y = size.y / 3; y < size.y; ++y)
                for (int32_t x = 0; x < size.x / 2 + 1; ++x)
                    set(x, y, v);
        }
        const PixelDelta d = PixelDelta::Between(before, after, size);
        EXPECT_EQ(d.empty(), before == after) << round;
        if (!d.empty()) {
            EXPECT_EQ(d.changed(), (PixelRect{x0, y0, x1, y1})) << round;
        }
        Pixels p = before;
        // The same call goes forward and then back, which is what lets a stroke use one routine
        // for undo and redo.
        d.ApplyTo(p);
        ASSERT_EQ(p, after) << round;
        d.ApplyTo(p);
        ASSERT_EQ(p, before) << round;
    }
}

TEST(PixelDeltaTest, AOnePixelEditAndAWholeFrameFillAreBothSmall) {
    const Int2 size{256, 256};
    Pixels clear(256 * 256 * 4, 0), one = clear, full = clear;
    // The first byte of the pixel at column 7, row 100. Each picture here takes 262,144 bytes,
    // against which the limit of 128 is measured.
    one[(100 * 256 + 7) * 4] = 200;
    for (size_t i = 0; i < full.size(); i += 4)
        full[i] = 255, full[i + 3] = 255;
    EXPECT_LT(PixelDelta::Between(clear, one, size).memoryBytes(), 128u);
    EXPECT_LT(PixelDelta::Between(clear, full, size).memoryBytes(), 128u);
}

// ---- The rule against a plain model ------------------------------------------------------------

// The work as whole copies: the frame list, and every layer's pixels.
struct Model {
    // Either a stroke, with one layer's pixels on both sides of it, or a frame operation, with the
    // whole list on both sides. Only the half that fits the stroke flag is filled in.
    struct Action {
        bool stroke = false;
        const ImageLayer* layer = nullptr;
        Pixels before, after;                             // a stroke's layer
        std::vector<ImagePtr> framesBefore, framesAfter;  // a frame operation's list
    };
    std::vector<ImagePtr> frames;
    // Every frame ever made stays alive here, so that no layer's address is used twice.
    std::vector<ImagePtr> made;
    // Keyed by address, and never emptied, so the pixels of frames that have left the list go on
    // being checked.
    std::map<const ImageLayer*, Pixels> pixels;
    std::vector<Action> undo, redo;

    // A frame operation concerns whichever layer is asked about; a stroke concerns its own alone.
    bool Concerns(const Action& a, const ImageLayer* layer) const {
        return !a.stroke || a.layer == layer;
    }
    void Keep(Action a) {
        undo.push_back(std::move(a));
        redo.clear();
    }
    // Puts a stored state in place instead of working out a difference, so the model shares no
    // method with the deltas it checks.
    void Apply(const Action& a, bool back) {
        if (a.stroke)
            pixels[a.layer] = back ? a.before : a.after;
        else
            frames = back ? a.framesBefore : a.framesAfter;
    }
    // Serves undo and redo alike: the caller swaps the two lists and sets back to match. It takes
    // the newest action that concerns the layer, and returns false with both lists untouched when
    // there is none.
    bool Step(std::vector<Action>& from, std::vector<Action>& to, const ImageLayer* layer,
              bool back) {
        for (size_t i = from.size(); i-- > 0;) {
            if (!Concerns(from[i], layer)) continue;
            Apply(from[i], back);
            to.push_back(std::move(from[i]));
            from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        return false;
    }
};

ImagePtr NewFrame(Int2 size) {
    auto f = std::make_shared<StoredImage>();
    f->InitializeBlank(size);
    return f;
}

// Runs 1,500 random steps for each of six seeds, doing every step to both the history and the
// model, and compares the two after each one. The trace names the seed and step of a failure,
// which is enough to repeat it.
TEST(HistoryTest, AnyOrderOfStrokesFrameOperationsUndosAndRedosFollowsTheRule) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        Document document;
        History history(document);
        Model model;
        const Int2 size{6, 5};
        // Inserted straight into the document, past the history, so both undo lists start empty
        // and these three frames cannot be undone away.
        for (int i = 0; i < 3; ++i)
            document.InsertFrame(i, NewFrame(size));
        model.frames = document.frames();
        for (const ImagePtr& f : model.frames)
            model.pixels[f->layers[0].get()] = f->layers[0]->tex->bytes();
        int current = 0;
        // A stroke in progress: the model learns of it when it is kept or discarded.
        std::optional<Model::Action> open;

        // Closes the stroke on both sides at the same moment. It must come before anything that
        // makes the history close its stroke by itself, or the model would miss a step and keep an
        // outdated redo list.
        auto closeOpen = [&] {
            if (!open) return;
            history.CloseStroke();
            open->after = open->layer == nullptr ? Pixels{} : model.pixels[open->layer];
            model.Keep(std::move(*open));
            open.reset();
        };
        for (int step = 0; step < 1500; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            // The last step may have shortened the list. It does not become empty, because a work
            // of one frame gets an insertion instead of a removal.
            current = std::clamp(current, 0, document.frameCount() - 1);
            const ImagePtr& frame = document.frames()[static_cast<size_t>(current)];
            const ImageLayer* layer = frame->layers[0].get();
            switch (rng() % 9) {
                case 0:
                case 1: {  // a stroke, or more of the one in progress on the same layer
                    // Drawing again on the same layer carries the open stroke on, even after other
                    // frames were current in between; another layer closes it and starts a new
                    // one.
                    if (!open || open->layer != layer) {
                        closeOpen();
                        history.BeginStroke(frame, frame->layers[0]);
                        open = Model::Action{true, layer, model.pixels[layer], {}, {}, {}};
                    }
                    // With no pixel written, the stroke still has to count as a step and empty the
                    // redo list on both sides.
                    const int n = static_cast<int>(rng() % 4);  // 0: a dropper-like stroke
                    for (int i = 0; i < n; ++i)
                        frame->layers[0]->tex->SetPixel(
                            static_cast<int>(rng() % 6), static_cast<int>(rng() % 5),
                            {static_cast<float>(rng() % 256) / 255.0f, 1, 0, 1});
                    frame->layers[0]->tex->Apply();
                    // Copied while the stroke is still open, because the comparison below runs
                    // after this step too. It also gives closeOpen the stroke's final pixels.
                    model.pixels[layer] = frame->layers[0]->tex->bytes();
                    break;
                }
                case 2:  // the stroke in progress taken back by a pinch
                    // Only when the stroke's own frame is current. The model's lists are left
                    // alone, so a discard that added a step or emptied the redo list would show
                    // up.
                    if (open && open->layer == layer) {
                        ASSERT_TRUE(history.DiscardStroke());
                        model.pixels[layer] = open->before;
                        open.reset();
                    }
                    break;
                case 3: {  // a frame operation
                    // Perform would close the stroke itself; doing it here first puts the stroke
                    // before the frame operation in the model as well.
                    closeOpen();
                    Model::Action a;
                    a.framesBefore = document.frames();
                    const int n = document.frameCount();
                    const int kind = static_cast<int>(rng() % 3);
                    if (kind == 0 || n == 1) {
                        ImagePtr f = NewFrame(size);
                        model.made.push_back(f);
                        model.pixels[f->layers[0].get()] = f->layers[0]->tex->bytes();
                        history.Perform(std::make_unique<InsertFrameCommand>(
                            static_cast<int32_t>(rng() % static_cast<uint32_t>(n + 1)), f));
                    } else if (kind == 1) {
                        history.Perform(std::make_unique<RemoveFrameCommand>(current));
                    } else {
                        const int other = static_cast<int>(rng() % static_cast<uint32_t>(n));
                        // Nothing is performed, so nothing may be kept in the model either.
                        if (other == current) break;
                        history.Perform(std::make_unique<SwapFramesCommand>(current, other));
                    }
                    // Taken from the document, so this step cannot tell whether the operation
                    // itself was right; what it checks is that later undos and redos return to
                    // exactly these lists.
                    a.framesAfter = model.frames = document.frames();
                    model.Keep(std::move(a));
                    break;
                }
                case 4:
                case 5: {
                    closeOpen();
                    const bool did = history.Undo(layer).done;
                    // Both must agree on whether there was anything to take back, as well as on
                    // the result.
                    ASSERT_EQ(did, model.Step(model.undo, model.redo, layer, true));
                    break;
                }
                case 6: {
                    // If a stroke was open, this empties both redo lists, and the redo must then
                    // do nothing.
                    closeOpen();
                    const bool did = history.Redo(layer).done;
                    ASSERT_EQ(did, model.Step(model.redo, model.undo, layer, false));
                    break;
                }
                // Cases 7 and 8. An open stroke is left open on the frame it began on, so later
                // steps can return to it.
                default:  // another frame becomes current
                    current =
                        static_cast<int>(rng() % static_cast<uint32_t>(document.frameCount()));
            }
            // Compares the frames by identity: an undone removal must bring back the same frame,
            // not an equal copy.
            ASSERT_EQ(document.frames(), model.frames);
            for (const auto& [l, p] : model.pixels)
                ASSERT_EQ(l->tex->bytes(), p);
            // Pixels alone would not show a redo list that was emptied too early or too late.
            ASSERT_EQ(history.redoCount(), model.redo.size());
        }
    }
}

TEST(HistoryTest, AStrokeTakenBackLeavesNoStepAndTheRedoListAsItWas) {
    Document document;
    History history(document);
    document.InsertFrame(0, NewFrame({4, 4}));
    const ImagePtr frame = document.frames()[0];
    ImageLayer* layer = frame->layers[0].get();
    history.BeginStroke(frame, frame->layers[0]);
    layer->tex->SetPixel(1, 1, kWhite);
    layer->tex->Apply();
    const Pixels drawn = layer->tex->bytes();
    // The stroke is still open here; Undo closes it into an action and takes that back, which
    // fills the redo list.
    ASSERT_TRUE(history.Undo(layer).done);
    ASSERT_TRUE(history.CanRedo(layer));

    history.BeginStroke(frame, frame->layers[0]);
    // The redo list still holds its action at this point. It is only reported as unavailable while
    // the stroke is open, which is why the discard can bring it back.
    EXPECT_FALSE(history.CanRedo(layer)) << "a stroke in progress is a new action";
    layer->tex->SetPixel(2, 2, kWhite);
    layer->tex->Apply();
    EXPECT_TRUE(history.DiscardStroke());
    EXPECT_EQ(layer->tex->GetPixel(2, 2), kTransparent) << "no mark";
    EXPECT_EQ(history.undoCount(), 0u) << "no step";
    ASSERT_TRUE(history.Redo(layer).done) << "what could be redone before can be still";
    // The redo works from a delta, so it gives the right pixels only if the discard restored the
    // layer exactly.
    EXPECT_EQ(layer->tex->bytes(), drawn);
}

// Fills one frame 2,000 times, then cuts the budget to 64 KiB and undoes whatever is left.
TEST(HistoryTest, TheBudgetForgetsTheOldestStepsAndNeverTheWork) {
    Document document;
    History history(document);
    document.InsertFrame(0, NewFrame({256, 256}));
    const ImagePtr frame = document.frames()[0];
    PixelTexture& tex = *frame->layers[0]->tex;
    // Whole-frame fills in turn, as a bucket makes them (bench/undo_bench.cpp makes 10,000).
    constexpr int kFills = 2000;
    Pixels fill(256 * 256 * 4);
    for (int i = 0; i < kFills; ++i) {
        // Each pass closes the fill before it, so the loop leaves one stroke open for the
        // CloseStroke below.
        history.BeginStroke(frame, frame->layers[0]);
        // The first byte carries the number of the fill, modulo 256, so the checks can read from
        // one pixel which fill is showing. Neighbouring fills always differ, even where 255 wraps
        // to 0.
        for (size_t p = 0; p < fill.size(); p += 4)
            fill[p] = static_cast<uint8_t>(i % 256), fill[p + 2] = 255, fill[p + 3] = 255;
        tex.SetBytes(fill);
        tex.Apply();
    }
    history.CloseStroke();
    EXPECT_LT(history.memoryBytes(), size_t{kFills} * 1024) << "a packed fill costs bytes";
    // The count shows that the default budget of 64 MiB dropped nothing, so the later loss comes
    // from SetBudget alone.
    EXPECT_EQ(history.undoCount(), size_t{kFills});

    history.SetBudget(64 * 1024);
    EXPECT_LE(history.memoryBytes(), 64u * 1024);
    const size_t kept = history.undoCount();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, size_t{kFills});
    const std::vector<uint8_t> last = tex.bytes();
    // The last fill is number 1999, which leaves 207 in the first byte.
    EXPECT_EQ(last[0], (kFills - 1) % 256) << "the work is not touched";
    // What is kept still takes the work back step by step, the newest first.
    for (size_t i = 0; i < kept; ++i)
        ASSERT_TRUE(history.Undo(frame->layers[0].get()).done);
    EXPECT_FALSE(history.Undo(frame->layers[0].get()).done);
    // Undoing every kept fill ends at the newest forgotten one. With 100 kept, that is fill 1899,
    // whose first byte is 107.
    const size_t oldest = kFills - kept - 1;
    EXPECT_EQ(tex.bytes()[0], oldest % 256);
}

// Replaces the only frame by a removal and an insertion, so the work has no frame at all between
// the two commands.
TEST(HistoryTest, AnActionGathersItsCommandsIntoOneStep) {
    Document document;
    History history(document);
    document.InsertFrame(0, NewFrame({2, 2}));
    const ImagePtr blank = document.frames()[0];
    const ImagePtr replacement = NewFrame({8, 8});
    history.BeginAction(blank.get());
    history.Perform(std::make_unique<RemoveFrameCommand>(0));
    history.Perform(std::make_unique<InsertFrameCommand>(0, replacement));
    history.EndAction(replacement.get());
    EXPECT_EQ(history.undoCount(), 1u);
    // The commands are undone in reverse: the replacement goes out first, then the blank frame
    // comes back. The layer given belongs to neither command, but frame operations concern every
    // layer.
    History::Outcome undone = history.Undo(replacement->layers[0].get());
    ASSERT_TRUE(undone.done);
    EXPECT_EQ(undone.shown, blank.get());
    ASSERT_EQ(document.frameCount(), 1);
    EXPECT_EQ(document.frames()[0], blank);
    // Asked from the blank frame's layer this time, since that is the frame now in the work.
    History::Outcome redone = history.Redo(blank->layers[0].get());
    EXPECT_EQ(redone.shown, replacement.get());
    EXPECT_EQ(document.frames()[0], replacement);
}

}  // namespace
}  // namespace bw

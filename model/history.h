#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/command.h"
#include "model/pixel_delta.h"
#include "model/stored_image.h"

namespace bw {

class Document;

// One history of what changed the work, for undo and redo. An action is what one user action
// did: a stroke, or the commands performed while an action was gathered (a frame added, moved,
// deleted...). Undo takes back the newest action that concerns the layer it is given, where
// changes of the frames, layers, palette or canvas concern every layer; redo makes again the
// newest action taken back under the same rule; any new action empties the redo list. Strokes
// are kept as packed deltas of their layer; the history stays within a budget of bytes by
// forgetting its oldest actions, never by touching the work.
class History {
public:
    static constexpr size_t kDefaultBudget = size_t{64} << 20;

    explicit History(Document& document) : document_(document) {}
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // ---- Strokes ----
    // A stroke on `layer` of `frame` begins: undo goes back to its pixels as they are now. The
    // stroke stays open, gathering every later write of the layer, until the next action of the
    // history closes it.
    void BeginStroke(ImagePtr frame, LayerPtr layer);
    bool strokeOpen() const { return stroke_.has_value(); }
    // The frame the open stroke draws on, if one is open.
    const StoredImage* strokeFrame() const { return stroke_ ? stroke_->frame.get() : nullptr; }
    // The layer the open stroke draws on, and its pixels when it began.
    const ImageLayer* strokeLayer() const { return stroke_ ? stroke_->layer.get() : nullptr; }
    const std::vector<uint8_t>* strokeBefore() const {
        return stroke_ ? &stroke_->before : nullptr;
    }
    // Keeps the open stroke as the newest action; the redo list is emptied.
    void CloseStroke();
    // Takes the open stroke back as if it had never begun: its layer gets its pixels back, and
    // nothing is kept, so the redo list is as it was before the stroke began.
    bool DiscardStroke();

    // ---- Other actions ----
    // Carries out the command and keeps it, in the action being gathered or as one of its own.
    void Perform(std::unique_ptr<Command> command);
    // Gathers what is performed until the matching EndAction into one action. `shown` is the
    // frame on the canvas before and after it, which undo and redo show again. Nests; only the
    // outermost pair counts.
    void BeginAction(const StoredImage* shown);
    void EndAction(const StoredImage* shown);
    // An action is being gathered.
    bool gathering() const { return depth_ > 0; }

    // ---- Undo and redo ----
    // What an undo or redo did: nothing, or an action; `shown` is the frame to show after it.
    struct Outcome {
        bool done = false;
        const StoredImage* shown = nullptr;
    };
    Outcome Undo(const ImageLayer* current);
    Outcome Redo(const ImageLayer* current);
    bool CanUndo(const ImageLayer* current) const;
    bool CanRedo(const ImageLayer* current) const;
    // Forgets everything (a work read back from a file starts without history).
    void Clear();

    size_t undoCount() const { return undo_.size() + (stroke_ ? 1 : 0); }
    // The strokes on one layer that undo could take back, the open one included.
    size_t StrokesOn(const ImageLayer* layer) const;
    size_t redoCount() const { return redo_.size(); }
    // The bytes the history holds, and the most it may.
    size_t memoryBytes() const { return bytes_; }
    size_t budget() const { return budget_; }
    void SetBudget(size_t bytes);

private:
    struct Action {
        std::vector<std::unique_ptr<Command>> commands;
        const StoredImage* shownBefore = nullptr;
        const StoredImage* shownAfter = nullptr;
        size_t bytes = 0;
        bool Concerns(const ImageLayer* layer) const;
    };
    struct OpenStroke {
        ImagePtr frame;
        LayerPtr layer;
        std::vector<uint8_t> before;
    };

    void Keep(Action action);
    void Forget();
    static size_t Bytes(const Action& action);

    Document& document_;
    std::optional<OpenStroke> stroke_;
    std::vector<Action> undo_;
    std::vector<Action> redo_;
    std::optional<Action> gathering_;
    int depth_ = 0;
    size_t bytes_ = 0;
    size_t budget_ = kDefaultBudget;
};

// A stroke kept by the history: the packed difference it made to its layer.
class StrokeCommand : public Command {
public:
    StrokeCommand(ImagePtr frame, LayerPtr layer, PixelDelta delta)
        : frame_(std::move(frame)), layer_(std::move(layer)), delta_(std::move(delta)) {}
    void Do(Document& document) override { Flip(document); }
    void Undo(Document& document) override { Flip(document); }
    bool Concerns(const ImageLayer* layer) const override { return layer == layer_.get(); }
    size_t memoryBytes() const override { return sizeof *this + delta_.memoryBytes(); }

private:
    void Flip(Document& document);

    ImagePtr frame_;
    LayerPtr layer_;
    PixelDelta delta_;
};

}  // namespace bw

/*
 * Carries out the layer commands on all frames at once and keeps the document's layer infos in
 * step with them. Add, Remove and Merge shift the layer pointers through InsertSlot and EraseSlot
 * and the infos through InsertInfo and EraseInfo, by the same slot; Swap trades two of each. Each
 * change ends with SetLayers and then LayersChanged, so listeners see frames and infos that agree.
 * Layers move as shared pointers, so undo and redo bring back the same objects, found by the
 * address of their frame.
 */
#include "model/layer_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/compose.h"

namespace bw {
namespace {

constexpr int32_t kSlots = StoredImage::kLayerSlots;

// The constructor leaves the pixels unset, so the zeros are written here, four bytes a pixel: a 4
// x 3 layer takes 48. Widening each side before multiplying keeps the product out of 32-bit
// arithmetic.
LayerPtr Transparent(Int2 size) {
    auto layer = std::make_shared<ImageLayer>(size);
    layer->tex->SetBytes(
        std::vector<uint8_t>(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4, 0));
    layer->tex->Apply();
    return layer;
}

// The copy gets a texture of its own, so drawing on it later leaves the source as it was.
LayerPtr CopyOf(const ImageLayer& from) {
    auto layer = std::make_shared<ImageLayer>(from.size);
    layer->tex->SetBytes(from.tex->bytes());
    layer->tex->Apply();
    layer->visible = from.visible;
    return layer;
}

// Puts `layer` in at `slot`, moving those from the slot up one slot on.
void InsertSlot(StoredImage& frame, int32_t slot, LayerPtr layer) {
    // Runs from the top down so that each layer is moved on before its slot is overwritten: with
    // four slots and `slot` 1, 2 goes to 3, then 1 to 2. Whatever was in the last slot is dropped,
    // so it has to be empty beforehand.
    for (int32_t k = kSlots - 1; k > slot; --k)
        frame.layers[static_cast<size_t>(k)] = std::move(frame.layers[static_cast<size_t>(k - 1)]);
    frame.layers[static_cast<size_t>(slot)] = std::move(layer);
}

// Takes the layer out of `slot`, moving those above it one slot down.
LayerPtr EraseSlot(StoredImage& frame, int32_t slot) {
    // Taken out first, as the loop's first move overwrites this slot.
    LayerPtr gone = std::move(frame.layers[static_cast<size_t>(slot)]);
    for (int32_t k = slot; k + 1 < kSlots; ++k)
        frame.layers[static_cast<size_t>(k)] = std::move(frame.layers[static_cast<size_t>(k + 1)]);
    frame.layers[kSlots - 1] = nullptr;
    return gone;
}

// Works on its own copy of the infos, shifted the way InsertSlot shifts layers; the last entry
// falls off the end.
std::array<LayerInfo, kSlots> InsertInfo(std::array<LayerInfo, kSlots> infos, int32_t slot,
                                         LayerInfo info) {
    for (int32_t k = kSlots - 1; k > slot; --k)
        infos[static_cast<size_t>(k)] = infos[static_cast<size_t>(k - 1)];
    infos[static_cast<size_t>(slot)] = std::move(info);
    return infos;
}

std::array<LayerInfo, kSlots> EraseInfo(std::array<LayerInfo, kSlots> infos, int32_t slot) {
    for (int32_t k = slot; k + 1 < kSlots; ++k)
        infos[static_cast<size_t>(k)] = infos[static_cast<size_t>(k + 1)];
    // Nothing lies above the last slot to move into it, so it goes back to a default name, shown,
    // unlocked and at full opacity.
    infos[kSlots - 1] = LayerInfo{Document::DefaultLayerName(kSlots - 1), true, false, 100};
    return infos;
}

// Compares addresses only and never reads through them. Null means no layer was kept for this
// frame, or that its slot was empty when kept.
LayerPtr Find(const std::vector<std::pair<const StoredImage*, LayerPtr>>& kept,
              const StoredImage* frame) {
    for (const auto& [f, layer] : kept)
        if (f == frame) return layer;
    return nullptr;
}

size_t PixelBytes(const LayerPtr& layer) {
    return layer ? layer->tex->bytes().size() : 0;
}

}  // namespace

// Each frame is searched only from the highest count so far, since a lower slot can't raise it.
// Gaps count as used: a layer in slot 2 alone gives 3. The result is at least 1, even with no
// frames.
int32_t UsedLayerSlots(const Document& document) {
    int32_t used = 0;
    for (const ImagePtr& frame : document.frames())
        for (int32_t k = used; k < kSlots; ++k)
            if (frame->layers[static_cast<size_t>(k)]) used = k + 1;
    return std::max(used, 1);
}

// Layers already there are kept, and a `slots` beyond kSlots is cut to it.
void GiveLayers(StoredImage& frame, int32_t slots) {
    for (int32_t k = 0; k < slots && k < kSlots; ++k)
        if (!frame.layers[static_cast<size_t>(k)])
            frame.layers[static_cast<size_t>(k)] = Transparent(frame.size);
}

std::string NextLayerName(const Document& document) {
    int highest = 0;
    const int32_t used = UsedLayerSlots(document);
    for (int32_t k = 0; k < used; ++k) {
        const std::string& name = document.layers()[static_cast<size_t>(k)].name;
        // The prefix is six characters, so a name of at most ten leaves no more than four digits
        // and std::stoi can't overflow.
        if (name.rfind("Layer ", 0) != 0 || name.size() > 10) continue;
        const std::string digits = name.substr(6);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        highest = std::max(highest, std::stoi(digits));
    }
    // Gaps aren't filled: "Layer 1" and "Layer 7" give "Layer 8", while "Ink" alone gives "Layer
    // 1".
    return "Layer " + std::to_string(highest + 1);
}

// ---- Add ---------------------------------------------------------------------------------------

void AddLayerCommand::Do(Document& document) {
    // A layer in the last slot would be pushed off the end by InsertSlot, so nothing is added once
    // that slot is in use.
    if (slot_ < 0 || slot_ >= kSlots || UsedLayerSlots(document) >= kSlots) return;
    // Read before the loop, because `made_` grows inside it. On redo the layers made the first
    // time are looked up instead of made again.
    const bool first = made_.empty();
    for (const ImagePtr& frame : document.frames()) {
        LayerPtr layer = first ? nullptr : Find(made_, frame.get());
        if (!layer) {
            // Read before the insertion, so `copyOf_` counts slots as they stood then: copying
            // slot 0 into slot 0 leaves the original in slot 1.
            const ImageLayer* source = copyOf_ >= 0 && copyOf_ < kSlots
                                           ? frame->layers[static_cast<size_t>(copyOf_)].get()
                                           : nullptr;
            layer = source ? CopyOf(*source) : Transparent(frame->size);
            made_.emplace_back(frame.get(), layer);
        }
        InsertSlot(*frame, slot_, layer);
    }
    document.SetLayers(InsertInfo(document.layers(), slot_, info_));
    document.LayersChanged();
}

void AddLayerCommand::Undo(Document& document) {
    // The layers leave the frames but live on in `made_`, ready for redo.
    for (const ImagePtr& frame : document.frames())
        EraseSlot(*frame, slot_);
    document.SetLayers(EraseInfo(document.layers(), slot_));
    document.LayersChanged();
}

size_t AddLayerCommand::memoryBytes() const {
    size_t n = sizeof *this;
    for (const auto& [frame, layer] : made_)
        n += PixelBytes(layer);
    return n;
}

// ---- Remove ------------------------------------------------------------------------------------

void RemoveLayerCommand::Do(Document& document) {
    // The work keeps at least one layer slot, so the last one is not removed.
    if (slot_ < 0 || slot_ >= kSlots || UsedLayerSlots(document) <= 1) return;
    info_ = document.layers()[static_cast<size_t>(slot_)];
    // A redo gathers the layers afresh, so entries from the earlier Do must go first.
    removed_.clear();
    for (const ImagePtr& frame : document.frames())
        removed_.emplace_back(frame.get(), EraseSlot(*frame, slot_));
    document.SetLayers(EraseInfo(document.layers(), slot_));
    document.LayersChanged();
}

void RemoveLayerCommand::Undo(Document& document) {
    if (removed_.empty()) return;
    for (const ImagePtr& frame : document.frames()) {
        LayerPtr layer = Find(removed_, frame.get());
        // A frame with no kept layer gets a transparent one, so that the slot is filled in every
        // frame again.
        InsertSlot(*frame, slot_, layer ? layer : Transparent(frame->size));
    }
    document.SetLayers(InsertInfo(document.layers(), slot_, info_));
    document.LayersChanged();
}

size_t RemoveLayerCommand::memoryBytes() const {
    size_t n = sizeof *this;
    for (const auto& [frame, layer] : removed_)
        n += PixelBytes(layer);
    return n;
}

// ---- Swap --------------------------------------------------------------------------------------

void SwapLayersCommand::Do(Document& document) {
    // The same swap made twice restores the order, which is why Undo can simply call Do.
    if (a_ < 0 || b_ < 0 || a_ >= kSlots || b_ >= kSlots || a_ == b_) return;
    for (const ImagePtr& frame : document.frames())
        std::swap(frame->layers[static_cast<size_t>(a_)], frame->layers[static_cast<size_t>(b_)]);
    std::array<LayerInfo, kSlots> infos = document.layers();
    std::swap(infos[static_cast<size_t>(a_)], infos[static_cast<size_t>(b_)]);
    document.SetLayers(infos);
    document.LayersChanged();
}

// ---- Merge -------------------------------------------------------------------------------------

void MergeLayerDownCommand::Do(Document& document) {
    // Slot 0 has no layer below it to merge into.
    if (slot_ < 1 || slot_ >= kSlots) return;
    // Composing happens on the first Do only. A redo puts the same merged layers back, so later
    // steps made on them still find them.
    const bool first = frames_.empty();
    if (first) {
        upperInfo_ = document.layers()[static_cast<size_t>(slot_)];
        for (const ImagePtr& frame : document.frames()) {
            LayerPtr lower = frame->layers[static_cast<size_t>(slot_ - 1)];
            LayerPtr upper = frame->layers[static_cast<size_t>(slot_)];
            if (!lower || !upper) continue;
            auto merged = std::make_shared<ImageLayer>(frame->size);
            merged->visible = lower->visible;
            // Bottom first. The lower layer goes in at 100 because its own opacity stays in its
            // slot's info; the upper's info goes away, so its opacity is worked into the pixels.
            // Opaque blue at 50 over opaque red gives 128 red, 128 blue and alpha 255.
            const ComposeLayer stack[2] = {{lower->tex->bytes().data(), 100},
                                           {upper->tex->bytes().data(), upperInfo_.opacity}};
            std::vector<uint8_t> out(lower->tex->bytes().size());
            ComposeOver(stack, 2, out.size() / 4, out.data());
            merged->tex->SetBytes(out);
            merged->tex->Apply();
            frames_.push_back({frame.get(), lower, upper, merged});
        }
    }
    for (const ImagePtr& frame : document.frames()) {
        for (const Frame& f : frames_) {
            if (f.frame != frame.get()) continue;
            frame->layers[static_cast<size_t>(slot_ - 1)] = f.merged;
            break;
        }
        EraseSlot(*frame, slot_);
    }
    document.SetLayers(EraseInfo(document.layers(), slot_));
    document.LayersChanged();
}

void MergeLayerDownCommand::Undo(Document& document) {
    for (const ImagePtr& frame : document.frames()) {
        const Frame* kept = nullptr;
        for (const Frame& f : frames_)
            if (f.frame == frame.get()) kept = &f;
        // Inserting moves only slots from `slot_` up, so the merged layer is still just below and
        // can then be replaced by the old lower one.
        InsertSlot(*frame, slot_, kept ? kept->upper : Transparent(frame->size));
        if (kept) frame->layers[static_cast<size_t>(slot_ - 1)] = kept->lower;
    }
    document.SetLayers(InsertInfo(document.layers(), slot_, upperInfo_));
    document.LayersChanged();
}

// Counts all three layers of each frame, including those a frame holds at the moment.
size_t MergeLayerDownCommand::memoryBytes() const {
    size_t n = sizeof *this;
    for (const Frame& f : frames_)
        n += PixelBytes(f.lower) + PixelBytes(f.upper) + PixelBytes(f.merged);
    return n;
}

}  // namespace bw

#include "storage/autosave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "storage/float_bits.h"
#include "tools/pixel_tool.h"
#include "ui/animation_menu.h"
#include "ui/notice.h"

namespace bw {
namespace {

uint64_t Bits(float v) {
    return FloatBits(v);
}

uint64_t Pair(int32_t a, int32_t b) {
    return uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b);
}

}  // namespace

Autosave::Autosave() = default;

Autosave::~Autosave() {
    // The writer finishes the write in progress before it goes.
    writer_.reset();
}

void Autosave::Start() {
    Services& services = Services::Get();
    if (!editor || !services.files || services.persistentDataPath.empty()) return;
    files_ = services.files;
    path_ = services.persistentDataPath + "/" + kFileName;
    backupPath_ = services.persistentDataPath + "/" + kBackupName;
    writer_ = std::make_unique<WorkWriter>(background);
    enabled_ = true;
    // The strip's timing starts at its first opening; it is part of the work from the start.
    if (editor->animationMenu && !editor->animationMenu->initialized)
        editor->animationMenu->Initialize();
    Restore();
    // What is on screen now is what the file holds (or the fresh start): nothing to write yet.
    TakeSignature(saved_);
}

void Autosave::Restore() {
    const bool hasWork = files_->FileExists(path_);
    const bool hasBackup = files_->FileExists(backupPath_);
    if (!hasWork && !hasBackup) return;

    auto read = [&](const std::string& path) -> Result<RestoredWork> {
        Result<Bytes> bytes = files_->ReadFileAtMost(path, work_file::kMaxFileBytes);
        if (!bytes) return bytes.error();
        return DecodeWork(*bytes);
    };
    std::string workError;
    if (hasWork) {
        Result<RestoredWork> work = read(path_);
        if (work) {
            Apply(std::move(*work));
            restored_ = Restored::kWork;
            workIsGood_ = true;
            return;
        }
        workError = work.error().message;
    }
    std::string backupError;
    if (hasBackup) {
        Result<RestoredWork> backup = read(backupPath_);
        if (backup) {
            Apply(std::move(*backup));
            restored_ = Restored::kBackup;
            if (hasWork)
                Say("The saved work was damaged; its backup is back.",
                    "Autosave: " + path_ + ": " + workError + "; restored " + backupPath_);
            else
                Say("The work is back from its backup.",
                    "Autosave: no " + path_ + "; restored " + backupPath_);
            return;
        }
        backupError = backup.error().message;
    }
    restored_ = Restored::kNeither;
    std::string line = "Autosave: ";
    if (hasWork) line += path_ + ": " + workError;
    if (hasWork && hasBackup) line += "; ";
    if (hasBackup) line += backupPath_ + ": " + backupError;
    Say("The saved work could not be read; this is a new one.", line + "; starting a new work");
}

void Autosave::Say(const std::string& noticeText, const std::string& logLine) {
    Log::Write(logLine);
    if (notice) notice->Show(noticeText);
}

void Autosave::Apply(RestoredWork work) {
    PixelEditor& e = *editor;
    const WorkSettings& s = work.settings;
    e.images = std::move(work.frames);
    e.SetImage(s.currentImage);

    e.colors = s.colors;
    e.UpdateColorButtons();
    e.SelectColor(s.currentCol);

    const int toolCount = static_cast<int>(e.tools.size());
    if (s.currentTool < toolCount) e.SetTool(s.currentTool);
    if (s.prevTool < toolCount) e.prevTool = s.prevTool;
    for (int i = 0; i < toolCount && i < static_cast<int>(s.toolValues.size()); ++i) {
        PixelTool* tool = e.tools[static_cast<size_t>(i)];
        if (!tool) continue;
        const std::vector<float>& values = s.toolValues[static_cast<size_t>(i)];
        for (size_t j = 0; j < values.size() && j < tool->currentValues.size(); ++j) {
            float v = values[j];
            if (j < tool->settings.size())
                v = std::clamp(v, tool->settings[j].min, tool->settings[j].max);
            tool->currentValues[j] = v;
        }
    }

    if (e.canvasGrid && e.canvasGrid->active() != s.grid) e.ToggleGrid();
    if (e.onionSkin != s.onion) e.OnionButton();

    if (AnimationMenu* menu = e.animationMenu) {
        menu->timing = s.timing;
        if (menu->timingInput) menu->timingInput->SetTextWithoutNotify(FormatInt(s.timing));
    }

    // Written again as they were read until they change.
    for (RestoredWork::Packed& p : work.packed)
        cache_[p.textureId] = {p.version, 0, std::make_shared<PicturePixels>(std::move(p.pixels))};

    e.pasteTex = work.copy;
    const auto paste = static_cast<size_t>(e.pasteToolIndex);
    const std::vector<Button*>& buttons = e.controls.toolButtons;
    if (e.pasteTex && paste < buttons.size() && buttons[paste]) buttons[paste]->interactable = true;
}

void Autosave::TakeSignature(std::vector<uint64_t>& out) const {
    out.clear();
    const PixelEditor& e = *editor;
    for (const ImagePtr& f : e.images) {
        out.push_back(reinterpret_cast<uintptr_t>(f.get()));
        out.push_back(Pair(f->size.x, f->size.y) ^ (f->blank ? 1u << 31 : 0));
        for (const auto& layer : f->layers) {
            if (!layer) {
                out.push_back(0);
                continue;
            }
            out.push_back(layer->tex->id() << 1 | (layer->visible ? 1 : 0));
            out.push_back(layer->tex->appliedVersion());
        }
    }
    out.push_back(Pair(SteadyImage(), e.currentCol));
    out.push_back(Pair(e.currentToolIndex, e.prevTool));
    out.push_back(Pair(e.animationMenu ? e.animationMenu->timing : 0,
                       (e.onionSkin ? 1 : 0) | (e.canvasGrid && e.canvasGrid->active() ? 2 : 0)));
    for (const Rgba& c : e.colors) {
        out.push_back(Bits(c.r) << 32 | Bits(c.g));
        out.push_back(Bits(c.b) << 32 | Bits(c.a));
    }
    for (const PixelTool* tool : e.tools) {
        out.push_back(tool ? tool->currentValues.size() : 0);
        if (tool)
            for (float v : tool->currentValues)
                out.push_back(Bits(v));
    }
    out.push_back(e.pasteTex ? e.pasteTex->id() : 0);
    out.push_back(e.pasteTex ? e.pasteTex->appliedVersion() : 0);
}

int32_t Autosave::SteadyImage() const {
    const bool playing = editor->animationMenu && editor->animationMenu->animating;
    return playing ? imageBeforePlayback_ : editor->currentImage;
}

// The file holds only what a reader accepts. The editor keeps its values in range anyway; a
// value a hair outside (or not a number) is written as the nearest one a reader takes, rather
// than stopping every write of the work.
WorkSettings Autosave::CaptureSettings() const {
    const PixelEditor& e = *editor;
    auto within = [](int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); };
    auto channel = [](float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; };  // NaN: 0
    const int32_t tools = std::clamp(static_cast<int32_t>(e.tools.size()), 1,
                                     static_cast<int32_t>(work_file::kMaxTools));
    WorkSettings s;
    s.currentImage = within(SteadyImage(), 0, static_cast<int32_t>(e.images.size()) - 1);
    s.currentTool = within(e.currentToolIndex, 0, tools - 1);
    s.prevTool = within(e.prevTool, 0, tools - 1);
    s.currentCol = within(e.currentCol, 0, work_file::kSwatches - 1);
    if (e.animationMenu) s.timing = within(e.animationMenu->timing, 1, work_file::kMaxTiming);
    s.grid = e.canvasGrid ? e.canvasGrid->active() : true;
    s.onion = e.onionSkin;
    for (size_t i = 0; i < s.colors.size(); ++i) {
        const Rgba& c = e.colors[i];
        s.colors[i] = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    }
    s.toolValues.resize(static_cast<size_t>(tools));
    for (size_t i = 0; i < e.tools.size() && i < s.toolValues.size(); ++i) {
        if (!e.tools[i]) continue;
        for (float v : e.tools[i]->currentValues) {
            if (s.toolValues[i].size() == work_file::kMaxSettings) break;
            s.toolValues[i].push_back(std::isfinite(v) ? v : 0.0f);
        }
    }
    return s;
}

PicturePixelsPtr Autosave::Pixels(const PixelTexture& texture) {
    CacheEntry& entry = cache_[texture.id()];
    if (!entry.pixels || entry.version != texture.appliedVersion()) {
        entry.pixels = std::make_shared<PicturePixels>(texture);
        entry.version = texture.appliedVersion();
    }
    entry.seen = generation_;
    return entry.pixels;
}

void Autosave::Write() {
    PixelEditor& e = *editor;
    ++generation_;
    WorkWriter::Job job;
    job.ticket = ++nextTicket_;
    job.files = files_;
    job.path = path_;
    job.backupPath = backupPath_;
    job.keepBackup = workIsGood_;
    job.settings = CaptureSettings();
    job.frames.reserve(e.images.size());
    for (const ImagePtr& image : e.images) {
        WorkWriter::Frame f;
        f.size = image->size;
        f.blank = image->blank;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k)
            if (const ImageLayer* layer = image->layers[k].get())
                f.layers[k] = WorkWriter::Layer{layer->visible, Pixels(*layer->tex)};
        job.frames.push_back(std::move(f));
    }
    if (e.pasteTex) {
        job.copySize = e.pasteTex->size();
        job.copy = Pixels(*e.pasteTex);
    }
    // Layers gone from the work (deleted frames, replaced layers) are not kept packed.
    std::erase_if(cache_, [&](const auto& item) { return item.second.seen != generation_; });

    TakeSignature(saved_);
    dirtySince_.reset();
    writer_->Submit(std::move(job));
}

void Autosave::TakeOutcomes() {
    for (WorkWriter::Outcome& out : writer_->TakeOutcomes()) {
        if (out.saved) {
            workIsGood_ = true;
            failing_ = false;
            // The new file is whole; only the backup is older than it should be.
            if (!out.backup && !backupFailing_)
                Log::Write("Autosave: " + out.backup.error().message);
            backupFailing_ = !out.backup;
            continue;
        }
        // Written again at the next try, changed or not.
        saved_.clear();
        retryAt_ = engine().time() + kRetryDelay;
        if (!failing_) {
            failing_ = true;
            Say("The work could not be kept: " + out.saved.error().message,
                "Autosave: " + out.saved.error().message);
        }
    }
}

void Autosave::Update() {
    if (!enabled_) return;
    if (!editor->animationMenu || !editor->animationMenu->animating)
        imageBeforePlayback_ = editor->currentImage;
    TakeOutcomes();
    if (std::optional<std::string> trouble = files_->TakeStorageTrouble())
        Say(*trouble, "Autosave: " + *trouble);
    TakeSignature(now_);
    const double t = engine().time();
    if (now_ == saved_) {
        dirtySince_.reset();
        return;
    }
    if (!dirtySince_) dirtySince_ = t;
    if (t < retryAt_) return;
    const double age = t - *dirtySince_;
    if ((age >= kDelay && !editor->touching) || age >= kLongestDelay) Write();
}

double Autosave::NextFrameDue() const {
    if (!enabled_) return Engine::kNever;
    if (!dirtySince_) {
        std::vector<uint64_t> now;
        TakeSignature(now);
        return now == saved_ ? Engine::kNever : engine().time();
    }
    const double wait = editor->touching ? kLongestDelay : kDelay;
    return std::max(*dirtySince_ + wait, retryAt_);
}

void Autosave::SaveNow() {
    if (!enabled_) return;
    TakeSignature(now_);
    if (now_ != saved_) Write();
    Wait();
}

void Autosave::Wait() {
    if (!enabled_) return;
    writer_->Wait();
    TakeOutcomes();
}

void Autosave::OnApplicationPause(bool paused) {
    if (paused) SaveNow();
}

void Autosave::OnApplicationQuit() {
    SaveNow();
}

}  // namespace bw

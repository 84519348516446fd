/*
 * Drives components frame by frame and resumes their waiting coroutine tasks. StartScene wakes the
 * registered components; after that RunFrame takes the input, processes events, updates the
 * stepped components, resumes due tasks and does the late updates, in that order. Components and
 * widgets may go away in the middle of this, so a removed component leaves a null in the lists and
 * a buried widget waits in the graveyard until the frame's end. NextFrameDue gives the time at
 * which a frame is next needed. The engine is found through one global pointer, so there can be
 * only one at a time.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/event_system.h"

namespace bw {
namespace {
Engine* gCurrent = nullptr;
// Waits that end on a whole number of fixed frames must not slip a frame to rounding.
constexpr double kTimeSlack = 1e-9;
}  // namespace

// ---- Component -------------------------------------------------------------------------------

Component::Component() : alive_(std::make_shared<bool>(true)) {}

// Clears the flag that tasks watch, so that ResumeTasks destroys them instead of resuming them.
// engine_ is null here when the engine went first.
Component::~Component() {
    *alive_ = false;
    if (engine_) engine_->Unregister(this);
}

bool Component::isActive() const {
    return !widget_ || widget_->activeInHierarchy();
}

Engine& Component::engine() const {
    assert(Engine::current());
    return engine_ ? *engine_ : *Engine::current();
}

// By default asks for no frame. A component that changes with time has to override this, or
// NextScheduledFrame does not count it.
double Component::NextFrameDue() const {
    return Engine::kNever;
}

void Component::StartTask(Task task) {
    if (task.done()) return;
    engine().AddTask(std::move(task), alive_);
}

// ---- Tasks -------------------------------------------------------------------------------------

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
    Engine* e = Engine::current();
    // Both conditions must hold, so even a wait of 0 seconds lasts until the next frame. At time
    // 2.0 in frame 120, a wait of 0.5 ends in the first frame from 121 on whose time reaches 2.5.
    h.promise().resumeAtTime = (e ? e->time() : 0) + static_cast<double>(seconds);
    h.promise().resumeAtFrame = (e ? e->frameCount() : 0) + 1;
}

void WaitFrame::await_suspend(Task::Handle h) const noexcept {
    Engine* e = Engine::current();
    h.promise().resumeAtTime = 0;
    h.promise().resumeAtFrame = (e ? e->frameCount() : 0) + 1;
}

// ---- Engine ------------------------------------------------------------------------------------

Engine::Engine(Config config) : config_(config) {
    assert(!gCurrent && "one engine at a time");
    static uint64_t nextSerial = 0;
    serial_ = ++nextSerial;
    gCurrent = this;
    root_ = std::make_unique<ScreenRoot>(config.screenPixels);
    events_ = std::make_unique<EventSystem>(*root_, config.touchMode);
}

Engine::~Engine() {
    // Tasks go first, while the widgets and components they may refer to still exist. The
    // component lists are emptied only after the root, because components that die with it call
    // Unregister.
    for (auto& t : tasks_)
        if (t.handle) t.handle.destroy();
    tasks_.clear();
    graveyard_.clear();
    root_.reset();
    // Components still listed outlive the engine; without this their destructors would call into a
    // dead one.
    for (Component* c : components_)
        if (c) c->engine_ = nullptr;
    components_.clear();
    stepped_.clear();
    events_.reset();
    gCurrent = nullptr;
}

Engine* Engine::current() {
    return gCurrent;
}

void Engine::Register(Component* c) {
    c->engine_ = this;
    c->slot_ = components_.size();
    components_.push_back(c);
    if (c->StepsEachFrame()) {
        c->steppedSlot_ = stepped_.size();
        stepped_.push_back(c);
    }
    // A component made after the scene is up (a clone) wakes at once.
    if (sceneStarted_) c->Awake();
}

void Engine::Unregister(Component* c) {
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        // Set to null, not erased: loops over these lists go by index and may be running now.
        components_[c->slot_] = nullptr;
        gaps_ = true;
    }
    if (c->steppedSlot_ < stepped_.size() && stepped_[c->steppedSlot_] == c) {
        stepped_[c->steppedSlot_] = nullptr;
        gaps_ = true;
    }
    c->slot_ = c->steppedSlot_ = Component::kNoSlot;
}

void Engine::CompactComponents() {
    if (!gaps_) return;
    gaps_ = false;
    // Keeps the order and renumbers the slots: A, null, C becomes A, C, and C's slot goes from 2
    // to 1.
    auto compact = [](std::vector<Component*>& list, size_t Component::*slot) {
        size_t kept = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->*slot = kept;
            list[kept++] = c;
        }
        list.resize(kept);
    };
    compact(components_, &Component::slot_);
    compact(stepped_, &Component::steppedSlot_);
}

void Engine::AddTask(Task task, std::weak_ptr<bool> owner) {
    tasks_.push_back({task.release(), std::move(owner)});
}

size_t Engine::pendingTaskCount() const {
    return tasks_.size();
}

void Engine::Bury(std::unique_ptr<Widget> widget) {
    graveyard_.push_back(std::move(widget));
}

void Engine::StartScene() {
    // Awake and Start may create components of their own; index so the list can grow.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]) components_[i]->Awake();
    // Set only after the loop. A component made by an Awake is reached by the loop itself, and
    // Register would otherwise wake it a second time.
    sceneStarted_ = true;
    for (size_t i = 0; i < stepped_.size(); ++i) {
        Component* c = stepped_[i];
        if (c && !c->started_ && c->isActive()) {
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::RunFrame(float deltaSeconds, const std::vector<RawEvent>& events) {
    ++frame_;
    deltaTime_ = deltaSeconds;
    time_ += static_cast<double>(deltaSeconds);

    input_.BeginFrame(events);
    events_->Process(input_);

    // Fixed before the loop, so a component made during it has its first Update in the next frame.
    size_t count = stepped_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = stepped_[i];
        if (!c || !c->isActive()) continue;
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            // Start may have destroyed c, so the slot is compared before c is touched again.
            if (stepped_[i] != c || !c->isActive()) continue;
        }
        c->Update();
    }

    ResumeTasks();

    count = stepped_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = stepped_[i];
        if (c && c->started_ && c->isActive()) c->LateUpdate();
    }

    CompactComponents();
    graveyard_.clear();
}

double Engine::NextFrameDue() const {
    if (input_.changesByItself()) return time_;
    return NextScheduledFrame();
}

double Engine::NextScheduledFrame() const {
    double due = kNever;
    for (const PendingTask& t : tasks_) {
        if (!t.handle || t.owner.expired()) continue;
        const auto& p = t.handle.promise();
        // A frame-wait is due at the next frame; a seconds-wait when its time has come.
        due = std::min(due, std::max(p.resumeAtTime, time_));
    }
    for (const Component* c : stepped_) {
        if (!c || !c->isActive()) continue;
        // A component that became active has its Start ahead of it, in the next frame.
        due = std::min(due, c->started_ ? c->NextFrameDue() : time_);
    }
    return std::max(due, time_);
}

void Engine::ResumeTasks() {
    // Tasks started while resuming wait for a later frame.
    size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        PendingTask& t = tasks_[i];
        if (!t.handle) continue;
        if (t.owner.expired() || !*t.owner.lock()) {
            t.handle.destroy();
            t.handle = {};
            continue;
        }
        auto& p = t.handle.promise();
        if (frame_ < p.resumeAtFrame) continue;
        if (time_ + kTimeSlack < p.resumeAtTime) continue;
        // Copied out, since resuming may start tasks and make the vector move its elements, which
        // leaves t dangling.
        Task::Handle h = t.handle;
        h.resume();
        if (h.done()) {
            h.destroy();
            tasks_[i].handle = {};  // the vector may have grown; index again
        }
    }
    std::erase_if(tasks_, [](const PendingTask& t) { return !t.handle; });
}

void Engine::SetPaused(bool paused) {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]) components_[i]->OnApplicationPause(paused);
}

void Engine::Quit() {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]) components_[i]->OnApplicationQuit();
}

}  // namespace bw

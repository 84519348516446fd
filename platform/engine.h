#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/input.h"
#include "platform/task.h"
#include "platform/types.h"
#include "platform/widget.h"

namespace bw {

class Engine;
class EventSystem;

// A piece of behaviour that the engine steps: at creation, when the scene starts, once per frame
// and once per frame after all others. Attached to a widget, it runs only while that widget is
// active in the hierarchy; a free component always runs.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Called once when the scene is created (or, for a clone, when it is made).
    virtual void Awake() {}
    // Called once when the scene starts, before the first frame.
    virtual void Start() {}
    // Called once per frame while the component is active.
    virtual void Update() {}
    // Called once per frame after every Update and every resumed task.
    virtual void LateUpdate() {}
    // Called when the application goes to the background (true) or comes back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Called after each frame while the component is active: the engine time at which it needs
    // a frame again (the current time for the very next frame), or Engine::kNever when only
    // input can change what it does.
    virtual double NextFrameDue() const;
    // Called once when the application is about to end, while the whole scene still exists.
    virtual void OnApplicationQuit() {}
    // Called when a template is cloned: a copy for the cloned widget, or null to leave it out.
    virtual std::unique_ptr<Component> CloneFor(const CloneMap& /*map*/) const { return nullptr; }
    // Whether the engine steps it: Start, Update, LateUpdate and NextFrameDue. A component that
    // only answers calls and events (a list row, a thumbnail) says no, and then costs a frame
    // nothing however many of it there are; it still gets Awake, pauses and the quit. Asked once,
    // when the component is attached.
    virtual bool StepsEachFrame() const { return true; }

    Widget* widget() const { return widget_; }
    bool isActive() const;
    Engine& engine() const;

    // Starts a resumable task owned by this component; it is dropped if the component goes.
    void StartTask(Task task);

private:
    friend class Widget;
    friend class Engine;
    static constexpr size_t kNoSlot = ~size_t{0};
    Widget* widget_ = nullptr;
    Engine* engine_ = nullptr;
    std::shared_ptr<bool> alive_;
    bool started_ = false;
    // Places in the engine's lists, so that leaving them costs no search.
    size_t slot_ = kNoSlot, steppedSlot_ = kNoSlot;
};

// The application engine: the frame loop, the scene's widgets and components, resumable tasks,
// frame time and the screen. One engine exists at a time; components find it through current().
class Engine {
public:
    struct Config {
        Int2 screenPixels{1080, 2400};
        float refreshRate = 60;
        bool touchMode = false;  // widget events come from touches rather than the mouse
    };

    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();
    // Different for every engine of the run, even one made where an earlier one was freed.
    uint64_t serial() const { return serial_; }

    ScreenRoot& root() { return *root_; }
    Int2 screenPixels() const { return config_.screenPixels; }
    float refreshRate() const { return config_.refreshRate; }
    bool touchMode() const { return config_.touchMode; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Awake for every component made so far, in creation order, then Start.
    void StartScene();
    bool sceneStarted() const { return sceneStarted_; }

    // One frame: input, widget events, Update, tasks, LateUpdate. Drawing is the backend's.
    void RunFrame(float deltaSeconds, const std::vector<RawEvent>& events);

    // The engine time at which the scene next needs a frame, without new input: the current
    // time when the very next frame matters (the input changes by itself, a task waits one
    // frame, a component counts frames), the earliest seconds-wait or component timer
    // otherwise, and kNever when nothing is scheduled. A pointer held still asks for nothing. A
    // backend that skips frames until then, and runs one as soon as input arrives, behaves as
    // if it had run every frame.
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    double NextFrameDue() const;
    // The same without the input's part: whether tasks and components count frames (the
    // current time), or when they next need one. While they count frames, frames must keep
    // their pace; otherwise a frame may run as soon as input arrives.
    double NextScheduledFrame() const;

    // Tells every component that the app was paused or resumed.
    void SetPaused(bool paused);
    // Tells every component that the app is ending; the program calls it after its last frame.
    void Quit();

    const Input& input() const { return input_; }
    EventSystem& events() { return *events_; }
    // The last frame's duration, and the time and number of frames since the start.
    float deltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    uint64_t frameCount() const { return frame_; }

    // Called by components and tasks.
    void Register(Component* c);
    void Unregister(Component* c);
    void AddTask(Task task, std::weak_ptr<bool> owner);
    void Bury(std::unique_ptr<Widget> widget);
    size_t pendingTaskCount() const;

private:
    struct PendingTask {
        Task::Handle handle;
        std::weak_ptr<bool> owner;
    };
    void ResumeTasks();
    // Closes the gaps components that left made in the lists.
    void CompactComponents();

    Config config_;
    uint64_t serial_ = 0;
    std::unique_ptr<ScreenRoot> root_;
    std::unique_ptr<EventSystem> events_;
    Input input_;
    // Every component in creation order, and those stepped each frame.
    std::vector<Component*> components_;
    std::vector<Component*> stepped_;
    bool gaps_ = false;
    std::vector<PendingTask> tasks_;
    std::vector<std::unique_ptr<Widget>> graveyard_;
    int targetFrameRate_ = 60;
    bool sceneStarted_ = false;
    float deltaTime_ = 0;
    double time_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace bw

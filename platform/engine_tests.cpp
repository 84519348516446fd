/*
 * Runs a whole Engine frame by frame, and an Input without an engine, to pin down step order, task
 * timing, frame scheduling and pointer phases. The engine tests build a few widgets, attach
 * components that append to a shared log, call StartScene and then RunFrame with fixed durations,
 * so the expected times come from adding those durations and not from a real clock. The log is
 * cleared between stages so that a comparison covers just the steps since the last one. The input
 * tests feed raw events through BeginFrame, one call for each frame, and read the state left after
 * it.
 */
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

// Records the order of the engine's steps.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}
    void Awake() override { log_.push_back(name_ + ".awake"); }
    void Start() override { log_.push_back(name_ + ".start"); }
    void Update() override { log_.push_back(name_ + ".update"); }
    void LateUpdate() override { log_.push_back(name_ + ".late"); }
    void OnApplicationPause(bool paused) override {
        log_.push_back(name_ + (paused ? ".pause" : ".resume"));
    }
    void OnApplicationQuit() override { log_.push_back(name_ + ".quit"); }

    // The first entry is logged before the wait and the second once the engine resumes the task,
    // so the frame number in it tells which frame ended the wait.
    Task Wait(float seconds) {
        log_.push_back(name_ + ".task.first");
        co_await WaitSeconds{seconds};
        log_.push_back(name_ + ".task.after@" + std::to_string(engine().frameCount()));
    }
    // After its last tick the task still waits a frame, so it needs one more resume to end: with n
    // = 2, started at frame 0, it ticks at 0 and 1 and finishes in frame 2.
    Task EveryFrame(int n) {
        for (int i = 0; i < n; ++i) {
            log_.push_back(name_ + ".tick@" + std::to_string(engine().frameCount()));
            co_await WaitFrame{};
        }
    }

private:
    // A reference, so that several recorders write into one list and the order between components
    // can be compared.
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(EngineTest, StepsRunInCreationOrderWithTasksBetweenUpdateAndLate) {
    Engine engine({{720, 1280}, 60, false});
    std::vector<std::string> log;
    auto* a = engine.root().Add<Widget>("a")->AddComponent<Recorder>(log, "a");
    engine.root().Add<Widget>("b")->AddComponent<Recorder>(log, "b");
    engine.StartScene();
    // The two passes do not interleave: b has had its Awake before a gets its Start.
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "b.awake", "a.start", "b.start"}));

    log.clear();
    a->StartTask(a->EveryFrame(2));
    EXPECT_EQ(log, (std::vector<std::string>{"a.tick@0"})) << "the first step runs at once";
    log.clear();
    engine.RunFrame(1 / 60.0f, {});
    // The tick reads 1, so the frame counter has already moved on when tasks resume.
    EXPECT_EQ(log,
              (std::vector<std::string>{"a.update", "b.update", "a.tick@1", "a.late", "b.late"}));
}

TEST(EngineTest, SecondsWaitResumesInTheFirstFrameWhoseTimeHasComeEvenOnWholeFrames) {
    Engine engine({{720, 1280}, 60, false});
    std::vector<std::string> log;
    auto* a = engine.root().Add<Widget>()->AddComponent<Recorder>(log, "a");
    engine.StartScene();
    a->StartTask(a->Wait(0.04f));  // 2.4 frames at 60 fps: the third frame
    a->StartTask(a->Wait(0.1f));   // exactly 6 frames: the sixth, not the seventh
    // Eight frames go past the longer wait, so a task resumed one frame late would show up as @7
    // rather than be missing from the log.
    for (int i = 0; i < 8; ++i)
        engine.RunFrame(1 / 60.0f, {});
    std::vector<std::string> resumed;
    // The log also holds the update and late entries of all eight frames; only the resumptions
    // matter here.
    for (auto& l : log)
        if (l.find(".task.after") != std::string::npos) resumed.push_back(l);
    EXPECT_EQ(resumed, (std::vector<std::string>{"a.task.after@3", "a.task.after@6"}));
    EXPECT_EQ(engine.pendingTaskCount(), 0u);
}

TEST(EngineTest, InactiveWidgetsSkipStepsAndDestroyedOwnersDropTheirTasks) {
    Engine engine({{720, 1280}, 60, false});
    std::vector<std::string> log;
    auto* w = engine.root().Add<Widget>();
    auto* a = w->AddComponent<Recorder>(log, "a");
    engine.StartScene();
    // Hidden after StartScene, so awake and start are already logged and the cleared log can show
    // whether a frame steps it.
    w->SetActive(false);
    log.clear();
    engine.RunFrame(1 / 60.0f, {});
    EXPECT_TRUE(log.empty());

    w->SetActive(true);
    // The wait is three frames long and five are run below, so the task would have resumed had its
    // owner stayed.
    a->StartTask(a->Wait(0.05f));
    w->Destroy();
    for (int i = 0; i < 5; ++i)
        engine.RunFrame(1 / 60.0f, {});
    for (auto& l : log)
        EXPECT_EQ(l.find("task.after"), std::string::npos) << l;
    // A silent log alone would not show that the task was dropped; the count does.
    EXPECT_EQ(engine.pendingTaskCount(), 0u);
}

// Wants a frame at a time of its own choosing.
class Timer : public Component {
public:
    // Starts at kNever so that the timer has no say until a test sets a time.
    double due = Engine::kNever;
    double NextFrameDue() const override { return due; }
};

TEST(EngineTest, TellsWhenTheNextFrameIsDue) {
    Engine engine({{720, 1280}, 60, false});
    std::vector<std::string> log;
    auto* a = engine.root().Add<Widget>()->AddComponent<Recorder>(log, "a");
    auto* timerHolder = engine.root().Add<Widget>();
    auto* timer = timerHolder->AddComponent<Timer>();
    engine.StartScene();
    // One frame of half a second puts the clock at 0.5, so the wait of 0.25 started next is due at
    // 0.75.
    engine.RunFrame(0.5f, {});
    EXPECT_EQ(engine.NextFrameDue(), Engine::kNever) << "nothing scheduled, nothing held";

    a->StartTask(a->Wait(0.25f));
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), 0.75) << "a seconds-wait is due at its time";
    timer->due = 0.6;
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), 0.6) << "the earliest wins";
    timerHolder->SetActive(false);
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), 0.75) << "an inactive component asks for nothing";
    a->StartTask(a->EveryFrame(2));
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), 0.5) << "a frame-wait wants the very next frame";
    // The ticks come at the start and in the first two frames; the third resume ends the task. The
    // clock is then near 0.53, still short of the 0.75 wait.
    for (int i = 0; i < 3; ++i)
        engine.RunFrame(0.01f, {});
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), 0.75) << "the frame-wait has ended";

    engine.RunFrame(0.01f, {RawEvent::Make(RawEvent::Kind::MouseDown, 0, {5, 5})});
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), engine.time()) << "a held button wants every frame";
    // The release is an edge that lasts one frame, so another frame must run to clear it; after
    // the empty frame below the seconds-wait is again the next thing due.
    engine.RunFrame(0.01f, {RawEvent::Make(RawEvent::Kind::MouseUp, 0, {5, 5})});
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), engine.time()) << "and the frame that reports the up";
    engine.RunFrame(0.01f, {});
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), 0.75);
}

// The app's end reaches every component, also one whose widget is hidden: it is the last chance
// to keep what the user made.
TEST(EngineTest, PauseResumeAndQuitReachEveryComponentInCreationOrder) {
    Engine engine({{720, 1280}, 60, false});
    std::vector<std::string> log;
    engine.root().Add<Widget>("a")->AddComponent<Recorder>(log, "a");
    auto* hidden = engine.root().Add<Widget>("b");
    hidden->AddComponent<Recorder>(log, "b");
    engine.StartScene();
    // Hidden after the start; unlike Update, the pause and quit calls below must still reach it.
    hidden->SetActive(false);
    log.clear();
    engine.SetPaused(true);
    engine.SetPaused(false);
    engine.Quit();
    EXPECT_EQ(log, (std::vector<std::string>{"a.pause", "b.pause", "a.resume", "b.resume", "a.quit",
                                             "b.quit"}));
}

TEST(InputTest, TouchPhasesAndOrder) {
    Input in;
    using K = RawEvent::Kind;
    in.BeginFrame({RawEvent::Make(K::FingerDown, 5, {10, 10})});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // The second finger has the lower id, so an order by id would put it first and fail the check
    // below.
    in.BeginFrame({RawEvent::Make(K::FingerDown, 2, {50, 50})});
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, 5) << "touch 0 is the oldest finger";
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.BeginFrame(
        {RawEvent::Make(K::FingerMove, 5, {12, 10}), RawEvent::Make(K::FingerUp, 2, {50, 50})});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended) << "an ending finger is listed once more";
    in.BeginFrame({});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 5);
}

TEST(InputTest, PressAndReleaseInOneFrameAreSeenOverTwoFrames) {
    Input in;
    using K = RawEvent::Kind;
    // Both edges arrive in one batch; the release has to be held back a frame, or a reader that
    // looks once a frame would miss the press.
    in.BeginFrame({RawEvent::Make(K::FingerDown, 1, {1, 1}), RawEvent::Make(K::FingerUp, 1, {1, 1}),
                   RawEvent::Make(K::MouseDown, 0, {3, 4}), RawEvent::Make(K::MouseUp, 0, {3, 4})});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_FALSE(in.GetMouseButtonUp(0));
    in.BeginFrame({});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    in.BeginFrame({});
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.GetMouseButtonUp(0));
}

}  // namespace
}  // namespace bw

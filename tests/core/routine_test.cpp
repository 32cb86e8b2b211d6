/*
 * Checks routines and delayed calls by stepping a scene in quarter-second frames and reading the
 * order of entries in the shared journal. Runner supplies the coroutines and plain operations,
 * which write an entry whenever they run; frame markers then show in which frame each one resumed.
 * Routine waits in seconds follow real time, while delayed calls follow scaled time. The remaining
 * tests cover stopping, cancelling and destruction, including when a routine's frame is released.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/kernel/log.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

using Strings = std::vector<std::string>;

class Runner : public Component {
 public:
  static const ComponentType& StaticType() {
    // Names registered here are what StartRoutine and Invoke look up. Blink and Tick return a
    // Routine and can be started by name; Ping, Pong and Doom are plain operations that can only
    // be invoked. Countdown and the other routines are absent, so tests start them from a call and
    // they run unnamed.
    static const ComponentType type = ComponentType::Builder<Runner>("Runner")
                                          .Operation("Blink", &Runner::Blink)
                                          .Operation("Tick", &Runner::Tick)
                                          .Operation("Ping", &Runner::Ping)
                                          .Operation("Pong", &Runner::Pong)
                                          .Operation("Doom", &Runner::Doom)
                                          .Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }

  void Say(std::string_view what) { Note(Owner().Name() + "." + std::string(what)); }

  Routine Blink() {
    for (;;) {
      Say("Blink");
      co_await WaitSeconds{0.25f};
    }
  }
  Routine Tick() {
    for (;;) {
      Say("Tick");
      co_await WaitSeconds{0.25f};
    }
  }
  Routine Countdown(float seconds) {
    Say("Start");
    co_await WaitSeconds{seconds};
    Say("Done");
  }
  Routine EndOfFrames(int times) {
    for (int i = 0; i < times; ++i) {
      co_await WaitEndOfFrame{};
      Say("EndOfFrame");
    }
  }
  // Taken by value, so the coroutine frame owns a share of the load until the routine ends; the
  // use count in the test relies on it.
  Routine AwaitLoad(std::shared_ptr<const LoadOperation> load) {
    Say("Loading");
    co_await WaitLevelLoad{load};
    Say("Loaded");
  }
  // Its frame holds a guard that writes back into its host when the routine ends.
  struct Busy {
    Runner* self;
    ~Busy() {
      self->busy = false;
      ++released;
    }
  };
  // The guard lives in the coroutine frame, so destroying the routine while it is suspended runs
  // ~Busy without ever reaching "Free". The guard writes to this Runner, so the frame has to go
  // before the component does.
  Routine HoldBusy() {
    Busy guard{this};
    busy = true;
    Say("Busy");
    co_await WaitSeconds{10};
    Say("Free");
  }

  void Ping() { Say("Ping"); }
  void Pong() { Say("Pong"); }
  // Destroys `doomed` (its object, with doomWholeObject).
  void Doom() {
    // The handle turns false once its component is destroyed, so a late call does nothing.
    if (!doomed) return;
    if (doomWholeObject) {
      GetScene().Destroy(doomed->Owner());
    } else {
      GetScene().Destroy(*doomed);
    }
  }

  Handle<Runner> doomed;
  bool doomWholeObject = false;
  bool busy = false;
  // Static, so it can still be read after the Runner that held the guard is gone; the fixture
  // resets it for each test.
  static inline int released = 0;  // Busy guards destroyed
};

class Routines : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Runner::released = 0;
  }
  Runner& Make(std::string name, SceneObject* parent = nullptr) {
    return scene.CreateObject(std::move(name), parent).AddComponent<Runner>();
  }
};

TEST_F(Routines, FirstStepRunsAtOnceWhenStarted) {
  Runner& r = Make("R");
  r.StartRoutine(r.Countdown(1));
  EXPECT_EQ(Journal(), Strings({"R.Start"}));
  EXPECT_TRUE(r.StartRoutine("Blink"));
  EXPECT_EQ(Journal(), Strings({"R.Start", "R.Blink"}));
}

class WaitSecondsAtScale : public Routines, public ::testing::WithParamInterface<float> {};

TEST_P(WaitSecondsAtScale, CountsRealTime) {
  scene.GetTime().timeScale = GetParam();
  // At scale 0.5 these two frames leave real time at 0.5 s and scaled time at 0.25 s. The
  // one-second wait starts there and ends at 1.5 s of real time, which is frame 6 at any scale.
  Step(2);  // scaled and real time part ways
  Runner& r = Make("R");
  r.StartRoutine(r.Countdown(1));
  Step(3);
  EXPECT_EQ(CountOf("R.Done"), 0);
  Step();
  EXPECT_EQ(CountOf("R.Done"), 1);
  EXPECT_EQ(IndexOf("R.Done"), IndexOf("#6") + 1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, WaitSecondsAtScale, ::testing::Values(0.0f, 0.5f, 1.0f, 3.0f));

TEST_F(Routines, WaitEndOfFrameResumesAfterThatFramesPerFrameSteps) {
  Recorder& before = Spawn("Before");
  Runner& r = Make("R");
  Spawn("After");
  before.onFrame = [&](Recorder& self) {
    // Started from inside frame 1, before After has had its step, so the first wait must still end
    // in that same frame. The three resumptions fall in frames 1, 2 and 3.
    if (self.GetTime().frameCount == 1) r.StartRoutine(r.EndOfFrames(3));
  };
  // The fourth frame supplies the "#4" marker that bounds frame 3, and shows that no further
  // resumption follows.
  Step(4);
  EXPECT_EQ(CountOf("R.EndOfFrame"), 3);
  for (int frame = 1; frame <= 3; ++frame) {
    int start = IndexOf("#" + std::to_string(frame));
    int end = IndexOf("#" + std::to_string(frame + 1));
    int resumed = IndexOf("R.EndOfFrame", start);
    EXPECT_LT(resumed, end) << "once in frame " << frame;
    EXPECT_GT(resumed, IndexOf("Before.Frame", start)) << frame;
    EXPECT_GT(resumed, IndexOf("After.Frame", start)) << frame;
  }
}

TEST_F(Routines, WaitEndOfFrameStartedBetweenFramesResumesAtTheNextFramesEnd) {
  Spawn("Other");
  Runner& r = Make("R");
  Step();
  r.StartRoutine(r.EndOfFrames(1));
  EXPECT_EQ(CountOf("R.EndOfFrame"), 0);
  Step();
  EXPECT_EQ(IndexOf("R.EndOfFrame"), IndexOf("Other.Frame", IndexOf("#2")) + 1);
}

TEST_F(Routines, WaitLevelLoadResumesOnceTheLoadFinishes) {
  Runner& r = Make("R");
  auto load = std::make_shared<LoadOperation>();
  r.StartRoutine(r.AwaitLoad(load));
  Step(4);
  EXPECT_EQ(CountOf("R.Loaded"), 0);
  // Finished between frames 4 and 5, so the routine resumes in frame 5, directly after its marker.
  load->Finish();
  Step(3);
  EXPECT_EQ(CountOf("R.Loaded"), 1);
  EXPECT_EQ(IndexOf("R.Loaded"), IndexOf("#5") + 1);
  EXPECT_EQ(scene.PendingRoutineCount(), 0u);
  EXPECT_EQ(load.use_count(), 1) << "the ended routine let go of the load, once";
}

TEST_F(Routines, StopRoutineStopsOnlyThatNameOnThatComponent) {
  Runner& a = Make("A");
  Runner& b = Make("B");
  a.StartRoutine("Blink");
  a.StartRoutine("Blink");
  a.StartRoutine("Tick");
  b.StartRoutine("Blink");
  a.StartRoutine(a.Countdown(50));  // unnamed
  a.StopRoutine("Blink");
  // Each start already wrote an entry with its first step; clearing leaves only what the next
  // frames resume.
  Journal().clear();
  Step(2);
  EXPECT_EQ(CountOf("A.Blink"), 0);
  EXPECT_EQ(CountOf("A.Tick"), 2);
  EXPECT_EQ(CountOf("B.Blink"), 2);

  a.StopAllRoutines();
  Journal().clear();
  // The 50 second countdown would end after 200 frames, so 400 would show its "Done" if it were
  // still running.
  Step(400);
  EXPECT_EQ(EntriesOf("A."), Strings()) << "the unnamed one stopped too";
  EXPECT_EQ(CountOf("B.Blink"), 400);

  Log::StartCapture();
  EXPECT_FALSE(a.StartRoutine("Ping")) << "not a routine";
  EXPECT_FALSE(a.StartRoutine("Nothing"));
  // Each refused start logs one line: Ping is registered but is no routine, and Nothing is not
  // registered.
  EXPECT_EQ(Log::TakeCaptured().size(), 2u);
  Log::StopCapture();
}

struct Ending {
  const char* name;
  bool destroyMethodOwner;  // else the host
  bool wholeObject;         // else just the component
};

class RoutineEnds : public Routines, public ::testing::WithParamInterface<Ending> {};

// The destruction comes from a delayed call, after the frame's routines have run.
TEST_P(RoutineEnds, WithItsHostOrMethodOwnerAndReleasesItsFrameAtOnce) {
  const Ending& c = GetParam();
  Runner& host = Make("Host");
  Runner& owner = Make("Owner");
  // The coroutine is a method of owner but is run by host. Passing &owner ties the routine to
  // both, so destroying either one ends it.
  host.StartRoutine(owner.HoldBusy(), &owner);
  ASSERT_TRUE(owner.busy);

  Runner& killer = Make("Killer");
  killer.doomed = Handle<Runner>(c.destroyMethodOwner ? &owner : &host);
  killer.doomWholeObject = c.wholeObject;
  // Due after one frame at the default time scale. The killer is a third object, so it outlives
  // whichever of the two it destroys.
  killer.Invoke("Doom", 0.25f);
  Step();
  EXPECT_FALSE(killer.doomed);
  EXPECT_EQ(Runner::released, 1) << "the frame goes with the component, while the component is still there";
  // 25 seconds, well past the 10 second wait, so a routine that had survived would have written
  // "Free".
  Step(100);
  EXPECT_EQ(CountOf("Owner.Free"), 0);
  EXPECT_EQ(scene.PendingRoutineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineEnds,
                         ::testing::Values(Ending{"HostObject", false, true}, Ending{"HostComponent", false, false},
                                           Ending{"OwnerObject", true, true}, Ending{"OwnerComponent", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, HostDestroyedDuringTheFrameIsNotResumedThatFrame) {
  Runner& r = Make("R");
  Recorder& killer = Spawn("Killer");
  r.StartRoutine(r.EndOfFrames(5));
  killer.onFrame = [&](Recorder& self) {
    // The frame check makes this run once, so r is not used again after its object is destroyed.
    if (self.GetTime().frameCount == 1) scene.Destroy(r.Owner());
  };
  Step(2);
  EXPECT_EQ(CountOf("R.EndOfFrame"), 0);
}

class DelayedCalls : public Routines {};

struct ScaleCase {
  float timeScale;
  int frame;  // the frame in which a call due in 1 second runs, at 0.25 s a frame
};

// The frame is the delay divided by the scaled step: 1 / (0.25 * 2) gives frame 2, and 1 / (0.25 *
// 0.5) gives frame 8.
class DelayedCallAtScale : public Routines, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DelayedCallAtScale, RunsOnceTheScaledSecondsHavePassed) {
  scene.GetTime().timeScale = GetParam().timeScale;
  Runner& r = Make("R");
  r.Invoke("Ping", 1);
  EXPECT_TRUE(r.IsInvoking("Ping"));
  Step(GetParam().frame - 1);
  EXPECT_EQ(CountOf("R.Ping"), 0);
  // Runs past the due frame to show that the call happens once and does not repeat. At scale 4 the
  // step before this one covers zero frames, as the call is due in frame 1.
  Step(GetParam().frame + 2);
  EXPECT_EQ(CountOf("R.Ping"), 1);
  EXPECT_EQ(IndexOf("R.Ping"), IndexOf("#" + std::to_string(GetParam().frame)) + 1);
  EXPECT_FALSE(r.IsInvoking("Ping"));
}

INSTANTIATE_TEST_SUITE_P(TimeScales, DelayedCallAtScale,
                         ::testing::Values(ScaleCase{1, 4}, ScaleCase{2, 2}, ScaleCase{0.5f, 8}, ScaleCase{4, 1}));

TEST_F(DelayedCalls, NeverRunAtTimeScaleZero) {
  scene.GetTime().timeScale = 0;
  Runner& r = Make("R");
  r.Invoke("Ping", 0.25f);
  Step(200);
  EXPECT_EQ(CountOf("R.Ping"), 0);
  EXPECT_TRUE(r.IsInvoking("Ping"));
  // The 200 frames added no scaled time, so the full 0.25 s is still owed and a single frame at
  // scale 1 pays it.
  scene.GetTime().timeScale = 1;
  Step();
  EXPECT_EQ(CountOf("R.Ping"), 1);
}

TEST_F(DelayedCalls, CancelInvokeCancelsEveryCallOfThatNameOnThatComponentOnly) {
  Runner& a = Make("A");
  Runner& b = Make("B");
  a.Invoke("Ping", 0.25f);
  a.Invoke("Ping", 0.5f);
  a.Invoke("Pong", 0.5f);
  b.Invoke("Ping", 0.5f);
  a.CancelInvoke("Ping");
  EXPECT_FALSE(a.IsInvoking("Ping"));
  EXPECT_TRUE(b.IsInvoking("Ping"));
  Step(4);
  EXPECT_EQ(CountOf("A.Ping"), 0);
  EXPECT_EQ(CountOf("A.Pong"), 1);
  EXPECT_EQ(CountOf("B.Ping"), 1);
}

TEST_F(DelayedCalls, CallOnADestroyedComponentIsSkipped) {
  Runner& a = Make("A");
  Runner& b = Make("B");
  a.Invoke("Ping", 0.5f);
  b.Invoke("Ping", 0.5f);
  // Half the delay passes first, so both calls are still pending when one loses its whole object
  // and the other just its component.
  Step();
  scene.Destroy(a.Owner());
  scene.Destroy(b);
  Step(4);
  EXPECT_EQ(EntriesOf("A."), Strings());
  EXPECT_EQ(EntriesOf("B."), Strings());
  EXPECT_EQ(scene.PendingDelayedCallCount(), 0u);
}

TEST_F(DelayedCalls, UnknownNameSchedulesNothing) {
  Runner& r = Make("R");
  Log::StartCapture();
  r.Invoke("Blink", 0.25f);  // a routine, not a plain operation
  r.Invoke("Nothing", 0.25f);
  EXPECT_EQ(Log::TakeCaptured().size(), 2u);
  Log::StopCapture();
  EXPECT_EQ(scene.PendingDelayedCallCount(), 0u);
}

}  // namespace
}  // namespace seeker::testing

// The host's devices: the frame exchange between a capture thread and the main
// thread, the test-pattern and V4L2 cameras (this machine has no camera: the
// V4L2 path is tested on what is not one), permission, the scripted gyroscope
// and the recording overlay.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/kernel/log.h"
#include "host/camera.h"
#include "host/gyroscope.h"
#include "host/recording_overlay.h"

namespace seeker::testing {
namespace {

TEST(FrameExchange, TakesOnlyAFreshFrameBySwappingBuffers) {
  FrameExchange exchange;
  std::vector<std::uint8_t> pixels(16, 0);
  int w = 0, h = 0;
  EXPECT_FALSE(exchange.Take(pixels, w, h)) << "nothing published yet";

  exchange.Back().assign(16, 7);
  exchange.Publish(2, 2);
  exchange.Back().assign(16, 9);  // an older frame replaced by a newer one before a take
  exchange.Publish(2, 2);
  const std::uint8_t* before = pixels.data();
  ASSERT_TRUE(exchange.Take(pixels, w, h));
  EXPECT_EQ(pixels[0], 9) << "the newest frame wins";
  EXPECT_NE(pixels.data(), before) << "handed over by a swap, not a copy";
  EXPECT_EQ(w, 2);
  EXPECT_FALSE(exchange.Take(pixels, w, h)) << "a frame is taken once";
}

TEST(TestPattern, BarsMoveAndTheCounterIsDrawnTopLeft) {
  std::vector<std::uint8_t> a(320 * 240 * 4), b(320 * 240 * 4);
  DrawTestPattern(a, 320, 240, 0);
  DrawTestPattern(b, 320, 240, 5);
  EXPECT_NE(a, b);
  // Row 200 is below the counter: bars only; the first bar is white at frame 0.
  const std::size_t px = (200 * 320 + 0) * 4;
  EXPECT_EQ(a[px], 255);
  EXPECT_EQ(a[px + 3], 255);
  // The counter strip is white with black digit pixels.
  bool black = false;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 16; ++x) black |= a[(y * 320 + x) * 4] == 0 && a[(y * 320 + x) * 4 + 1] == 0;
  EXPECT_TRUE(black);
}

class Cameras : public ::testing::Test {
 protected:
  void SetUp() override { Log::StartCapture(); }
  void TearDown() override { Log::StopCapture(); }

  static bool WaitForFrame(HostCamera& camera, CameraTexture& texture, std::int64_t count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      camera.Advance();
      if (texture.FrameCount() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  static std::string Logged() {
    std::string all;
    for (const auto& l : Log::TakeCaptured()) all += l.text + "\n";
    return all;
  }
};

TEST_F(Cameras, TestPatternFeedDeliversFramesAtTheRequestedSizeAndStops) {
  HostCamera camera(CameraSettings{.device = "test"});
  auto devices = camera.Devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, HostCamera::kTestPatternName);
  CameraTexture* feed = camera.CreateTexture(devices[0].name, 320, 240, 24);
  ASSERT_NE(feed, nullptr);
  EXPECT_FALSE(feed->IsPlaying());
  feed->Play();
  EXPECT_TRUE(feed->IsPlaying());
  ASSERT_TRUE(WaitForFrame(camera, *feed, 2));
  EXPECT_EQ(feed->Width(), 320);
  EXPECT_EQ(feed->Height(), 240);
  EXPECT_EQ(feed->Pixels().size(), 320u * 240 * 4);
  feed->Stop();
  EXPECT_FALSE(feed->IsPlaying());
  feed->Play();
  EXPECT_TRUE(WaitForFrame(camera, *feed, feed->FrameCount() + 1)) << "a stopped feed starts again";
  camera.ReleaseAll();
}

// Scripted cameras by name: listed as named, each a test pattern, and every request the game
// makes is counted, those of feeds that went with their level too.
TEST_F(Cameras, NamedCamerasAreListedAsNamedAndWhatTheGameAsksIsCounted) {
  HostCamera camera(CameraSettings{.named = {"BackCam", "FrontCam"}});
  std::vector<std::string> names;
  for (const auto& d : camera.Devices()) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BackCam", "FrontCam"}));
  EXPECT_EQ(camera.CreateTexture(HostCamera::kTestPatternName, 320, 240, 24), nullptr) << "only the named ones";

  camera.RequestPermission();
  camera.RequestPermission();
  CameraTexture* feed = camera.CreateTexture("FrontCam", 8, 5000, 30);
  ASSERT_NE(feed, nullptr);
  const HostCameraTexture& front = *camera.Textures().back();
  EXPECT_EQ(feed->DeviceName(), "FrontCam");
  EXPECT_EQ(front.RequestedWidth(), 8);
  EXPECT_EQ(front.RequestedHeight(), 5000);
  EXPECT_EQ(feed->RequestedFps(), 30);
  EXPECT_EQ(feed->Width(), 16) << "the texture's own size is kept to what a device gives";
  EXPECT_EQ(feed->Height(), 4096);

  feed->Stop();  // stopped already: not a stop
  feed->Play();
  feed->Play();  // playing already: not a start
  feed->Stop();
  feed->Play();
  EXPECT_EQ(front.Starts(), 2);
  EXPECT_EQ(front.Stops(), 1);
  camera.ReleaseAll();  // playing as its level goes: neither a start nor a stop
  const CameraCounts counts = camera.Counts();
  EXPECT_EQ(counts.permissionRequests, 2);
  EXPECT_EQ(counts.feeds, 1);
  EXPECT_EQ(counts.starts, 2);
  EXPECT_EQ(counts.stops, 1);
}

struct BadDevice {
  const char* path;
  const char* says;
};

class V4l2Failures : public Cameras, public ::testing::WithParamInterface<BadDevice> {};

TEST_P(V4l2Failures, AreReportedAndNeverStartAFeed) {
  HostCamera camera(CameraSettings{.device = GetParam().path});
  CameraTexture* feed = camera.CreateTexture(GetParam().path, 320, 240, 24);
  ASSERT_NE(feed, nullptr);
  auto start = std::chrono::steady_clock::now();
  feed->Play();
  camera.Advance();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no hang";
  EXPECT_FALSE(feed->IsPlaying());
  std::string log = Logged();
  EXPECT_NE(log.find("Camera \"" + std::string(GetParam().path) + "\" cannot start: "), std::string::npos) << log;
  EXPECT_NE(log.find(GetParam().says), std::string::npos) << log;
  EXPECT_NE(feed->Problem().find(GetParam().says), std::string::npos) << feed->Problem();
  feed->Stop();  // stopping what never started is harmless
}

INSTANTIATE_TEST_SUITE_P(Paths, V4l2Failures,
                         ::testing::Values(BadDevice{"/dev/video97", "does not exist"},
                                           BadDevice{"/dev/null", "is not a camera device"},
                                           // Character devices of other kinds: never opened for capture.
                                           BadDevice{"/dev/tty", "is not a camera device"},
                                           BadDevice{"/dev/zero", "is not a camera device"},
                                           BadDevice{"/etc/hostname", "is not a camera device"},
                                           BadDevice{"/tmp", "is not a camera device"}));

// A camera that gives two frames and then goes away, as an unplugged one does.
class VanishingSource : public CaptureSource {
 public:
  bool Open(int, int, int, std::string&) override { return true; }
  Result Capture(std::vector<std::uint8_t>& rgba, int& w, int& h, std::string& error) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (frames_++ < 2) {
      rgba.assign(4 * 4 * 4, 200);
      w = h = 4;
      return Result::Frame;
    }
    error = "/dev/video0 was unplugged";
    return Result::Lost;
  }
  void Close() override {}

 private:
  int frames_ = 0;
};

TEST_F(Cameras, UnpluggedMidFeedStopsWithALineAndKeepsTheLastFrame) {
  HostCameraTexture feed("Phone camera", 4, 4, 24, std::make_unique<VanishingSource>());
  feed.Play();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (feed.IsPlaying() && std::chrono::steady_clock::now() < until) {
    feed.Advance();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(feed.IsPlaying());
  EXPECT_GE(feed.FrameCount(), 1);
  EXPECT_EQ(feed.Pixels()[0], 200);
  EXPECT_NE(Logged().find("Camera \"Phone camera\" stopped: /dev/video0 was unplugged"), std::string::npos);
  EXPECT_EQ(feed.Problem(), "stopped: /dev/video0 was unplugged");
}

// Counts what the texture asks of its device.
class CountingSource : public CaptureSource {
 public:
  struct Counts {
    int opens = 0;
    int closes = 0;
  };
  explicit CountingSource(Counts& counts) : counts_(counts) {}
  bool Open(int, int, int, std::string&) override {
    ++counts_.opens;
    return true;
  }
  Result Capture(std::vector<std::uint8_t>& rgba, int& w, int& h, std::string&) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    rgba.assign(4 * 4 * 4, 100);
    w = h = 4;
    return Result::Frame;
  }
  void Close() override { ++counts_.closes; }

 private:
  Counts& counts_;
};

TEST_F(Cameras, AStoppedFeedLetsGoOfItsDeviceAndOpensItAgainToPlay) {
  CountingSource::Counts counts;
  {
    HostCameraTexture feed("Phone camera", 4, 4, 24, std::make_unique<CountingSource>(counts));
    feed.Play();
    feed.Stop();
    EXPECT_EQ(counts.opens, 1);
    EXPECT_EQ(counts.closes, 1) << "stopped, the device is free for others";
    feed.Stop();
    EXPECT_EQ(counts.closes, 1);
    feed.Play();
    EXPECT_TRUE(feed.IsPlaying());
    EXPECT_EQ(counts.opens, 2);
  }
  EXPECT_EQ(counts.closes, 2) << "closed once more when the playing feed goes";
}

TEST_F(Cameras, PermissionRequestIsAnsweredLaterAndDevicesCanBeAbsent) {
  HostCamera camera(CameraSettings{.permissionGranted = false, .requestGrants = true, .device = "test"});
  camera.RequestPermission();
  EXPECT_FALSE(camera.HasPermission()) << "the answer is not there at once";
  camera.Advance();
  EXPECT_TRUE(camera.HasPermission());

  camera.Settings().devicesPresent = false;
  EXPECT_TRUE(camera.Devices().empty());
  EXPECT_EQ(camera.CreateTexture(HostCamera::kTestPatternName, 320, 240, 24), nullptr);
  EXPECT_NE(Logged().find("is not listed"), std::string::npos);
}

// A user who would refuse is asked and refuses: the request is answered, and not with
// a grant. Asked again later, the answer stays the same.
TEST_F(Cameras, ARequestTheUserWouldRefuseIsRefused) {
  HostCamera camera(CameraSettings{.permissionGranted = false, .requestGrants = false, .device = "test"});
  for (int ask = 0; ask < 2; ++ask) {
    camera.RequestPermission();
    camera.Advance();
    EXPECT_FALSE(camera.HasPermission()) << ask;
  }
}

// A machine without cameras of its own still lists one: the test pattern, so that the
// scanner has a feed to show.
TEST_F(Cameras, AMachineWithoutCamerasListsTheTestPattern) {
  if (!ListV4l2Devices().empty()) GTEST_SKIP() << "this machine has cameras";
  HostCamera camera(CameraSettings{});
  const auto devices = camera.Devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, HostCamera::kTestPatternName);
}

TEST(ScriptedGyroscope, TurnsAtItsRateAndFreezesWhileSwitchedOff) {
  ScriptedGyroscope gyro;
  gyro.SetEnabled(true);
  gyro.SetTurn(Vector3::Up(), 90);
  gyro.Advance(0.5f);
  EXPECT_NEAR(Quaternion::Angle(gyro.Attitude(), Quaternion::Identity()), 45, 1e-3f);
  gyro.SetEnabled(false);
  gyro.Advance(0.5f);
  EXPECT_NEAR(Quaternion::Angle(gyro.Attitude(), Quaternion::Identity()), 45, 1e-3f) << "not measured while off";
  gyro.SetEnabled(true);
  EXPECT_EQ(gyro.Attitude(), Quaternion::AngleAxis(90, Vector3::Up()));
  gyro.SetSupported(false);
  EXPECT_EQ(gyro.Attitude(), Quaternion::Identity()) << "a device without one reports the identity";
}

TEST(RecordingOverlay, KeepsTheLastDrawAndPressesTheFirstButtonWithThePrefix) {
  RecordingOverlay overlay;
  int pressed = 0;
  auto draw = [&] {
    overlay.BeginDraw();
    overlay.Label("Calibration: (0, 0, 0, 1)");
    if (overlay.Button("On/off gyro: True", 100)) pressed += 1;
    if (overlay.Button("On/off gyro controller: True", 100)) pressed += 10;
  };
  draw();
  ASSERT_EQ(overlay.Elements().size(), 3u);
  EXPECT_FALSE(overlay.Elements()[0].isButton);
  EXPECT_EQ(overlay.Elements()[2].height, 100);
  overlay.QueuePress("On/off gyro controller");
  draw();
  EXPECT_EQ(pressed, 10);
  EXPECT_TRUE(overlay.LastPressHit());
  draw();
  EXPECT_EQ(pressed, 10) << "a press lands in one draw only";
  EXPECT_EQ(overlay.Elements().size(), 3u);
}

}  // namespace
}  // namespace seeker::testing

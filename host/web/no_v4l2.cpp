// The browser has no V4L2 devices: its cameras come through the page (getUserMedia).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/camera.h"

namespace seeker {

namespace {
class NoV4l2Source : public CaptureSource {
 public:
  explicit NoV4l2Source(std::string path) : path_(std::move(path)) {}
  // Said as the V4L2 source says it: a path that is there is never a camera device here.
  bool Open(int, int, int, std::string& error) override {
    std::error_code ec;
    const bool there = std::filesystem::exists(path_, ec);
    error = path_ + (there ? " is not a camera device" : " does not exist");
    return false;
  }
  Result Capture(std::vector<std::uint8_t>&, int&, int&, std::string& error) override {
    error = path_ + " does not exist";
    return Result::Lost;
  }
  void Close() override {}

 private:
  std::string path_;
};
}  // namespace

std::unique_ptr<CaptureSource> CreateV4l2Source(std::string path) {
  return std::make_unique<NoV4l2Source>(std::move(path));
}

std::vector<V4l2Device> ListV4l2Devices() { return {}; }

}  // namespace seeker

// Real cameras through V4L2. libv4l2 converts whatever the device sends to RGB24;
// frames are read with select() and a short timeout, so that stopping never waits
// on a camera that has gone quiet, and a device that goes away ends the capture
// with a reason instead of a crash or a hang.

#include <dlfcn.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>

#include "host/camera.h"

namespace seeker {

namespace {

// The character-device major number of every video4linux device. Anything else (a
// terminal, a disk) is never opened for capture: opening a device read-write can act.
constexpr unsigned kVideoDeviceMajor = 81;

bool IsVideoDevice(const struct stat& st) { return S_ISCHR(st.st_mode) && major(st.st_rdev) == kVideoDeviceMajor; }

// libv4l2 (and the converters and codecs it brings) is opened with the first camera
// opened: a run that opens none never maps it.
struct V4l2Api {
  decltype(&::v4l2_fd_open) fdOpen = nullptr;
  decltype(&::v4l2_ioctl) ioctl = nullptr;
  decltype(&::v4l2_read) read = nullptr;
  decltype(&::v4l2_close) close = nullptr;
};

// The library's functions, or null (with the reason) when it does not load.
const V4l2Api* LoadV4l2(std::string& why) {
  static V4l2Api api;
  static std::string failure;
  static const bool loaded = [] {
    constexpr const char* kLibrary = "libv4l2.so.0";
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* reason = dlerror();
      failure = std::string("the camera library ") + kLibrary + " does not load" +
                (reason ? std::string(" (") + reason + ")" : std::string());
      return false;
    }
    const auto find = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      if (!function) failure = std::string("the camera library ") + kLibrary + " has no " + name;
      return function != nullptr;
    };
    return find(api.fdOpen, "v4l2_fd_open") && find(api.ioctl, "v4l2_ioctl") && find(api.read, "v4l2_read") &&
           find(api.close, "v4l2_close");
  }();
  if (!loaded) why = failure;
  return loaded ? &api : nullptr;
}

// Only on a descriptor that v4l2_fd_open took, so the library is loaded.
const V4l2Api& V4l2() {
  std::string unused;
  return *LoadV4l2(unused);
}

int Ioctl(int fd, unsigned long request, void* arg) {
  int r;
  do {
    r = V4l2().ioctl(fd, request, arg);
  } while (r == -1 && errno == EINTR);
  return r;
}

std::string OpenError(const std::string& path, int error) {
  switch (error) {
    case ENOENT: return path + " does not exist";
    case EBUSY: return path + " is busy (another program uses it)";
    case EACCES:
    case EPERM: return "no access to " + path + " (" + std::strerror(error) + ")";
    case ENODEV:
    case ENXIO: return path + " was unplugged";
    case ENOTTY: return path + " is not a camera device";
    default: return path + ": " + std::strerror(error);
  }
}

class V4l2Source : public CaptureSource {
 public:
  explicit V4l2Source(std::string path) : path_(std::move(path)) {}
  ~V4l2Source() override { Close(); }

  bool Open(int width, int height, int fps, std::string& error) override {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
      error = OpenError(path_, errno);
      return false;
    }
    if (!IsVideoDevice(st)) {
      error = path_ + " is not a camera device";
      return false;
    }
    // Asked plainly first: libv4l2 would print its own complaints about what is not a camera.
    int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
      error = OpenError(path_, errno);
      return false;
    }
    v4l2_capability cap{};
    if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) {
      error = OpenError(path_, errno == EINVAL ? ENOTTY : errno);
      ::close(fd);
      return false;
    }
    const V4l2Api* api = LoadV4l2(error);
    if (!api) {
      ::close(fd);
      return false;
    }
    fd_ = api->fdOpen(fd, 0);
    if (fd_ < 0) {
      error = OpenError(path_, errno);
      ::close(fd);
      return false;
    }
    std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
      error = path_ + " does not capture video";
      Close();
      return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<std::uint32_t>(width);
    format.fmt.pix.height = static_cast<std::uint32_t>(height);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (Ioctl(fd_, VIDIOC_S_FMT, &format) != 0) {
      error = OpenError(path_, errno);
      Close();
      return false;
    }
    if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
      error = path_ + " gives no picture format that can be converted";
      Close();
      return false;
    }
    width_ = static_cast<int>(format.fmt.pix.width);
    height_ = static_cast<int>(format.fmt.pix.height);
    stride_ = std::max<int>(static_cast<int>(format.fmt.pix.bytesperline), width_ * 3);
    // The rate is a wish: a device that cannot set it keeps its own.
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator = static_cast<std::uint32_t>(fps > 0 ? fps : 24);
    Ioctl(fd_, VIDIOC_S_PARM, &parm);
    rgb_.resize(static_cast<std::size_t>(stride_) * height_);
    return true;
  }

  Result Capture(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error) override {
    if (fd_ < 0) {
      error = path_ + " is closed";
      return Result::Lost;
    }
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd_, &fds);
    timeval timeout{0, 100000};
    int r = ::select(fd_ + 1, &fds, nullptr, nullptr, &timeout);
    if (r == 0 || (r < 0 && errno == EINTR)) return Result::Timeout;
    if (r < 0) {
      error = OpenError(path_, errno);
      return Result::Lost;
    }
    ssize_t n = V4l2().read(fd_, rgb_.data(), rgb_.size());
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return Result::Timeout;
      error = OpenError(path_, errno);
      return Result::Lost;
    }
    rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* src = rgb_.data() + static_cast<std::size_t>(y) * stride_;
      std::uint8_t* dst = rgba.data() + static_cast<std::size_t>(y) * width_ * 4;
      for (int x = 0; x < width_; ++x) {
        dst[x * 4 + 0] = src[x * 3 + 0];
        dst[x * 4 + 1] = src[x * 3 + 1];
        dst[x * 4 + 2] = src[x * 3 + 2];
        dst[x * 4 + 3] = 255;
      }
    }
    width = width_;
    height = height_;
    return Result::Frame;
  }

  void Close() override {
    if (fd_ >= 0) V4l2().close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
  int width_ = 0, height_ = 0, stride_ = 0;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace

std::unique_ptr<CaptureSource> CreateV4l2Source(std::string path) {
  return std::make_unique<V4l2Source>(std::move(path));
}

std::vector<V4l2Device> ListV4l2Devices() {
  std::vector<V4l2Device> out;
  for (int i = 0; i < 64; ++i) {
    std::string path = "/dev/video" + std::to_string(i);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !IsVideoDevice(st)) continue;
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) continue;
    v4l2_capability cap{};
    bool capture = false;
    if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
      std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
      capture = caps & V4L2_CAP_VIDEO_CAPTURE;
    }
    ::close(fd);
    if (capture) out.push_back({std::string(reinterpret_cast<const char*>(cap.card)) + " (" + path + ")", path});
  }
  return out;
}

}  // namespace seeker

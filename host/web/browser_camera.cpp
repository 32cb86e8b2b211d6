/*
 * Passes camera requests to the page, which knows each stream by a slot number, and brings frames
 * back into pixel buffers on the C++ side. CreateTexture opens a slot and returns a pointer to a
 * texture that BrowserCamera owns; destroying the texture closes its slot. Advance asks for the
 * frame size before each copy, because the buffer must match it.
 */
#include "host/web/browser_camera.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

// The page runtime (host/web/seeker_page.js, Module.seeker.camera) holds the streams and videos.
// clang-format off
EM_JS(void, seeker_camera_request, (), { Module.seeker.camera.request(); });
EM_JS(int, seeker_camera_granted, (), { return Module.seeker.camera.permission === 'granted' ? 1 : 0; });
// The text is allocated with malloc, one byte longer than its UTF-8 length for the terminating
// zero, and the caller must free it.
EM_JS(char*, seeker_camera_devices, (), {
  // One line per device: "F" (front) or "B", then its name.
  const text = Module.seeker.camera.devices.map(d => (d.front ? 'F' : 'B') + d.name).join('\n');
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(int, seeker_camera_open, (int slot, const char* name, int width, int height, int fps), {
  return Module.seeker.camera.open(slot, UTF8ToString(name), width, height, fps) ? 1 : 0;
});
EM_JS(void, seeker_camera_play, (int slot, int on), { Module.seeker.camera.play(slot, !!on); });
EM_JS(void, seeker_camera_close, (int slot), { Module.seeker.camera.close(slot); });
// The pointer is a byte address while HEAP32 counts 4-byte elements, so address 64 is index 16.
// Without a size the result is 0 and the two ints stay untouched.
EM_JS(int, seeker_camera_frame_size, (int slot, int* size), {
  const s = Module.seeker.camera.frameSize(slot);
  if (!s) return 0;
  HEAP32[size >> 2] = s[0];
  HEAP32[(size >> 2) + 1] = s[1];
  return 1;
});
// subarray makes a view, not a copy, so writes to it land in the C++ buffer, which must hold width
// * height * 4 bytes.
EM_JS(void, seeker_camera_copy, (int slot, unsigned char* pixels, int width, int height), {
  Module.seeker.camera.copy(slot, HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
});
// clang-format on

namespace seeker::web {

BrowserCameraTexture::BrowserCameraTexture(int slot, std::string deviceName, int width, int height, int fps)
    : CameraTexture(std::move(deviceName), width, height, fps), slot_(slot) {}

BrowserCameraTexture::~BrowserCameraTexture() { seeker_camera_close(slot_); }

void BrowserCameraTexture::Play() {
  if (playing_) return;
  playing_ = true;
  seeker_camera_play(slot_, 1);
}

void BrowserCameraTexture::Stop() {
  if (!playing_) return;
  playing_ = false;
  seeker_camera_play(slot_, 0);
}

void BrowserCameraTexture::Advance() {
  if (!playing_) return;
  int size[2] = {0, 0};
  // Until the page knows a usable size, the old pixels and the frame count stay as they are.
  if (!seeker_camera_frame_size(slot_, size) || size[0] <= 0 || size[1] <= 0) return;
  if (size[0] != width_ || size[1] != height_) {
    // The size the camera granted: reallocated once, when the first frame shows it.
    width_ = size[0];
    height_ = size[1];
    // Four bytes per pixel: 640 x 480 takes 1228800. The cast comes first so that the product is
    // computed in size_t.
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  }
  seeker_camera_copy(slot_, pixels_.data(), width_, height_);
  ++frameCount_;
}

void BrowserCamera::RequestPermission() { seeker_camera_request(); }

bool BrowserCamera::HasPermission() const { return seeker_camera_granted() != 0; }

std::vector<CameraDevice> BrowserCamera::Devices() {
  char* text = seeker_camera_devices();
  std::vector<CameraDevice> devices;
  std::string_view rest(text);
  // "Fselfie\nBrear" gives "selfie" with true, then "rear" with false. The last line has no
  // newline, so find returns npos and rest becomes empty, which ends the loop.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!line.empty()) devices.push_back({std::string(line.substr(1)), line[0] == 'F'});
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  // The views above point into this buffer, so it is freed only after the names have been copied
  // into strings.
  std::free(text);
  return devices;
}

CameraTexture* BrowserCamera::CreateTexture(std::string_view deviceName, int requestedWidth, int requestedHeight,
                                            int requestedFps) {
  const std::string name(deviceName);
  const int slot = nextSlot_;
  // A refused open returns null and uses up no slot number: the next call tries the same one.
  if (!seeker_camera_open(slot, name.c_str(), requestedWidth, requestedHeight, requestedFps)) return nullptr;
  ++nextSlot_;
  textures_.push_back(std::make_unique<BrowserCameraTexture>(slot, name, requestedWidth, requestedHeight, requestedFps));
  // The vector holds unique_ptrs, so its growth does not move the textures; the pointer is valid
  // until ReleaseAll or the end of this object.
  return textures_.back().get();
}

void BrowserCamera::Advance() {
  for (auto& texture : textures_) texture->Advance();
}

}  // namespace seeker::web

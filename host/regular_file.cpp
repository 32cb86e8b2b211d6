/*
 * Reads a whole file into memory under a size limit and puts any refusal into words.
 * ReadRegularFile judges the kind of file twice, by name and then on the open descriptor, because
 * the name may lead elsewhere by the time it is opened. The limit is also applied twice, to the
 * size the system reports and to the bytes that really arrive. After a failure part way through,
 * `bytes` may hold the part already read.
 */
#include "host/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace seeker {

namespace {

std::string KindReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

std::string TooLarge(std::uintmax_t maxBytes) { return "it is larger than the limit of " + ByteLimitText(maxBytes); }

// Closes the descriptor on each way out of ReadRegularFile. Copying is deleted because two owners
// would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ByteLimitText(std::uintmax_t bytes) {
  // Only exact multiples take the larger unit: 2048 gives "2 KiB", while 1536 stays "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string NotRegularFileReason(const std::filesystem::path& file) {
  struct stat info {};
  // A failed stat gives no reason here, so for a missing file ReadRegularFile goes on to open and
  // reports that error.
  if (::stat(file.c_str(), &info) != 0) return {};
  return S_ISREG(info.st_mode) ? std::string() : KindReason(info.st_mode);
}

bool ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes,
                     std::string& why) {
  // Judged by name first, so that a device is never even opened (opening one can act).
  if (std::string reason = NotRegularFileReason(file); !reason.empty()) {
    why = std::move(reason);
    return false;
  }
  // Non-blocking, so that a FIFO put in the file's place since is refused, not waited on.
  Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.get() < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    why = KindReason(info.st_mode);
    return false;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    why = TooLarge(maxBytes);
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    if (got < 0) {
      // A signal interrupted the call before it read anything, so the read is repeated.
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      why = TooLarge(maxBytes);
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace seeker

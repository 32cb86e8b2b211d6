#pragma once
// Every file the game reads goes through here: only a regular file is read (a device
// never ends, a FIFO blocks until someone writes), and never more than a limit, so
// that a wrong path costs a message instead of the machine's memory.

#include <cstdint>
#include <filesystem>
#include <string>

namespace seeker {

/// The largest level or scenario file read: 16 MiB.
inline constexpr std::uintmax_t kMaxTextFileBytes = std::uintmax_t{16} << 20;
/// The largest asset file (a sound or a picture) read: 64 MiB.
inline constexpr std::uintmax_t kMaxAssetFileBytes = std::uintmax_t{64} << 20;
/// The largest ad settings file read: 64 KiB.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = std::uintmax_t{64} << 10;

/// "16 MiB", "64 KiB", "300 bytes": a limit as a message states it.
std::string ByteLimitText(std::uintmax_t bytes);

/// Why `file` is not a regular file ("it is a folder", "it is a FIFO", "it is a character
/// device"), or empty when it is one or does not exist. Follows symbolic links.
std::string NotRegularFileReason(const std::filesystem::path& file);

/// Reads the whole of `file` into `bytes`; false, with the reason in `why` ("it is a
/// FIFO", "it is larger than the limit of 16 MiB", "No such file or directory"), when it
/// is not a regular file, holds more than `maxBytes` or cannot be read. Never blocks on a
/// FIFO and never reads a device.
bool ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes,
                     std::string& why);

}  // namespace seeker

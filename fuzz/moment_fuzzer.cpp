// libFuzzer target: stored moments of the time-based rewards (see fuzz_inputs.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  seeker::fuzz::MomentInput(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

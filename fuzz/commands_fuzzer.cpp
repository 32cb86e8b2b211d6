// libFuzzer target: generated world and economy commands on the shipped levels (see fuzz_inputs.h).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  seeker::fuzz::CommandsInput(std::span<const std::uint8_t>(data, size));
  return 0;
}

/*
 * Derives bounded indexes and UUIDs from uniform() draws, so fixed draws give fixed results;
 * SeededRandom takes its draws from a Mersenne Twister.
 */
#include "util/random.h"

#include <cstdio>

namespace vexling {

std::size_t Random::below(std::size_t n) {
  const auto i = static_cast<std::size_t>(uniform() * static_cast<double>(n));
  // The cap keeps the index in range even if the product rounds up to n.
  return i < n ? i : n - 1;
}

SeededRandom SeededRandom::from_entropy() {
  std::random_device device;
  const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  return SeededRandom(seed);
}

double SeededRandom::uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(_engine); }

std::string make_uuid4(Random& rng) {
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(rng.below(256));
  // Byte 6 gets the version 4 in its high half and byte 8 the variant bits 10 on top: 0xFF becomes
  // 0x4F and 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  char out[37];
  std::snprintf(out, sizeof out,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return out;
}

}  // namespace vexling

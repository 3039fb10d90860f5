#pragma once
// Randomness comes through this interface so that tests can fix every draw.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vexling {

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in [0, 1).
  virtual double uniform() = 0;
  // Uniform index in [0, n); n must be positive.
  std::size_t below(std::size_t n);
  template <class Container>
  const auto& pick(const Container& items) {
    return items[below(items.size())];
  }
};

class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed) : _engine(seed) {}
  // Seeded from the operating system's entropy source.
  static SeededRandom from_entropy();
  double uniform() override;

 private:
  std::mt19937_64 _engine;
};

// A random (version 4) UUID in its 36-character lower-case text form.
std::string make_uuid4(Random& rng);

}  // namespace vexling

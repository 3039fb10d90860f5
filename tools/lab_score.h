#pragma once
// `vexling-lab score`: JSON Lines {"text": ...} in, one result object per line out, as fast
// as the engine allows (block reads and writes, no JSON values built per line).

#include <cstdint>
#include <cstdio>

namespace vexling::lab {

// One running analyzer across all lines, grudge starting at 0, no speed multiplier; each
// result holds the grudge, level, keywords, crisis flag, comfort pool and the answer the
// pet would show (null for none; never the day's first greeting), drawn from a random source
// seeded with seed. A line that is not an object with a string "text" is reported on err and
// skipped. Returns 0, or 1 when a line was skipped.
int score(std::FILE* in, std::FILE* out, std::FILE* err, std::uint64_t seed);

}  // namespace vexling::lab

#include "util/number.h"

#include <cstdio>
#include <cstdlib>

namespace vexling {

// glibc's printf rounds the exact binary value, ties to even, which is the rule we want.
std::string format1(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

double round1(double value) { return std::strtod(format1(value).c_str(), nullptr); }

}  // namespace vexling

#include "util/phone_number.h"

namespace vexling {

bool has_phone_number(std::string_view text) {
  constexpr int MIN_DIGITS = 5;
  int digits = 0;
  bool in_run = false;
  // Bytes suffice: digits and hyphens are ASCII, and no byte of a longer UTF-8 sequence is.
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (digit || (in_run && c == '-')) {
      in_run = true;
      if (digit && ++digits >= MIN_DIGITS) return true;
    } else {
      in_run = false;
      digits = 0;
    }
  }
  return false;
}

}  // namespace vexling

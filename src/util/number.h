#pragma once
// One-decimal figures: the one-decimal number nearest the stored double, exact ties to even.

#include <string>

namespace vexling {

double round1(double value);
// "70.0", "45.2"
std::string format1(double value);

}  // namespace vexling

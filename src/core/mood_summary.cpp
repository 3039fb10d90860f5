/*
 * Formats one grudge figure for display, using has_grudges to choose its form.
 */
#include "core/mood_summary.h"

#include "util/number.h"

namespace vexling {

std::string format_grudge_figure(const MoodSummary& summary, double value) {
  return summary.has_grudges ? format1(value) : "0";
}

}  // namespace vexling

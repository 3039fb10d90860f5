#pragma once
// An optional system clipboard writer for the share text. Where none is given, the dialogs
// use the toolkit's own clipboard.

#include <string>

namespace vexling {

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;
  // Puts the text on the system clipboard; may throw.
  virtual void write(const std::string& text) = 0;
};

}  // namespace vexling

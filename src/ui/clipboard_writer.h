#pragma once
// An optional system clipboard writer for the texts the dialogs copy (the share text, the
// help-line numbers). Where none is given, they use the toolkit's own clipboard.

#include <string>

namespace vexling {

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;
  // Puts the text on the system clipboard; may throw.
  virtual void write(const std::string& text) = 0;
};

// Puts text on the clipboard through writer, or on the toolkit's clipboard without one.
void copy_to_clipboard(ClipboardWriter* writer, const std::string& text);

}  // namespace vexling

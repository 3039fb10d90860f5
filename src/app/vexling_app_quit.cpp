// The quit order: every step on its own, whatever the others did, then the process ends at
// once with status 0.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/vexling_app.h"

namespace vexling {
namespace {

template <class Step>
void guarded(const char* what, Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quit: %s failed: %s\n", what, error.what());
  } catch (...) {
    std::fprintf(stderr, "quit: %s failed\n", what);
  }
}

}  // namespace

void VexlingApp::_quit_app() {
  guarded("destroying the main window", [&] { _root.reset(); });
  _end_process();
}

void VexlingApp::_end_process() {
  // Other threads are neither joined nor waited for; only the written output is kept.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace vexling

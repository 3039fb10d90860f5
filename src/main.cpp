// Entry: one controller, which performs the whole start-up, then its event loop.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "app/vexling_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  try {
    vexling::VexlingApp app;
    app.run();
  } catch (const std::exception& error) {
    // A failed start-up ends the program; say why instead of aborting.
    std::fprintf(stderr, "Vexling could not start: %s\n", error.what());
    return 1;
  }
}

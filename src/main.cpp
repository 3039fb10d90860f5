// Entry: one controller, which performs the whole start-up, then its event loop.
#include <QApplication>

#include "app/vexling_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vexling::VexlingApp app;
  app.run();
}

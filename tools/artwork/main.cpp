// Draws the eleven pet pictures, one per level, into a folder:
//   vexling-artwork <output folder> [--sheet <contact-sheet.png>]
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "artwork_writer.h"
#include "contact_sheet.h"

int main(int argc, char** argv) {
  // The application object gives the arguments in Unicode on every system ("抠图").
  const QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--sheet")) {
    std::fprintf(stderr, "usage: vexling-artwork <output folder> [--sheet <contact-sheet.png>]\n");
    return 2;
  }
  if (!vexling::artwork::write_pictures(args[1])) {
    std::fprintf(stderr, "could not write the pictures into %s\n", qUtf8Printable(args[1]));
    return 1;
  }
  if (args.size() == 4 && !vexling::artwork::write_contact_sheet(args[1], args[3])) {
    std::fprintf(stderr, "could not write the contact sheet %s\n", qUtf8Printable(args[3]));
    return 1;
  }
  return 0;
}

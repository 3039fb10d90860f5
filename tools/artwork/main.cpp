// Draws the eleven pet pictures, one per level, into a folder:
//   vexling-artwork <output folder> [--sheet <contact-sheet.png>]
#include <QDir>
#include <QString>
#include <cstdio>

#include "artwork_writer.h"
#include "contact_sheet.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && QString(argv[2]) == "--sheet")) {
    std::fprintf(stderr, "usage: %s <output folder> [--sheet <contact-sheet.png>]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (!vexling::artwork::write_pictures(out)) {
    std::fprintf(stderr, "could not write the pictures into %s\n", argv[1]);
    return 1;
  }
  if (argc == 4 && !vexling::artwork::write_contact_sheet(out, QString::fromLocal8Bit(argv[3]))) {
    std::fprintf(stderr, "could not write the contact sheet %s\n", argv[3]);
    return 1;
  }
  return 0;
}

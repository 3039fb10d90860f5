// Draws the eleven pet pictures, one per level, into a folder, and optionally the contact
// sheet and the application icons:
//   vexling-artwork <output folder> [--sheet <contact-sheet.png>] [--icons <icon folder>]
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "artwork_writer.h"
#include "contact_sheet.h"
#include "icon_writer.h"

int main(int argc, char** argv) {
  // The application object gives the arguments in Unicode on every system ("抠图").
  const QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  QString sheet;
  QString icons;
  bool usage = args.size() < 2 || args.size() % 2 != 0;
  for (qsizetype i = 2; !usage && i + 1 < args.size(); i += 2) {
    if (args[i] == "--sheet") {
      sheet = args[i + 1];
    } else if (args[i] == "--icons") {
      icons = args[i + 1];
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: vexling-artwork <output folder> [--sheet <contact-sheet.png>] "
                 "[--icons <icon folder>]\n");
    return 2;
  }
  if (!vexling::artwork::write_pictures(args[1])) {
    std::fprintf(stderr, "could not write the pictures into %s\n", qUtf8Printable(args[1]));
    return 1;
  }
  if (!sheet.isEmpty() && !vexling::artwork::write_contact_sheet(args[1], sheet)) {
    std::fprintf(stderr, "could not write the contact sheet %s\n", qUtf8Printable(sheet));
    return 1;
  }
  if (!icons.isEmpty() && !vexling::artwork::write_icons(icons)) {
    std::fprintf(stderr, "could not write the icons into %s\n", qUtf8Printable(icons));
    return 1;
  }
  return 0;
}

#pragma once
// Windows placed relative to the pet: the program on a display, with helpers that open them
// as a user does and read where the window system put them.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "desktop_case.h"
#include "vexling_process.h"

namespace vexling::e2e {

class PlacementCase : public DesktopCase {
 protected:
  // In a data folder of its own per run (a copy of the seeded one), so that every run's
  // first complaint is the day's first and answered in a bubble.
  void start(int run = 0, const std::map<QString, QString>& extra_env = {});
  // Drags the pet by its centre so that its window's top-left corner goes to to; true once
  // the window is there.
  bool drag_pet_to(QPoint to);
  // Points at the pet, then clicks the spot (window pixels) of a hover element; the new
  // program window of that size once it shows (retried while the hover bar is not up).
  std::optional<QRect> open_from_hover(QPoint spot, QSize size);
  // The visible program windows other than the pet and those listed.
  QStringList other_windows(const QStringList& known = {}) const;
  std::optional<QRect> rect_of(const QString& window) const;
  // Types a plain complaint into the chat dialog opened last and sends it; the bubble once
  // shown.
  std::optional<QRect> complain_for_bubble();

  QPoint pet_window{WINDOW_X, WINDOW_Y};  // where the pet is now
  QString opened_last;                    // the window open_from_hover found
  std::unique_ptr<VexlingProcess> app;
  QString window;
};

// Where the bubble goes for its size, above the pet's centre (bubble box = window minus the
// 30 x 20 margin for the tail and the edge).
QRect bubble_above(QPoint pet_window, QSize bubble);

}  // namespace vexling::e2e

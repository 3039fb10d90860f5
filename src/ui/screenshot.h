#pragma once
// ScreenshotManager: the share card writer, the save folder for cards and captures, and the
// screen-capture tool (full virtual screen, or a rectangle dragged on a dimmed overlay).
// Everything runs on the GUI thread.

#include <QImage>
#include <QPointer>
#include <filesystem>
#include <optional>
#include <string>

#include "core/mood_summary.h"
#include "util/clock.h"

#include <QWidget>

namespace vexling {

class ScreenshotManager {
 public:
  // The default folder is <data folder>/screenshots, created here (a failure throws). The
  // clock dates the cards and names the files; it must outlive the manager.
  explicit ScreenshotManager(const Clock& clock = system_clock());

  // Remembers a non-empty folder as the user's choice and tries to create it (a failure is
  // ignored; the choice is kept). An empty path leaves an earlier choice unchanged.
  void set_save_dir(const std::string& path);

  // The user's folder while it exists, else the default folder.
  std::string _get_save_dir() const;
  const std::filesystem::path& default_dir() const { return _dir; }

  // Renders the share card and writes it as "vexling_{level}%_{YYYYMMDD_HHMMSS}.png" into
  // _get_save_dir(), or with "_2", "_3" … before ".png" when that name is taken: a card is
  // never replaced. Returns the full path (UTF-8). The pet
  // comes from the level's picture (canvas is not read). Missing fonts or pictures never
  // fail; a write failure throws std::runtime_error.
  std::string capture_pet(const QWidget* canvas, int level, const std::string& label,
                          const std::string& text, int consecutive_days = 0,
                          const std::optional<MoodSummary>& mood_summary = std::nullopt,
                          int reset_count = 0, int final_grudge = 0,
                          const std::string& username = "");

  // The whole virtual screen (every monitor), one pixel per screen pixel, no alpha.
  QImage capture_fullscreen() const;

  // Lets the user drag a rectangle over a frozen picture of every monitor, veiled 30 % black,
  // and returns that part of the picture. Returns nothing after Escape, a click without a
  // drag, or a drag of zero width or height. Blocks in a nested event loop until the overlay
  // (owned by root) is gone.
  std::optional<QImage> capture_region(QWidget* root);

  // Asks for a file name in the save-as dialog over parent ("保存截图", default name
  // "screenshot_{YYYYMMDD_HHMMSS}.png" in default_dir, else the default folder) and writes
  // the image there as PNG; the path written, spelt with the system's separators. Nothing
  // when the user cancels; a write failure throws std::runtime_error.
  std::optional<std::string> save_image(
      const QImage& image, QWidget* parent = nullptr,
      const std::optional<std::string>& default_dir = std::nullopt);

  // The region overlay while a selection runs (for tests and the chooser).
  QWidget* region_window() const { return _region_window; }

  static const Clock& system_clock();

 private:
  std::string _timestamp() const;
  // A file written into the default folder, which is part of the data folder, is made
  // owner-only; one in a folder the user chose keeps the umask's modes.
  void _keep_private_if_default(const std::filesystem::path& file) const;
  // The first of stem.png, stem_2.png, … that does not exist, created empty for the caller.
  static std::filesystem::path claim_free_name(const std::filesystem::path& folder,
                                               const std::string& stem);

  const Clock& _clock;
  std::filesystem::path _dir;
  std::string _custom_dir;

  bool _region_selecting = false;
  int _start_x = 0;
  int _start_y = 0;
  int _end_x = 0;
  int _end_y = 0;
  QPointer<QWidget> _region_window;
};

}  // namespace vexling

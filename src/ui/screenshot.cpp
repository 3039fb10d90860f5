/*
 * Renders share cards and stores them as PNG files, in a custom folder if that is usable, else in
 * the default one. For each card capture_pet asks _get_save_dir for the folder, reserves a name
 * with claim_free_name, writes the picture over the empty file and finally narrows access if it
 * lies in the default folder. The clock passed in supplies both the card's date and the file's
 * timestamp.
 */
#include "ui/screenshot.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "config.h"
#include "core/data_folder.h"
#include "core/os/private_files.h"
#include "ui/card_fonts.h"
#include "ui/card_png.h"
#include "ui/share_card.h"
#include "util/paths.h"

namespace vexling {

ScreenshotManager::ScreenshotManager(const Clock& clock)
    : _clock(clock), _dir(data_dir() / path_from_utf8(SCREENSHOT_DIR)) {
  ensure_private_dir(_dir);
}

void ScreenshotManager::_keep_private_if_default(const std::filesystem::path& file) const {
  std::error_code ec;
  // Compares the directories themselves, so another spelling of the default path matches too. On
  // an error the result is false and the file's access is left as it is.
  if (std::filesystem::equivalent(file.parent_path(), _dir, ec)) os::narrow_to_owner(file);
}

const Clock& ScreenshotManager::system_clock() {
  static const SystemClock clock;
  return clock;
}

void ScreenshotManager::set_save_dir(const std::string& path) {
  // An empty path keeps the folder set before.
  if (path.empty()) return;
  _custom_dir = path;
  std::error_code ignored;
  // A failure can be ignored here because _get_save_dir checks the folder again at each use and
  // falls back to the default.
  std::filesystem::create_directories(path_from_utf8(path), ignored);
}

std::string ScreenshotManager::_get_save_dir() const {
  std::error_code ec;
  if (!_custom_dir.empty() && std::filesystem::is_directory(path_from_utf8(_custom_dir), ec)) {
    return _custom_dir;
  }
  return path_to_utf8(_dir);
}

std::string ScreenshotManager::_timestamp() const {
  const LocalDateTime t = _clock.now();
  char buf[32];
  // Zero padding keeps names in time order when sorted as text: 7:05:09 ends in _070509.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::string ScreenshotManager::capture_pet(const QWidget* /*canvas*/, int level,
                                           const std::string& label, const std::string& text,
                                           int consecutive_days,
                                           const std::optional<MoodSummary>& mood_summary,
                                           int reset_count, int final_grudge,
                                           const std::string& username) {
  ShareCardContent content{
      level,       label,        text,     consecutive_days, mood_summary,
      reset_count, final_grudge, username, _clock.today(),   pet_image_path(level)};
  const QImage card = render_share_card(content, card_fonts().fonts);

  const std::filesystem::path folder = path_from_utf8(_get_save_dir());
  // The default folder may have been removed while the program ran.
  if (folder == _dir) {
    ensure_private_dir(folder);
  } else {
    ensure_dir(folder);
  }
  const std::filesystem::path file =
      claim_free_name(folder, "vexling_" + std::to_string(level) + "%_" + _timestamp());
  write_card_png(card, file);
  _keep_private_if_default(file);
  return path_to_utf8(file);
}

std::filesystem::path ScreenshotManager::claim_free_name(const std::filesystem::path& folder,
                                                         const std::string& stem) {
  // Created empty and exclusively, so that no card, also one written at the same moment,
  // is ever replaced.
  for (int n = 1;; ++n) {
    // The first try uses the plain stem, later ones add _2, _3 and so on, so two cards of one
    // level in the same second get different names.
    const std::filesystem::path file =
        folder / path_from_utf8(stem + (n == 1 ? "" : "_" + std::to_string(n)) + ".png");
    QFile claim(QString::fromStdString(path_to_utf8(file)));
    // NewOnly makes the open fail when the file exists, so checking and creating are one step.
    if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file;
    std::error_code ec;
    // The open failed though nothing has that name, so another number would not help; without the
    // throw the loop would not end.
    if (!std::filesystem::exists(file, ec)) {
      throw std::runtime_error("cannot write " + path_to_utf8(file) + ": " +
                               claim.errorString().toStdString());
    }
  }
}

}  // namespace vexling

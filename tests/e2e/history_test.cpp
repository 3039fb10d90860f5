// The mood history as a user opens it: 40 summarised days in the data folder, the statistics
// dialog's "📈 历史" opens the history window beside the pet, and "导出CSV…" writes the file
// through the save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/user_db.h"
#include "desktop_case.h"
#include "support/temp_dir.h"
#include "util/paths.h"
#include "vexling_process.h"

namespace vexling::e2e {
namespace {

namespace fs = std::filesystem;

// Buttons at the bottom left of their windows (the statistics dialog is 260 x 240, the
// history window 560 x 520).
const QPoint HISTORY_BUTTON(40, 219);
const QPoint EXPORT_BUTTON(45, 498);
constexpr int DAYS = 40;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class HistoryCase : public DesktopCase {
 protected:
  // 40 days up to yesterday, each with two complaints summarised the way the program does.
  void seed_days() {
    testing::ScopedEnv env("VEXLING_DATA_DIR", path_to_utf8(data()));
    const long today = days_from_civil(PLAIN_DAY);
    auto clock = std::make_shared<FixedClock>();
    UserDB db("vexling.db", clock);
    const std::string id = db.get_or_create_user();
    for (long n = today - DAYS; n < today; ++n) {
      const Date day = civil_from_days(n);
      clock->set({day.year, day.month, day.day, 12, 0, 0, 0});
      db.update_complaint(id, "加班", 30.0 + static_cast<double>(n % 50), 30, {"加班", "开会"});
      db.update_complaint(id, "开会", 20.0, 20, {"开会"});
      db.daily_summarize(id, "有些不爽的一天，关键词：开会、加班", day);
    }
  }
  void click(int x, int y) const {
    session->tool("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y),
                              "sleep", "0.3", "click", "1"});
  }
  QString wait_for_window(const QString& title) const {
    QString found;
    wait_until([&] { return !(found = session->find_window(title)).isEmpty(); }, 20000);
    return found;
  }
};

TEST_P(HistoryCase, StatisticsHistoryButtonOpensTheWindowBesideThePetAndExportsTheCsv) {
  seed_days();
  VexlingProcess app(*session, data(), runtime());
  ASSERT_FALSE(app.wait_for_window(30000).isEmpty()) << app.errors();

  ASSERT_TRUE(click_icon(DETAIL_ICON));
  QString detail;
  ASSERT_TRUE(
      wait_until([&] { return !(detail = program_window_of_size(260, 240)).isEmpty(); }, 20000))
      << app.errors();
  const Geometry d = session->geometry(detail).value();
  click(d.x + HISTORY_BUTTON.x(), d.y + HISTORY_BUTTON.y());

  const QString history = wait_for_window(QStringLiteral("Vexling - 怨气日历"));
  ASSERT_FALSE(history.isEmpty()) << app.errors();
  // Beside the pet: the pet's screen has no room on its right, so just left of it, level with
  // its top, inside the 1280 x 1024 screen.
  const Geometry h = session->geometry(history).value();
  // Both windows are placed from the pet's position as the toolkit reports it; the statistics
  // dialog's place (pet + (180, 30)) shows whether that was right.
  SCOPED_TRACE("statistics dialog at " + std::to_string(d.x) + "," + std::to_string(d.y));
  EXPECT_EQ(h.width, 560);
  EXPECT_EQ(h.height, 520);
  EXPECT_LE(h.x + h.width, WINDOW_X) << h.x;
  EXPECT_GE(h.x + h.width, WINDOW_X - 30) << h.x;
  EXPECT_GE(h.y, WINDOW_Y) << h.y;
  EXPECT_LE(h.y, WINDOW_Y + 40) << h.y;
  EXPECT_LE(h.y + h.height, 1024);

  click(h.x + EXPORT_BUTTON.x(), h.y + EXPORT_BUTTON.y());
  ASSERT_FALSE(wait_for_window(QStringLiteral("导出CSV")).isEmpty()) << app.errors();
  const fs::path target = runtime() / "history.csv";
  session->tool("xdotool", {"key", "ctrl+a"});
  session->tool("xdotool", {"type", "--delay", "20", QString::fromStdString(path_to_utf8(target))});
  session->tool("xdotool", {"key", "Return"});
  ASSERT_TRUE(wait_until([&] { return fs::exists(target); }, 10000)) << app.errors();

  const std::string csv = read_bytes(target);
  EXPECT_TRUE(
      csv.starts_with("\xEF\xBB\xBF"
                      "date,complaint_count,avg_grudge,max_grudge,level,keywords,summary\r\n"));
  const Date first = civil_from_days(days_from_civil(PLAIN_DAY) - DAYS);
  EXPECT_NE(csv.find("\r\n" + iso_date(first) + ",2,"), std::string::npos) << csv.substr(0, 300);
  EXPECT_NE(csv.find(",开会、加班,有些不爽的一天，关键词：开会、加班\r\n"), std::string::npos);
  std::size_t lines = 0;
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u + DAYS);
}

INSTANTIATE_TEST_SUITE_P(Desktop, HistoryCase, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e

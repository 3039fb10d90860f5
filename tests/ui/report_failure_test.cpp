// The event-loop guard: what a failing step leaves on standard error and in the error box,
// and that a step that runs through leaves nothing.
#include "util/report_failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/error_box.h"
#include "ui/modal_support.h"

namespace vexling {
namespace {

using ::testing::StartsWith;

struct GuardCase {
  const char* name;
  std::function<void()> step;
  bool ran_through;
  const char* line;  // on standard error and to the handler; "" for none
};

TEST(ReportFailure, AFailureBecomesOneLineAndTheCallerGoesOn) {
  const std::vector<GuardCase> cases = {
      {"success", [] {}, true, ""},
      {"std exception", [] { throw std::runtime_error("disk full"); }, false, "saving: disk full"},
      {"other exception", [] { throw 42; }, false, "saving: unknown error"},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> handed;
    ::testing::internal::CaptureStderr();
    const bool ran =
        report_failure("saving", c.step, [&](const std::string& line) { handed.push_back(line); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, c.ran_through);
    if (c.ran_through) {
      EXPECT_EQ(err, "");
      EXPECT_TRUE(handed.empty());
    } else {
      EXPECT_EQ(err, std::string(c.line) + "\n");
      EXPECT_EQ(handed, std::vector<std::string>{c.line});
    }
  }
}

TEST(ReportFailure, AFailingHandlerDoesNotEscape) {
  ::testing::internal::CaptureStderr();
  const bool ran = report_failure(
      "saving", [] { throw std::runtime_error("disk full"); },
      [](const std::string&) { throw std::runtime_error("no box"); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "saving: disk full\n");
  EXPECT_FALSE(ran);
}

TEST(ReportFailureInBox, TheBoxShowsTheLineUnderItsTitle) {
  QWidget parent;
  std::optional<std::pair<QString, QString>> box;
  testing::on_next_modal([&](QWidget* modal) {
    auto* message = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(message, nullptr);
    box.emplace(message->windowTitle(), message->text());
    message->close();
  });
  ::testing::internal::CaptureStderr();
  const bool ran = report_failure_in_box(&parent, "合影失败", "生成合影时出错",
                                         [] { throw std::runtime_error("no font"); });
  // The offscreen platform may add its own notes once the box shows.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), StartsWith("生成合影时出错: no font\n"));
  EXPECT_FALSE(ran);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->first, "合影失败");
  EXPECT_EQ(box->second, "生成合影时出错: no font");
}

TEST(ReportFailureInBox, AStepThatRunsThroughShowsNoBox) {
  QWidget parent;
  int runs = 0;
  // Without a failure nothing is modal: the call comes back at once, with nothing on stderr.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(report_failure_in_box(&parent, "合影失败", "生成合影时出错", [&] { ++runs; }));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace vexling

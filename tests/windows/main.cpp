// One QApplication on the system's own platform for the whole program. Listing the tests
// (test discovery at build time, when no display may exist) and a helper mode run without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <optional>

#include "helper_modes.h"

int main(int argc, char** argv) {
  if (const auto status = vexling::testing::run_helper_mode()) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  std::optional<QApplication> app;
  if (!GTEST_FLAG_GET(list_tests)) app.emplace(argc, argv);
  return RUN_ALL_TESTS();
}

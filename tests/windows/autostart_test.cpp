/*
 * Switches start at log-in on and off through the platform code and checks the outcome in the
 * user's real registry. The expected text is read by a separate function, so a mistake in the code
 * under test cannot hide itself. One test registers this program; the other runs a copy from an
 * awkward path as a child process, which registers itself.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "child_process.h"
#include "helper_modes.h"
#include "platform/autostart.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::testing {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value Windows runs at log-in, read straight from the registry; nothing when absent.
std::optional<std::wstring> run_value() {
  // Asked without a buffer, the call gives just the size, in bytes and with the terminator.
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, L"Vexling", RRF_RT_REG_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, L"Vexling", RRF_RT_REG_SZ, nullptr, value.data(),
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t) - 1);  // without the terminator
  return value;
}

// The Run value of the Wine prefix's user; whatever was there before is put back.
class RunValue : public ::testing::Test {
 protected:
  void TearDown() override {
    if (_before) {
      // REG_SZ data is sized in bytes and includes the terminator, hence the + 1.
      RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, L"Vexling", REG_SZ, _before->c_str(),
                      static_cast<DWORD>((_before->size() + 1) * sizeof(wchar_t)));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY, L"Vexling");
    }
  }

  // Read while the fixture is constructed, before the test body can change the value.
  const std::optional<std::wstring> _before = run_value();
  std::unique_ptr<platform::Autostart> _autostart = platform::make_autostart();
};

TEST_F(RunValue, IsSetReadBackAndRemoved) {
  ASSERT_TRUE(_autostart->available());
  // The result is an error, so false means success here.
  ASSERT_FALSE(_autostart->set_enabled(true));
  EXPECT_EQ(run_value(), L"\"" + own_program().wstring() + L"\"");
  EXPECT_TRUE(_autostart->enabled());

  EXPECT_FALSE(_autostart->set_enabled(false));
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_FALSE(_autostart->enabled());
  EXPECT_FALSE(_autostart->set_enabled(false)) << "already off counts as done";
}

TEST_F(RunValue, QuotesAProgramPathWithSpacesAndChinese) {
  TempDir dir;
  const fs::path folder = dir.path() / path_from_utf8("打工 人\\程序 文件");
  fs::create_directories(folder);
  const fs::path copy = folder / path_from_utf8("小 V.exe");
  // The helper registers the path it runs from, so a copy is what brings the spaces and Chinese
  // characters into the value.
  fs::copy_file(own_program(), copy);

  ChildProcess child(copy, {wide(ENABLE_AUTOSTART)});
  EXPECT_EQ(child.read_line(), std::string("0"));
  ASSERT_EQ(child.wait_for_exit(), 0u);
  EXPECT_EQ(run_value(), L"\"" + copy.wstring() + L"\"");
  // The value names the copy, not this program, and still has to count as enabled.
  EXPECT_TRUE(_autostart->enabled());
}

}  // namespace
}  // namespace vexling::testing

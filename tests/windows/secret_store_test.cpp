#include <gtest/gtest.h>

#include <QByteArray>

#include "core/atomic_file.h"
#include "platform/secret_store.h"
#include "read_file.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::testing {
namespace {

namespace fs = std::filesystem;

// A session token as the service could send it, with Chinese text so that a byte-width or
// code-page slip shows.
const std::string TOKEN = "会话令牌-r:5f1c9e2a7b3d48c6-用户数据";

// Wine's DPAPI uses one fixed key: these cases prove the calls and the encoding, not that
// another user could not read the token.
class TokenProtection : public ::testing::Test {
 protected:
  std::unique_ptr<TokenProtector> _store = platform::make_secret_store();
  TempDir _dir;
};

TEST_F(TokenProtection, TokenSurvivesAFileAndIsNotInItInClear) {
  const fs::path file = _dir.path() / ".session";
  const auto text = _store->protect(TOKEN);
  ASSERT_TRUE(text);
  ASSERT_FALSE(write_file_atomically(file, "user\n" + *text, FileMode::owner_only));

  const std::string stored = read_all(file);
  const std::string line = stored.substr(stored.find('\n') + 1);
  EXPECT_EQ(_store->unprotect(line), TOKEN);
  // Neither the text nor the bytes behind its base64 hold the token or a piece of it.
  const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(line),
                                                 QByteArray::AbortOnBase64DecodingErrors);
  ASSERT_FALSE(blob.isEmpty()) << "not base64: " << line;
  for (const std::string& piece :
       {TOKEN, std::string("5f1c9e2a7b3d48c6"), std::string("会话令牌")}) {
    EXPECT_EQ(stored.find(piece), std::string::npos) << piece;
    EXPECT_FALSE(blob.contains(QByteArray::fromStdString(piece))) << piece;
  }
}

TEST_F(TokenProtection, RefusesWhatItDidNotProtect) {
  const auto text = _store->protect(TOKEN);
  ASSERT_TRUE(text);
  const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(*text));
  QByteArray flipped = blob;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
  QByteArray flipped_last = blob;
  flipped_last[flipped_last.size() - 1] =
      static_cast<char>(flipped_last[flipped_last.size() - 1] ^ 0x01);

  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"one bit flipped in the middle", flipped.toBase64().toStdString()},
      {"one bit flipped at the end", flipped_last.toBase64().toStdString()},
      {"cut short", blob.left(blob.size() - 8).toBase64().toStdString()},
      {"the token itself", TOKEN},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_store->unprotect(c.text), std::nullopt) << c.what;
  }
}

}  // namespace
}  // namespace vexling::testing

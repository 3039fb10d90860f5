// DPAPI ties the token to the current Windows user; the file keeps the protected bytes as
// base64 text. Nothing is kept outside the file, so forget has nothing to do.

#include <windows.h>

#include <wincrypt.h>

#include <vector>

#include "platform/secret_store.h"

namespace vexling::platform {

namespace {

// Asks for the size first, then converts. For 4 bytes the first call reports 9, which is 8
// characters plus the terminator; the second sets size to 8. NOCRLF keeps the text on one line.
std::optional<std::string> to_base64(const DATA_BLOB& blob) {
  constexpr DWORD FLAGS = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD size = 0;
  if (!CryptBinaryToStringA(blob.pbData, blob.cbData, FLAGS, nullptr, &size)) {
    return std::nullopt;
  }
  std::string text(size, '\0');
  if (!CryptBinaryToStringA(blob.pbData, blob.cbData, FLAGS, text.data(), &size)) {
    return std::nullopt;
  }
  text.resize(size);  // the second call reports the length without the terminator
  return text;
}

// Same two-step pattern, but binary output has no terminator. Text that is not valid base64 gives
// nullopt.
std::optional<std::vector<BYTE>> from_base64(const std::string& text) {
  DWORD size = 0;
  const auto length = static_cast<DWORD>(text.size());
  if (!CryptStringToBinaryA(text.c_str(), length, CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                            nullptr)) {
    return std::nullopt;
  }
  std::vector<BYTE> bytes(size);
  if (!CryptStringToBinaryA(text.c_str(), length, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr,
                            nullptr)) {
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

class DpapiStore final : public TokenProtector {
 public:
  std::optional<std::string> protect(const std::string& token) override {
    // DATA_BLOB has only a non-const pointer, hence the const_cast; CryptProtectData just reads
    // its input.
    DATA_BLOB in{static_cast<DWORD>(token.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(token.data()))};
    DATA_BLOB out{};
    // UI_FORBIDDEN makes the call fail where it would otherwise show a dialog, and that failure
    // becomes nullopt.
    if (!CryptProtectData(&in, L"Vexling session", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      return std::nullopt;
    }
    std::optional<std::string> text = to_base64(out);
    // Windows allocated the output, so it is freed here even when the base64 step failed.
    LocalFree(out.pbData);
    return text;
  }

  std::optional<std::string> unprotect(const std::string& text) override {
    std::optional<std::vector<BYTE>> bytes = from_base64(text);
    if (!bytes || bytes->empty()) return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(bytes->size()), bytes->data()};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
      return std::nullopt;
    }
    std::string token(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // This buffer holds the decrypted token, so it is wiped before going back to the heap;
    // protect's output is encrypted and is just freed.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return token;
  }

  void forget(const std::string&) override {}
};

}  // namespace

std::unique_ptr<TokenProtector> make_secret_store() { return std::make_unique<DpapiStore>(); }

}  // namespace vexling::platform

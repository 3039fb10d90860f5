#include "ui/card_png.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/atomic_file.h"
#include "util/paths.h"

namespace vexling {
namespace {

// Fastest zlib level; the file stays lossless.
constexpr int COMPRESSION_LEVEL = 1;

// CRC-32 as PNG chunks use it (ISO 3309, reflected polynomial 0xEDB88320).
constexpr std::array<std::uint32_t, 256> CRC_TABLE = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t crc32(std::uint32_t crc, std::string_view bytes) {
  for (const char b : bytes) crc = CRC_TABLE[(crc ^ std::uint8_t(b)) & 0xFF] ^ (crc >> 8);
  return crc;
}

void put_u32(QByteArray& out, std::uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

void put_chunk(QByteArray& out, std::string_view type, std::string_view data) {
  put_u32(out, std::uint32_t(data.size()));
  out.append(type.data(), qsizetype(type.size()));
  out.append(data.data(), qsizetype(data.size()));
  put_u32(out, crc32(crc32(0xFFFFFFFFu, type), data) ^ 0xFFFFFFFFu);
}

}  // namespace

void write_card_png(const QImage& image, const std::filesystem::path& file) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  if (rgba.isNull()) throw std::invalid_argument("no picture to write to " + path_to_utf8(file));
  const auto width = std::uint32_t(rgba.width());
  const auto height = std::uint32_t(rgba.height());

  // Every row is led by its filter type, 0: none.
  const std::size_t row_bytes = std::size_t(width) * 4;
  QByteArray rows(qsizetype((row_bytes + 1) * height), '\0');
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(rows.data() + (row_bytes + 1) * y + 1, rgba.constScanLine(int(y)), row_bytes);
  }
  // qCompress gives a zlib stream after a 4-byte length of its own, which PNG does not use.
  const QByteArray compressed = qCompress(rows, COMPRESSION_LEVEL);
  if (compressed.size() <= 4) {
    throw std::runtime_error("cannot encode the picture for " + path_to_utf8(file));
  }

  QByteArray header;
  put_u32(header, width);
  put_u32(header, height);
  header.append("\x08\x06\x00\x00\x00",
                5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace

  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png.reserve(compressed.size() + 64);
  put_chunk(png, "IHDR", std::string_view(header.constData(), std::size_t(header.size())));
  put_chunk(png, "IDAT",
            std::string_view(compressed.constData() + 4, std::size_t(compressed.size() - 4)));
  put_chunk(png, "IEND", {});

  // Never half a picture: a card shared from a cut file would show a broken image.
  if (const std::error_code error = write_file_atomically(
          file, std::string_view(png.constData(), std::size_t(png.size())), FileMode::normal)) {
    throw std::runtime_error("cannot write " + path_to_utf8(file) + ": " + error.message());
  }
}

}  // namespace vexling

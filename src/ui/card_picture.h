#pragma once
// The pet picture as the share card pastes it. Decoding the file and the Lanczos scaling are
// most of a card's drawing time, and another text for the same level draws the same picture
// again, so the last picture and its last scaled size are kept. The file is read every time
// and compared byte for byte: a changed picture is never shown stale.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <filesystem>
#include <optional>

namespace vexling {

class CardPicture {
 public:
  // Reads file; its size in pixels, or nothing when it is missing or cannot be decoded.
  std::optional<QSize> load(const std::filesystem::path& file);

  // The picture last loaded, Lanczos-3 scaled to size, as straight-alpha RGBA8888.
  QImage scaled(QSize size);

 private:
  QByteArray _bytes;
  QImage _source;
  QImage _scaled;
};

// The process-wide picture of the card renderer (GUI thread only).
CardPicture& card_picture();

}  // namespace vexling

/*
 * Reads the file on each load() but decodes it only when its bytes differ from the last ones.
 * scaled() resizes that decoded source and keeps one result, so it belongs after a successful
 * load().
 */
#include "ui/card_picture.h"

#include <QFile>
#include <QString>
#include <system_error>

#include "ui/lanczos.h"
#include "util/paths.h"

namespace vexling {

std::optional<QSize> CardPicture::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  QFile in(QString::fromStdString(path_to_utf8(file)));
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = in.readAll();
  if (bytes != _bytes || _bytes.isEmpty()) {
    _source = QImage::fromData(bytes).convertToFormat(QImage::Format_RGBA8888);
    // Dropped so that scaled() rebuilds it even when the requested size is unchanged.
    _scaled = QImage();
    _bytes = std::move(bytes);
  }
  if (_source.isNull()) return std::nullopt;
  return _source.size();
}

QImage CardPicture::scaled(QSize size) {
  if (_scaled.size() != size) {
    _scaled = lanczos3_resize(_source, size.width(), size.height())
                  .convertToFormat(QImage::Format_RGBA8888);
  }
  return _scaled;
}

CardPicture& card_picture() {
  static CardPicture picture;
  return picture;
}

}  // namespace vexling

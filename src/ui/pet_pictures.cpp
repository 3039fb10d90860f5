#include "ui/pet_pictures.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>

#include "config.h"
#include "ui/lanczos.h"
#include "util/paths.h"

namespace vexling {

QSize PetPictureCache::target_size(QSize source, int size) {
  constexpr int MAX_WIDTH = PET_CANVAS_SIZE - 10;
  int height = size + 20;
  int width = int(qint64(source.width()) * height / source.height());
  if (width > MAX_WIDTH) {
    width = MAX_WIDTH;
    height = int(qint64(source.height()) * MAX_WIDTH / source.width());
  }
  return {width, height};
}

std::string PetPictureCache::key(const std::filesystem::path& path, int size) {
  return path_to_utf8(path) + "_" + std::to_string(size);
}

bool PetPictureCache::contains(const std::filesystem::path& path, int size) const {
  return _scaled.count(key(path, size)) != 0;
}

PetPictureCache::Source PetPictureCache::decode(const std::filesystem::path& path) {
  // The pictures are PNG files: naming the format keeps the reader from loading every image
  // plugin to guess it.
  QImageReader reader(QString::fromStdString(path_to_utf8(path)), "png");
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  const QSize original = image.size();
  return {std::move(image), original};
}

void PetPictureCache::preload(const std::filesystem::path& path) {
  if (_sources.count(path) != 0) return;
  Source src = decode(path);
  if (src.image.isNull()) return;
  // Largest displayed picture: 150 wide or (size 110 + pulse 15) + 20 high.
  constexpr double WORK_WIDTH = 2.0 * (PET_CANVAS_SIZE - 10);
  constexpr double WORK_HEIGHT = 2.0 * (GRUDGE_LEVELS.back().size + 15 + 20);
  const double factor =
      std::min({1.0, WORK_WIDTH / src.image.width(), WORK_HEIGHT / src.image.height()});
  if (factor < 1.0) {
    src.image =
        lanczos3_resize(src.image, std::max(1, int(std::lround(src.image.width() * factor))),
                        std::max(1, int(std::lround(src.image.height() * factor))));
  }
  _sources.emplace(path, std::move(src));
}

const QPixmap* PetPictureCache::get(const std::filesystem::path& path, int size) {
  const std::string k = key(path, size);
  auto it = _scaled.find(k);
  if (it == _scaled.end()) {
    std::optional<QPixmap> picture;
    try {
      // Before its preload the file is scaled in one step and not kept: the first picture
      // is wanted before anything is on the screen.
      const auto reduced = _sources.find(path);
      const Source src = reduced != _sources.end() ? reduced->second : decode(path);
      if (!src.image.isNull()) {
        const QSize target = target_size(src.original, size);
        picture = QPixmap::fromImage(lanczos3_resize(src.image, target.width(), target.height()));
      }
    } catch (const std::exception&) {
      picture.reset();  // e.g. a picture too thin to give a target size of at least 1
    }
    it = _scaled.emplace(k, std::move(picture)).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace vexling

#pragma once
// The pet pictures, scaled to a pet size with Lanczos-3 and kept for the window's lifetime.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vexling {

class PetPictureCache {
 public:
  // The displayed size of a source picture for a pet size: size + 20 high with the source's
  // proportions, at most PET_CANVAS_SIZE - 10 wide (then proportionally lower).
  static QSize target_size(QSize source, int size);
  static std::string key(const std::filesystem::path& path, int size);

  // The picture scaled for the pet size, or nullptr when it cannot be opened, decoded or
  // scaled; a failure is remembered per path and size and not retried.
  const QPixmap* get(const std::filesystem::path& path, int size);
  bool contains(const std::filesystem::path& path, int size) const;
  // Decodes the file and reduces it to its working copy ahead of its first draw (idle time),
  // so that a first transition to its level costs one small scale per frame.
  void preload(const std::filesystem::path& path);
  std::size_t size() const { return _scaled.size(); }

 private:
  struct Source {
    QImage image;
    QSize original;  // the file's own size, which the displayed size is computed from
  };
  static Source decode(const std::filesystem::path& path);

  std::map<std::string, std::optional<QPixmap>> _scaled;
  // Preloaded files, reduced to twice the largest displayed size, so each further size costs
  // one small scale and no file access.
  std::map<std::filesystem::path, Source> _sources;
};

}  // namespace vexling

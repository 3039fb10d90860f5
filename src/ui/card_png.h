#pragma once
// The share card's PNG writer. The card is mostly flat colour: rows stored without a filter
// and zlib's fastest level give a smaller file, in about a third of the time, than the
// toolkit's writer, which tries every filter on every row.

#include <QImage>
#include <filesystem>

namespace vexling {

// Writes image as an 8-bit RGBA PNG (straight alpha, exactly its pixels), replacing an existing
// file whole (a failed write leaves it as it was); throws std::runtime_error naming the file
// and the reason when it cannot be written.
void write_card_png(const QImage& image, const std::filesystem::path& file);

}  // namespace vexling

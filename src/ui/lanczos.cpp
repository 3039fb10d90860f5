#include "ui/lanczos.h"

#include <QRgb>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace vexling {
namespace {

constexpr double LOBES = 3.0;
constexpr int CHANNELS = 4;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) { return std::abs(x) < LOBES ? sinc(x) * sinc(x / LOBES) : 0.0; }

// For every output position along one axis: the first source index and the normalised
// weights of the source pixels it reads, stored with a fixed stride.
struct AxisWeights {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;
  int stride = 0;
};

AxisWeights axis_weights(int source_len, int target_len) {
  const double scale = double(source_len) / target_len;
  const double filter_scale = std::max(scale, 1.0);
  const double support = LOBES * filter_scale;
  AxisWeights axis;
  axis.stride = int(std::ceil(support)) * 2 + 1;
  axis.first.resize(target_len);
  axis.count.resize(target_len);
  axis.weights.assign(std::size_t(target_len) * axis.stride, 0.0f);
  for (int x = 0; x < target_len; ++x) {
    const double center = (x + 0.5) * scale;
    const int lo = std::max(0, int(std::floor(center - support + 0.5)));
    const int hi = std::min(source_len, int(std::floor(center + support + 0.5)));
    double sum = 0.0;
    std::vector<double> w;
    for (int i = lo; i < hi; ++i) {
      w.push_back(lanczos3((i + 0.5 - center) / filter_scale));
      sum += w.back();
    }
    axis.first[x] = lo;
    axis.count[x] = int(w.size());
    for (std::size_t k = 0; k < w.size(); ++k) {
      axis.weights[std::size_t(x) * axis.stride + k] = float(sum != 0.0 ? w[k] / sum : 0.0);
    }
  }
  return axis;
}

// The source as read by the horizontal pass: ARGB32, what PNG files decode to, is premultiplied
// line by line as it is read, which spares a conversion of the whole image.
QImage readable(const QImage& source) {
  return source.format() == QImage::Format_ARGB32
             ? source
             : source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// One line of the source as premultiplied RGBA floats; false, leaving out as it was, for a
// fully transparent line, which scales to zeros.
bool read_line(const QImage& src, int y, std::vector<float>& out) {
  if (src.format() == QImage::Format_ARGB32) {
    const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    if (std::none_of(line, line + src.width(), [](QRgb p) { return qAlpha(p) != 0; })) return false;
    for (int x = 0; x < src.width(); ++x) {
      const QRgb p = qPremultiply(line[x]);
      float* px = &out[std::size_t(x) * CHANNELS];
      px[0] = float(qRed(p));
      px[1] = float(qGreen(p));
      px[2] = float(qBlue(p));
      px[3] = float(qAlpha(p));
    }
  } else {
    const uchar* line = src.constScanLine(y);
    // Premultiplied: a transparent pixel is all zeros.
    if (std::all_of(line, line + out.size(), [](uchar v) { return v == 0; })) return false;
    std::copy(line, line + out.size(), out.begin());
  }
  return true;
}

unsigned char to_byte(float v) {
  return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

QImage lanczos3_resize(const QImage& source, int width, int height) {
  if (source.isNull() || width < 1 || height < 1) {
    throw std::invalid_argument("lanczos3_resize: null image or empty target size");
  }
  const QImage src = readable(source);
  const int sw = src.width();
  const int sh = src.height();
  const AxisWeights hor = axis_weights(sw, width);
  const AxisWeights ver = axis_weights(sh, height);

  // Horizontal pass: every source row to the target width, kept in float.
  std::vector<float> rows(std::size_t(sh) * width * CHANNELS);
  std::vector<float> line_in(std::size_t(sw) * CHANNELS);
  for (int y = 0; y < sh; ++y) {
    // A transparent line's zeros are in the buffer already; the pet pictures have many.
    if (!read_line(src, y, line_in)) continue;
    float* out = &rows[std::size_t(y) * width * CHANNELS];
    for (int x = 0; x < width; ++x) {
      const float* w = &hor.weights[std::size_t(x) * hor.stride];
      const float* px = &line_in[std::size_t(hor.first[x]) * CHANNELS];
      float r = 0, g = 0, b = 0, a = 0;
      for (int k = 0; k < hor.count[x]; ++k, px += CHANNELS) {
        r += w[k] * px[0];
        g += w[k] * px[1];
        b += w[k] * px[2];
        a += w[k] * px[3];
      }
      out[x * CHANNELS + 0] = r;
      out[x * CHANNELS + 1] = g;
      out[x * CHANNELS + 2] = b;
      out[x * CHANNELS + 3] = a;
    }
  }

  // Vertical pass into the result; colour is capped by alpha to stay validly premultiplied.
  QImage result(width, height, QImage::Format_RGBA8888_Premultiplied);
  std::vector<float> acc(std::size_t(width) * CHANNELS);
  for (int y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int k = 0; k < ver.count[y]; ++k) {
      const float wk = ver.weights[std::size_t(y) * ver.stride + k];
      const float* row = &rows[std::size_t(ver.first[y] + k) * width * CHANNELS];
      for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += wk * row[i];
    }
    uchar* line = result.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const float* px = &acc[std::size_t(x) * CHANNELS];
      const unsigned char alpha = to_byte(px[3]);
      for (int c = 0; c < 3; ++c) line[x * CHANNELS + c] = std::min(to_byte(px[c]), alpha);
      line[x * CHANNELS + 3] = alpha;
    }
  }
  return result;
}

}  // namespace vexling

// Icons for sprites without pixels: a vector picture made into pixels, or, for a bare name, a
// coloured rounded square with the initial.
#include "engine/render/ProceduralIcon.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/common.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

// Makes square RGBA icons with straight alpha, either from a name or from a list of vector shapes.
// For a name, a hash picks the hue, and the initial is rasterised into a coverage mask that is
// blended in white over a bordered rounded square. For shapes, each pixel is sampled against
// Covers and the shapes are composited in list order. Both ways clamp the side to 8 to 1024, so a
// request for 4 returns 8 * 8 * 4 = 256 bytes, and a caller must reckon with the clamped side.
Color Hsv(float h, float s, float v) {
  // For h 90, s 0.55, v 0.82: c = 0.451, x = 0.2255 and m = 0.369, which gives r 0.5945, g 0.82, b
  // 0.369.
  const float c = v * s, x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (h < 60) r = c, g = x;
  else if (h < 120) r = x, g = c;
  else if (h < 180) g = c, b = x;
  else if (h < 240) g = x, b = c;
  else if (h < 300) r = x, b = c;
  else r = c, b = x;
  return {r + m, g + m, b + m, 1.0f};
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

float Cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

float SegmentDistance(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
  const glm::vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  // t is the nearest place on the segment, held between its ends; a segment of zero length takes t
  // = 0 and so measures the distance to a.
  const float t = len2 > 0.0f ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(p.x - a.x - ab.x * t, p.y - a.y - ab.y * t);
}

/// Whether the point `p` (unit square) lies inside the shape.
bool Covers(const VectorIcon::Shape& shape, const glm::vec2& p) {
  using Kind = VectorIcon::Shape::Kind;
  const std::vector<glm::vec2>& v = shape.points;
  switch (shape.kind) {
    case Kind::Polygon: {
      if (v.size() < 3) return false;
      // A point is inside when it lies on the same side of every edge, which holds for convex
      // outlines only. A point exactly on an edge gives 0, sets neither flag for it and can still
      // count as inside.
      bool negative = false, positive = false;  // either winding
      for (std::size_t i = 0; i < v.size(); ++i) {
        const float c = Cross(v[(i + 1) % v.size()] - v[i], p - v[i]);
        negative |= c < 0.0f;
        positive |= c > 0.0f;
      }
      return !(negative && positive);
    }
    case Kind::Circle: return !v.empty() && std::hypot(p.x - v[0].x, p.y - v[0].y) <= shape.size;
    // size is the full width of the stroke, and measuring distance to the segments makes ends and
    // joints round. A single point draws a dot.
    case Kind::Line:
      for (std::size_t i = 0; i + 1 < v.size(); ++i)
        if (SegmentDistance(p, v[i], v[i + 1]) <= shape.size * 0.5f) return true;
      return v.size() == 1 && std::hypot(p.x - v[0].x, p.y - v[0].y) <= shape.size * 0.5f;
    case Kind::Box: {
      if (v.size() < 2) return false;
      const glm::vec2 lo = glm::min(v[0], v[1]), hi = glm::max(v[0], v[1]);
      // The corner radius cannot exceed half the shorter side: a box 0.4 by 0.1 with size 0.2 gets
      // 0.05.
      const float r = std::min({shape.size, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
      // dx and dy tell how far the point lies beyond the box shrunk by r. Along the straight sides
      // one of them is 0, so the radius test cuts only the corners.
      const float dx = std::max({lo.x + r - p.x, 0.0f, p.x - hi.x + r});
      const float dy = std::max({lo.y + r - p.y, 0.0f, p.y - hi.y + r});
      return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && dx * dx + dy * dy <= r * r;
    }
  }
  return false;
}

}  // namespace

Color ProceduralIcon::ColorFor(const std::string& name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  // The unsigned product wraps modulo 2^32 as the hash intends, so a name keeps its colour from
  // run to run.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return Hsv(static_cast<float>(h % 360u), 0.55f, 0.82f);
}

// Looks only behind the last slash and skips signs: "ui/_axe" gives 'A', while "ui/" gives '?'.
char ProceduralIcon::InitialOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  for (unsigned char c : last)
    if (std::isalnum(c)) return static_cast<char>(std::toupper(c));
  return '?';
}

std::vector<std::uint8_t> ProceduralIcon::Pixels(const std::string& name, int size) {
  size = std::clamp(size, 8, 1024);
  const float n = static_cast<float>(size);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  const Color fill = ColorFor(name);
  const Color edge{fill.r * 0.6f, fill.g * 0.6f, fill.b * 0.6f, 1.0f};

  // The letter as a coverage mask, from the little segment font scaled up.
  std::vector<float> ink(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0f);
  char text[2] = {InitialOf(name), 0};
  float quads[4 * 4 * 64];
  const int count = stb_easy_font_print(0, 0, text, nullptr, quads, sizeof quads);
  const float w = static_cast<float>(stb_easy_font_width(text)), h = 7.0f;  // cap height of the font
  // The letter takes 55 % of the side: at size 64 it is 35.2 pixels high, about 5 pixels per font
  // unit.
  const float scale = n * 0.55f / h;
  const float ox = (n - w * scale) * 0.5f + scale * 0.5f, oy = (n - h * scale) * 0.5f;
  for (int q = 0; q < count; ++q) {
    const float* v = &quads[q * 16];  // four corners of x, y, z, colour
    // Each corner is 4 floats, so v[8] and v[9] are the x and y of the third corner, diagonally
    // opposite the first.
    float x0 = v[0] * scale + ox, y0 = v[1] * scale + oy, x1 = v[8] * scale + ox, y1 = v[9] * scale + oy;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(size, static_cast<int>(y1) + 1); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x < std::min(size, static_cast<int>(x1) + 1); ++x) {
        // cx and cy are the parts of this pixel the quad spans in each direction; a quad starting
        // at x 2.25 covers 0.75 of column 2.
        const float cx = std::clamp(std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x)), 0.0f, 1.0f);
        const float cy = std::clamp(std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y)), 0.0f, 1.0f);
        float& a = ink[static_cast<std::size_t>(y) * size + x];
        // Quads meeting within one pixel add up their shares, capped at full ink.
        a = std::min(1.0f, a + cx * cy);
      }
  }

  const float inset = n * 0.04f, radius = n * 0.2f, border = std::max(1.0f, n * 0.04f);
  const float half = n * 0.5f - inset;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Signed distance to the rounded square: negative inside.
      const float px0 = std::fabs(x + 0.5f - n * 0.5f) - (half - radius);
      const float py0 = std::fabs(y + 0.5f - n * 0.5f) - (half - radius);
      const float outside = std::hypot(std::max(px0, 0.0f), std::max(py0, 0.0f));
      // The second term counts only inside the inner square, where outside is 0. At size 64, pixel
      // (32, 32) gets -16.14 - 12.8 = -28.94.
      const float d = outside + std::min(std::max(px0, py0), 0.0f) - radius;
      // Fades over one pixel around the outline: d = 0 gives half coverage.
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      // At size 64 the border is 2.56, so e rises from 0 at d = -3.06 to 1 at d = -2.06.
      const float e = std::clamp(d + border + 0.5f, 0.0f, 1.0f);  // 1 on the border ring
      Color c = LerpColor(fill, edge, e);
      c = LerpColor(c, Color::White(), ink[static_cast<std::size_t>(y) * size + x]);
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      // Only alpha carries the soft outline; the colour stays at full strength.
      p[3] = Byte(cover);
    }
  return px;
}

std::vector<std::uint8_t> ProceduralIcon::Pixels(const VectorIcon& icon, int size) {
  size = std::clamp(size, 8, 1024);
  constexpr int kSamples = 4;  // per side of a pixel
  const float n = static_cast<float>(size);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;  // premultiplied
      for (const VectorIcon::Shape& shape : icon.shapes) {
        int inside = 0;
        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel both ways, 16 in all.
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            inside += Covers(shape, {(x + (sx + 0.5f) / kSamples) / n, (y + (sy + 0.5f) / kSamples) / n});
        const float c = static_cast<float>(inside) / (kSamples * kSamples) * shape.color.a;
        if (c <= 0.0f) continue;
        // Later shapes go over earlier ones: blue at c = 0.5 over opaque red leaves r 0.5, b 0.5,
        // a 1.
        r = r * (1.0f - c) + shape.color.r * c;
        g = g * (1.0f - c) + shape.color.g * c;
        b = b * (1.0f - c) + shape.color.b * c;
        a = a * (1.0f - c) + c;
      }
      // Skipping untouched pixels leaves them transparent and avoids dividing by zero below.
      if (a <= 0.0f) continue;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      // Dividing by a undoes the premultiplication: opaque red on 4 of 16 samples has r = a = 0.25
      // and is stored as red 255 with alpha 64.
      p[0] = Byte(r / a);
      p[1] = Byte(g / a);
      p[2] = Byte(b / a);
      p[3] = Byte(a);
    }
  return px;
}

}  // namespace engine

#include "pagekit/art/Pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {
namespace {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // straight colour, 0..1
};

Rgba Mix(Rgba x, Rgba y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Rgba Colour(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
// The length of (x, y). std::hypot guards against overflow, which values this
// small never need, at many times the cost.
double Length(double x, double y) { return std::sqrt(x * x + y * y); }
// Paints `top` over `bottom`.
Rgba Over(Rgba top, Rgba bottom) {
  const double a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return {};
  auto ch = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), a};
}

// Renders a shader over the unit square (u, v in 0..1, v downwards), 4 x 4
// samples per pixel so the edges come out smooth at every size.
// The shader is a template parameter so that its 16 calls per pixel are inlined.
template <class Shader>
Picture Render(int size, const Shader& shader) {
  Picture picture{size, std::vector<uint32_t>(static_cast<size_t>(size) * size)};
  constexpr int kSamples = 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Rgba c = shader((x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      const double n = kSamples * kSamples;
      auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
      picture.pixels[static_cast<size_t>(y) * size + x] =
          (byte(a / n) << 24) | (byte(r / n) << 16) | (byte(g / n) << 8) | byte(b / n);
    }
  }
  return picture;
}

// Half-width of the shield at height v (0 outside it).
double ShieldHalfWidth(double v) {
  const double top = 0.06, shoulder = 0.48, bottom = 0.96;
  if (v < top || v > bottom) return 0;
  if (v < shoulder) return 0.42 - 0.05 * std::pow((shoulder - v) / (shoulder - top), 3);
  const double t = (v - shoulder) / (bottom - shoulder);
  return 0.42 * std::sqrt(std::max(0.0, 1 - t * t));
}

}  // namespace

Picture DrawProgramIcon(int size) {
  const double edge = std::max(1.2 / size, 0.045);
  return Render(size, [edge](double u, double v) {
    const double half = ShieldHalfWidth(v);
    const double dx = std::abs(u - 0.5);
    if (dx > half) return Rgba{};
    // White rim, then a blue body lit from the top left.
    const bool rim = dx > half - edge || v < 0.06 + edge || ShieldHalfWidth(v + edge) < dx;
    if (rim) return Colour(255, 255, 255);
    Rgba body = Mix(Colour(61, 149, 255), Colour(32, 76, 160), std::clamp(v * 0.9 + u * 0.3, 0.0, 1.0));
    // The tide: a white wave across the shield.
    const double wave = 0.56 + 0.07 * std::sin((u - 0.5) * 2.6 * std::numbers::pi);
    if (std::abs(v - wave) < 0.065) return Colour(255, 255, 255);
    if (v > wave) body = Mix(body, Colour(24, 58, 130), 0.35);
    return body;
  });
}

Picture DrawRoundButton(int size, bool pressed) {
  return Render(size, [pressed](double u, double v) {
    const double cx = 0.5, cy = pressed ? 0.52 : 0.5;
    const double d = Length(u - cx, v - cy);
    const Rgba shadow = Colour(0, 0, 0, pressed ? 0.0 : std::clamp((0.5 - Length(u - 0.52, v - 0.55)) * 8, 0.0, 0.25));
    if (d > 0.46) return shadow;
    if (d > 0.42) return Over(Colour(255, 255, 255), shadow);
    const Rgba top = pressed ? Colour(41, 90, 180) : Colour(96, 170, 255);
    const Rgba bottom = pressed ? Colour(30, 66, 140) : Colour(49, 106, 197);
    Rgba c = Mix(top, bottom, std::clamp((v - cy + 0.42) / 0.84, 0.0, 1.0));
    // A glossy highlight on the upper half.
    const double gloss = Length((u - cx) / 0.34, (v - (cy - 0.2)) / 0.2);
    if (gloss < 1 && !pressed) c = Mix(c, Colour(255, 255, 255), 0.35 * (1 - gloss));
    // A white arrow pointing right.
    const double x = u - cx + 0.04, y = v - cy;
    if (x > -0.13 && x < 0.17 && std::abs(y) < (0.17 - x) * 0.62) return Colour(255, 255, 255);
    return c;
  });
}

Picture DrawFlag(int size) {
  return Render(size, [](double u, double v) {
    // The pole.
    if (u > 0.14 && u < 0.22 && v > 0.08 && v < 0.94) return Colour(90, 90, 100);
    // A waving cloth.
    const double wave = 0.05 * std::sin((u - 0.22) * 2.2 * std::numbers::pi);
    if (u >= 0.22 && u < 0.9 && v > 0.1 + wave && v < 0.56 + wave) {
      return Mix(Colour(61, 149, 255), Colour(49, 106, 197), (u - 0.22) / 0.68);
    }
    return Rgba{};
  });
}

}  // namespace tw

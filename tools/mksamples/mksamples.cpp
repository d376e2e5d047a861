// mksamples: writes the demo's sample pictures, one of each format and kind
// that Lantern reads, and a list file that names them in show order.
//
//   mksamples FOLDER
//
// Every picture is drawn here from gradients and shapes, so each one is easy
// to tell apart on screen, and written with the project's own file writers
// (tests/fixtures). The list file "samples.lst" names the pictures without a
// folder, one a line, as List > Save writes them; run the program from FOLDER.
// Exit status 0 on success, 1 when a file cannot be written, 2 on bad usage.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixtures/bmpwriter.h"
#include "tests/fixtures/iffwriter.h"
#include "tests/fixtures/jpegwriter.h"
#include "tests/fixtures/pcxwriter.h"
#include "tests/fixtures/ppmwriter.h"
#include "tests/fixtures/tgawriter.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr double kPi = 3.14159265358979323846;

// --- Colours -------------------------------------------------------------------------------------

struct Colour {
  double r, g, b;  // 0 to 255
};

uint32_t Pack(Colour c) {
  auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
  return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, double f) { return Colour{c.r * f, c.g * f, c.b * f}; }

// A fully saturated colour of hue h (0 to 1 around the wheel).
Colour Hue(double h) {
  h = h - std::floor(h);
  double x = h * 6;
  int sector = int(x) % 6;
  double f = x - std::floor(x);
  switch (sector) {
    case 0: return Colour{255, 255 * f, 0};
    case 1: return Colour{255 * (1 - f), 255, 0};
    case 2: return Colour{0, 255, 255 * f};
    case 3: return Colour{0, 255 * (1 - f), 255};
    case 4: return Colour{255 * f, 0, 255};
    default: return Colour{255, 0, 255 * (1 - f)};
  }
}

double Distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

bool InTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy) {
  auto side = [](double x0, double y0, double x1, double y1, double x2, double y2) {
    return (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
  };
  double d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy), d3 = side(px, py, cx, cy, ax, ay);
  bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

// Pixels as 0xRRGGBB, top row first.
using Pixels = std::vector<uint32_t>;

// --- The pictures ----------------------------------------------------------------------------------

// A sunset over the sea: a warm sky, the sun, dark hills and the sun's
// reflection on the water.
Pixels Sunset(int w, int h) {
  Pixels out(size_t(w) * size_t(h));
  const double horizon = h * 0.62, sunX = w * 0.62, sunY = h * 0.46, sunR = h * 0.16;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Colour c;
      double hill = horizon - 18 - 14 * std::sin(x * 2 * kPi / w * 1.3 + 0.6) - 8 * std::sin(x * 2 * kPi / w * 3.1);
      if (y < horizon) {
        double t = y / horizon;
        c = t < 0.5 ? Mix(Colour{60, 30, 110}, Colour{230, 90, 80}, t * 2) : Mix(Colour{230, 90, 80}, Colour{255, 190, 90}, (t - 0.5) * 2);
        double d = Distance(x, y, sunX, sunY);
        if (d < sunR) c = Mix(Colour{255, 250, 200}, Colour{255, 220, 100}, d / sunR);
        if (y > hill && x < w * 0.45) c = Mix(Colour{40, 20, 50}, Colour{70, 35, 60}, (y - hill) / 30);
      } else {
        double t = (y - horizon) / (h - horizon);
        c = Mix(Colour{120, 60, 90}, Colour{20, 20, 60}, t);
        // The reflection: broken horizontal strokes under the sun.
        double spread = sunR * (0.6 + t);
        if (std::fabs(x - sunX) < spread && (y / 3) % 2 == 0)
          c = Mix(Colour{255, 210, 120}, c, std::fabs(x - sunX) / spread);
      }
      out[size_t(y) * size_t(w) + size_t(x)] = Pack(c);
    }
  return out;
}

// Concentric rainbow rings round a centre a little off the middle, as
// palette indices 0 to 255; the palette runs once round the colour wheel.
std::vector<uint32_t> RingIndices(int w, int h) {
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double d = Distance(x, y, w * 0.45, h * 0.5);
      out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(int(d * 2.2) % 256);
    }
  return out;
}

std::vector<uint32_t> WheelPalette() {
  std::vector<uint32_t> palette(256);
  for (int i = 0; i < 256; i++) palette[size_t(i)] = Pack(Mix(Hue(i / 256.0), Colour{255, 255, 255}, 0.1));
  return palette;
}

// A flag of six broad stripes with a white disc: long runs, as RLE8 likes.
std::vector<uint8_t> FlagIndices(int w, int h) {
  std::vector<uint8_t> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t v = uint8_t(y * 6 / h);  // stripes 0 to 5
      double d = Distance(x, y, w * 0.3, h * 0.5);
      if (d < h * 0.28) v = 6;         // the white disc
      if (d < h * 0.18) v = 7;         // its dark centre
      out[size_t(y) * size_t(w) + size_t(x)] = v;
    }
  return out;
}

const std::vector<uint32_t> kFlagPalette = {0xE40303, 0xFF8C00, 0xFFED00, 0x008026, 0x004DFF, 0x750787, 0xFFFFFF, 0x202020};

// A checkerboard whose tiles run through the colour wheel across and from
// light to dark down, with a 256-colour palette.
void CheckerPicture(int w, int h, std::vector<uint8_t>* indices, std::vector<uint32_t>* palette) {
  // Entries 0-127: the light tiles, 128-255: the dark ones; each half is a
  // ramp of 16 hues by 8 shades.
  palette->assign(256, 0);
  for (int hue = 0; hue < 16; hue++)
    for (int shade = 0; shade < 8; shade++) {
      Colour c = Mix(Hue(hue / 16.0), Colour{255, 255, 255}, 0.15);
      (*palette)[size_t(hue * 8 + shade)] = Pack(Scale(c, 1.0 - shade * 0.08));
      (*palette)[size_t(128 + hue * 8 + shade)] = Pack(Scale(c, 0.35 - shade * 0.03));
    }
  indices->assign(size_t(w) * size_t(h), 0);
  const int tile = 16;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int hue = x * 16 / w, shade = y * 8 / h;
      bool dark = ((x / tile) + (y / tile)) % 2 == 1;
      (*indices)[size_t(y) * size_t(w) + size_t(x)] = uint8_t((dark ? 128 : 0) + hue * 8 + shade);
    }
}

// A palette of `count` colours running from `from` to `to`.
void AddRamp(std::vector<iffwriter::Rgb>* cmap, Colour from, Colour to, int count) {
  for (int i = 0; i < count; i++) {
    Colour c = Mix(from, to, i / double(count - 1));
    cmap->push_back({uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
  }
}

// Three shapes on a green field, as 5-plane indices: 0-15 the field's
// gradient, 16 red, 17 yellow, 18 blue, 19 white outline.
iffwriter::IlbmFile ShapesIlbm(int w, int h) {
  iffwriter::IlbmFile f;
  f.image = iffwriter::MakeImage(w, h, 5);
  AddRamp(&f.cmap, Colour{170, 230, 150}, Colour{30, 110, 50}, 16);
  f.cmap.push_back({220, 30, 40});
  f.cmap.push_back({250, 210, 30});
  f.cmap.push_back({40, 80, 220});
  f.cmap.push_back({255, 255, 255});
  while (f.cmap.size() < 32) f.cmap.push_back({0, 0, 0});
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v = uint32_t(y * 16 / h);
      double d = Distance(x, y, w * 0.22, h * 0.45);
      if (d < h * 0.22) v = 16;
      if (std::fabs(d - h * 0.22) < 1.5) v = 19;
      if (InTriangle(x, y, w * 0.5, h * 0.2, w * 0.36, h * 0.78, w * 0.64, h * 0.78)) v = 17;
      if (x > w * 0.7 && x < w * 0.92 && y > h * 0.3 && y < h * 0.7) v = 18;
      f.image.at(x, y) = v;
    }
  f.camg = 0x8000;  // hires, which the reader ignores
  return f;
}

// Coloured balls over a sky, each with a drop shadow drawn in the
// half-bright colours (index + 32) of whatever lies under it.
iffwriter::IlbmFile ShadowsIlbm(int w, int h) {
  iffwriter::IlbmFile f;
  f.image = iffwriter::MakeImage(w, h, 6);
  AddRamp(&f.cmap, Colour{120, 180, 250}, Colour{240, 240, 220}, 16);
  // Four balls, four shades each (16-31), lit from the top left.
  const Colour balls[] = {{230, 50, 50}, {50, 200, 80}, {240, 200, 40}, {180, 70, 220}};
  for (const Colour& ball : balls)
    for (int shade = 0; shade < 4; shade++) {
      Colour c = Mix(Mix(ball, Colour{255, 255, 255}, 0.5), ball, shade / 3.0);
      f.cmap.push_back({uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    }
  struct Ball {
    double x, y, r;
  };
  const Ball placed[] = {{0.2, 0.35, 0.17}, {0.45, 0.6, 0.2}, {0.7, 0.3, 0.14}, {0.85, 0.68, 0.12}};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v = uint32_t(y * 16 / h);
      for (int b = 0; b < 4; b++) {
        const Ball& p = placed[b];
        double cx = p.x * w, cy = p.y * h, r = p.r * h;
        if (Distance(x, y, cx + r * 0.35, cy + r * 0.35) < r && v < 32) v += 32;  // the shadow
      }
      for (int b = 0; b < 4; b++) {
        const Ball& p = placed[b];
        double cx = p.x * w, cy = p.y * h, r = p.r * h;
        if (Distance(x, y, cx, cy) < r) {
          double light = Distance(x, y, cx - r * 0.4, cy - r * 0.4) / (r * 1.4);
          v = uint32_t(16 + b * 4 + std::min(3, int(light * 4)));
        }
      }
      f.image.at(x, y) = v;
    }
  f.camg = 0x80;  // extra half-brite
  return f;
}

// A smooth colour field for hold-and-modify: hue across, brightness down,
// with a white ring; each pixel takes the palette colour or changes one
// component of its left neighbour, whichever comes closest.
iffwriter::IlbmFile HamIlbm(int w, int h) {
  iffwriter::IlbmFile f;
  f.image = iffwriter::MakeImage(w, h, 6);
  const uint32_t base[16] = {0x000000, 0xFFFFFF, 0x808080, 0x404040, 0xC0C0C0, 0xFF0000, 0x00FF00, 0x0000FF,
                             0xFFFF00, 0x00FFFF, 0xFF00FF, 0x800000, 0x008000, 0x000080, 0x808000, 0x008080};
  int palette[16][3];
  for (int i = 0; i < 16; i++) {
    f.cmap.push_back({uint8_t(base[i] >> 16), uint8_t(base[i] >> 8), uint8_t(base[i])});
    palette[i][0] = int(base[i] >> 20 & 15);
    palette[i][1] = int(base[i] >> 12 & 15);
    palette[i][2] = int(base[i] >> 4 & 15);
  }
  for (int y = 0; y < h; y++) {
    int previous[3] = {0, 0, 0};
    for (int x = 0; x < w; x++) {
      Colour c = Scale(Hue(double(x) / w), 1.0 - 0.7 * y / h);
      double d = Distance(x, y, w * 0.5, h * 0.5);
      if (std::fabs(d - h * 0.3) < 5) c = Mix(c, Colour{255, 255, 255}, 1.0 - std::fabs(d - h * 0.3) / 5);
      int target[3] = {int(std::lround(c.r / 17)), int(std::lround(c.g / 17)), int(std::lround(c.b / 17))};
      auto error = [&target](const int rgb[3]) {
        int e = 0;
        for (int k = 0; k < 3; k++) e += (rgb[k] - target[k]) * (rgb[k] - target[k]);
        return e;
      };
      // The palette colour that comes closest.
      int bestCode = 0, bestError = 1 << 30, best[3] = {0, 0, 0};
      for (int i = 0; i < 16; i++) {
        int e = error(palette[i]);
        if (e < bestError) {
          bestError = e;
          bestCode = i;
          std::copy(palette[i], palette[i] + 3, best);
        }
      }
      // Changing one component (codes: 2 red, 3 green, 1 blue), not on a row's
      // first pixel, whose left neighbour is the border colour.
      const int modify[3] = {2, 3, 1};
      for (int k = 0; k < 3 && x > 0; k++) {
        int rgb[3] = {previous[0], previous[1], previous[2]};
        rgb[k] = target[k];
        int e = error(rgb);
        if (e < bestError) {
          bestError = e;
          bestCode = modify[k] << 4 | target[k];
          std::copy(rgb, rgb + 3, best);
        }
      }
      std::copy(best, best + 3, previous);
      f.image.at(x, y) = uint32_t(bestCode);
    }
  }
  f.camg = 0x800;  // hold and modify
  return f;
}

// Colour bars over a grey ramp, like a test card.
Pixels Bars(int w, int h) {
  const uint32_t bars[7] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0};
  Pixels out(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v;
      if (y < h * 2 / 3) {
        v = bars[x * 7 / w];
      } else if (y < h * 3 / 4) {
        v = bars[6 - x * 7 / w] & 0x808080;
      } else {
        uint32_t g = uint32_t(x * 255 / (w - 1));
        v = g << 16 | g << 8 | g;
      }
      out[size_t(y) * size_t(w) + size_t(x)] = v;
    }
  return out;
}

// Plasma: sums of sine waves, coloured through three phase-shifted waves.
Pixels Plasma(int w, int h) {
  Pixels out(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double v = std::sin(x / 16.0) + std::sin(y / 11.0) + std::sin((x + y) / 21.0) +
                 std::sin(Distance(x, y, w * 0.7, h * 0.3) / 9.0);
      Colour c{128 + 127 * std::sin(v * kPi / 2), 128 + 127 * std::sin(v * kPi / 2 + 2.1),
               128 + 127 * std::sin(v * kPi / 2 + 4.2)};
      out[size_t(y) * size_t(w) + size_t(x)] = Pack(c);
    }
  return out;
}

// Mountains under a blue sky with a few clouds: photograph-like shading for
// the JPEG sample.
Pixels Mountains(int w, int h) {
  Pixels out(size_t(w) * size_t(h));
  uint32_t noise = 12345;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      noise = noise * 1664525u + 1013904223u;
      double grain = double(noise >> 24) / 255.0 - 0.5;
      Colour c = Mix(Colour{40, 100, 200}, Colour{180, 215, 245}, double(y) / (h * 0.6));
      for (double cx : {0.2, 0.55, 0.8}) {
        double d = std::hypot((x - cx * w) / 1.8, y - h * (0.18 + cx * 0.08));
        if (d < 16) c = Mix(Colour{255, 255, 255}, c, d / 16);
      }
      double ridge = h * 0.45 + 30 * std::fabs(std::sin(x * 0.021 + 1.0)) - 25 * std::sin(x * 0.05) * std::sin(x * 0.013);
      if (y > ridge) {
        double depth = (y - ridge) / (h - ridge);
        c = Mix(Colour{110, 100, 110}, Colour{50, 80, 40}, depth * 1.5);
        if (y < ridge + 10 && ridge < h * 0.5) c = Mix(Colour{250, 250, 255}, c, (y - ridge) / 10);
      }
      double meadow = h * 0.8 + 6 * std::sin(x * 0.04);
      if (y > meadow) c = Mix(Colour{90, 150, 60}, Colour{40, 100, 30}, (y - meadow) / (h - meadow));
      c = Colour{c.r + grain * 12, c.g + grain * 12, c.b + grain * 12};
      out[size_t(y) * size_t(w) + size_t(x)] = Pack(c);
    }
  return out;
}

// --- Writing -----------------------------------------------------------------------------------------

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

struct Sample {
  std::string name;
  std::string what;
  std::string bytes;
};

std::vector<Sample> MakeSamples() {
  const int w = kWidth, h = kHeight;
  std::vector<Sample> samples;

  samples.push_back({"sunset24.bmp", "BMP, 24 bits", fixtures::MakeBmp(w, h, 24, Sunset(w, h))});

  fixtures::BmpFile rings;
  rings.width = w;
  rings.height = h;
  rings.bitCount = 8;
  rings.palette = WheelPalette();
  rings.data = fixtures::PackBmpRows(w, h, 8, RingIndices(w, h));
  samples.push_back({"rings8.bmp", "BMP, 8 bits", fixtures::WriteBmp(rings)});

  fixtures::BmpFile flag;
  flag.width = w;
  flag.height = h;
  flag.bitCount = 8;
  flag.compression = 1;
  flag.palette = kFlagPalette;
  flag.palette.resize(256, 0);
  flag.data = fixtures::EncodeBmpRle8(w, h, FlagIndices(w, h));
  samples.push_back({"flag-rle8.bmp", "BMP, RLE8", fixtures::WriteBmp(flag)});

  std::vector<uint8_t> checkerIndices;
  std::vector<uint32_t> checkerPalette;
  CheckerPicture(w, h, &checkerIndices, &checkerPalette);
  samples.push_back({"checker.pcx", "PCX, 256 colours",
                     fixtures::WritePcx(fixtures::MakePcx(w, h, 8, 1, checkerIndices, checkerPalette))});

  samples.push_back({"shapes.iff", "IFF ILBM, 32 colours", iffwriter::WriteIlbm(ShapesIlbm(w, h))});
  samples.push_back({"shadows-ehb.iff", "IFF ILBM, extra half-brite", iffwriter::WriteIlbm(ShadowsIlbm(w, h))});
  samples.push_back({"colours-ham6.iff", "IFF ILBM, HAM6", iffwriter::WriteIlbm(HamIlbm(w, h))});

  samples.push_back({"bars.tga", "Targa, 24 bits", fixtures::MakeTga(w, h, 24, 0x20, Bars(w, h))});
  samples.push_back({"plasma.ppm", "PPM (P6)", fixtures::MakePpm(w, h, Plasma(w, h))});

  fixtures::JpegFile jpeg;
  jpeg.width = w;
  jpeg.height = h;
  jpeg.quality = 88;
  Pixels mountains = Mountains(w, h);
  jpeg.samples.reserve(mountains.size() * 3);
  for (uint32_t v : mountains) {
    jpeg.samples.push_back(uint8_t(v >> 16));
    jpeg.samples.push_back(uint8_t(v >> 8));
    jpeg.samples.push_back(uint8_t(v));
  }
  samples.push_back({"mountains.jpg", "JPEG", fixtures::WriteJpeg(jpeg)});
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mksamples FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  std::string list;
  for (const Sample& s : MakeSamples()) {
    if (s.bytes.empty() || !WriteFile(folder + "/" + s.name, s.bytes)) {
      std::fprintf(stderr, "mksamples: cannot write %s/%s\n", folder.c_str(), s.name.c_str());
      return 1;
    }
    std::printf("%-18s %s\n", s.name.c_str(), s.what.c_str());
    list += s.name + "\r\n";
  }
  if (!WriteFile(folder + "/samples.lst", list)) {
    std::fprintf(stderr, "mksamples: cannot write %s/samples.lst\n", folder.c_str());
    return 1;
  }
  std::printf("%-18s the list of them\n", "samples.lst");
  return 0;
}

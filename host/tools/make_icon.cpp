// Draws the program's leaf icon and writes it as a Windows .ico file: a PNG image of 256 x 256 and
// bitmaps of 48, 32 and 16 pixels at 4, 8 and 32 bits per pixel. Runs on the build machine.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;  // straight colour, 0..1
};

using Bytes = std::vector<uint8_t>;

struct Vec {
  double x, y;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

// Projects p onto the line and clamps the position to 0..1, so a point beyond an end is measured
// to that end and strokes get round caps. The ends must differ, or the division is 0/0.
double segmentDistance(Vec p, Vec a, Vec b) {
  const Vec ab = b - a;
  const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
  return length(p - (a + ab * t));
}

Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

const Rgba kDark{0x1b / 255.0, 0x6e / 255.0, 0x35 / 255.0, 1};
const Rgba kLight{0x6c / 255.0, 0xcf / 255.0, 0x5e / 255.0, 1};
const Rgba kVein{0xe9 / 255.0, 0xf7 / 255.0, 0xe4 / 255.0, 1};
const Rgba kStem{0x3e / 255.0, 0x5a / 255.0, 0x22 / 255.0, 1};

// A lens-shaped leaf along the rising diagonal, a stem at its base and a pale midrib.
// Gives straight colour and coverage of one sample point in unit coordinates.
Rgba leafSample(Vec p, int size) {
  // y grows downwards, so the base is at the lower left and the tip at the upper right.
  const Vec base{0.20, 0.80}, tip{0.86, 0.14};
  const Vec axis = tip - base;
  const double half = length(axis) / 2;
  const Vec mid = base + axis * 0.5;
  const Vec normal{-axis.y / (2 * half), axis.x / (2 * half)};
  const double halfWidth = 0.21;
  // Each edge is an arc through base and tip whose centre lies offset from mid along the normal.
  // From radius² = half² + offset² and radius = offset + halfWidth follows this formula. Here half
  // is about 0.467, giving an offset of about 0.414 and a radius of about 0.624.
  const double offset = (half * half - halfWidth * halfWidth) / (2 * halfWidth);
  const double radius = offset + halfWidth;
  // The leaf is the overlap of the two circles, so a point must lie in both.
  const bool inLeaf = length(p - (mid + normal * offset)) <= radius && length(p - (mid - normal * offset)) <= radius;

  const double pixel = 1.0 / size;
  // Both widths are distances from the centre line, so the strokes are twice as wide. The pixel
  // term keeps them visible in small images: at 16 pixels the stem gets 0.9/16 = 0.056, while at
  // 48 the fixed 0.028 wins.
  const double stemWidth = std::max(0.028, 0.9 * pixel);
  const double veinWidth = std::max(0.014, 0.55 * pixel);
  const Vec stemEnd{0.09, 0.91};

  if (inLeaf) {
    // Below 24 pixels the midrib is left out, which here affects only the 16-pixel image.
    if (size >= 24 && segmentDistance(p, base + axis * 0.04, base + axis * 0.86) <= veinWidth) return kVein;
    const double t = std::clamp(dot(p - base, axis) / dot(axis, axis), 0.0, 1.0);
    return mix(kDark, kLight, t);
  }
  // The stem runs slightly into the leaf, so no gap shows at the joint; the leaf test above has
  // already claimed the overlapping part.
  if (segmentDistance(p, stemEnd, base + axis * 0.05) <= stemWidth) return kStem;
  return {0, 0, 0, 0};
}

// Straight RGBA rows, top row first, with 4 x 4 samples a pixel.
std::vector<Rgba> render(int size) {
  std::vector<Rgba> pixels(static_cast<size_t>(size) * size);
  constexpr int kSub = 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          // Samples sit at the centres of the sub-cells: for pixel 0 of 16 the first is at
          // 0.125/16.
          const Vec p{(x + (sx + 0.5) / kSub) / size, (y + (sy + 0.5) / kSub) / size};
          const Rgba s = leafSample(p, size);
          // Colours are weighted by alpha so that transparent samples, which are black, don't
          // darken the edges.
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          a += s.a;
        }
      }
      Rgba& out = pixels[static_cast<size_t>(y) * size + x];
      // Dividing by the summed alpha restores straight colour: with 8 of 16 samples in the leaf,
      // the pixel keeps the leaf's colour at alpha 0.5. The test avoids dividing by zero.
      out = a > 0 ? Rgba{r / a, g / a, b / a, a / (kSub * kSub)} : Rgba{0, 0, 0, 0};
    }
  }
  return pixels;
}

uint8_t byteOf(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Low byte first, as the icon and bitmap structures need: 0x1234 becomes 34 12.
void put16(Bytes& out, uint32_t v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
// High byte first, the order of PNG fields and the zlib checksum.
void put32be(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xff);
}

// --- PNG: deflate with fixed Huffman codes over a simple LZ77 search.

class BitWriter {
 public:
  void bits(uint32_t value, int count) {  // least significant bit first
    for (int i = 0; i < count; ++i) {
      current_ |= ((value >> i) & 1u) << filled_;
      if (++filled_ == 8) flush();
    }
  }
  // Deflate packs Huffman codes from their top bit but other values from their lowest, so the two
  // methods must not be swapped.
  void huffman(uint32_t code, int count) {  // most significant bit first
    for (int i = count - 1; i >= 0; --i) bits((code >> i) & 1u, 1);
  }
  Bytes finish() {
    // Pads the last partial byte with zero bits. The bytes are moved out, so the writer is used up
    // afterwards.
    if (filled_) flush();
    return std::move(out_);
  }

 private:
  void flush() {
    out_.push_back(static_cast<uint8_t>(current_));
    current_ = 0;
    filled_ = 0;
  }
  Bytes out_;
  uint32_t current_ = 0;
  int filled_ = 0;
};

// The fixed deflate code has four ranges with lengths of 8, 9, 7 and 8 bits. Symbol 65 becomes
// 0x30 + 65 = 0x71 in 8 bits; 256, the end of the block, becomes seven zero bits.
void fixedLiteral(BitWriter& w, int symbol) {
  if (symbol < 144)
    w.huffman(0x30 + symbol, 8);
  else if (symbol < 256)
    w.huffman(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    w.huffman(symbol - 256, 7);
  else
    w.huffman(0xc0 + symbol - 280, 8);
}

// Entry i belongs to symbol 257 + i: the shortest length it stands for, with kLengthExtra giving
// the number of bits that follow to select a longer one.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                            33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768. Length 20 finds base 19 at index 12, so
// symbol 269 and the value 1 in 2 bits; distance 100 finds base 97 at index 13, so code 13 and the
// value 3 in 5 bits. Searching downwards gives length 258 its own code without extra bits.
void writeMatch(BitWriter& w, int len, int distance) {
  int code = 28;
  while (kLengthBase[code] > len) --code;
  fixedLiteral(w, 257 + code);
  w.bits(len - kLengthBase[code], kLengthExtra[code]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.huffman(d, 5);
  w.bits(distance - kDistanceBase[d], kDistanceExtra[d]);
}

// Taking the remainder at each step keeps both sums within 16 bits for the final packing. Empty
// data gives 1.
uint32_t adler32(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Greedy compression: at each position the longest match found is written, otherwise one literal.
// head holds the latest position for each hash and previous links it to earlier ones with the same
// hash; -1 ends a chain.
Bytes zlibCompress(const Bytes& data) {
  constexpr int kWindow = 32768, kMaxLength = 258, kHashSize = 1 << 15, kChain = 64;
  std::vector<int> head(kHashSize, -1), previous(data.size(), -1);
  // Reads three bytes, so callers first check that i + 2 is inside the data.
  auto hash = [&](size_t i) { return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (kHashSize - 1); };
  BitWriter w;
  w.bits(1, 1);  // the one and last block
  w.bits(1, 2);  // fixed codes
  size_t i = 0;
  auto insert = [&](size_t at) {
    if (at + 2 >= data.size()) return;
    const int h = hash(at);
    previous[at] = head[h];
    head[h] = static_cast<int>(at);
  };
  while (i < data.size()) {
    int bestLength = 0, bestDistance = 0;
    if (i + 2 < data.size()) {
      int candidate = head[hash(i)];
      // Positions along a chain only decrease, so the first one outside the window ends the walk.
      // The step limit bounds the time spent on repetitive data.
      for (int steps = 0; candidate >= 0 && steps < kChain && i - candidate <= kWindow; ++steps) {
        // Equal hashes don't prove equal bytes, so these are compared. A match may run past i into
        // itself: "aaaa" becomes one literal and a match of length 3 at distance 1.
        int len = 0;
        const int limit = static_cast<int>(std::min<size_t>(kMaxLength, data.size() - i));
        while (len < limit && data[candidate + len] == data[i + len]) ++len;
        // On equal lengths the earlier find stays, which is the nearer one and needs no more
        // distance bits.
        if (len > bestLength) {
          bestLength = len;
          bestDistance = static_cast<int>(i - candidate);
        }
        candidate = previous[candidate];
      }
    }
    if (bestLength >= 3) {
      writeMatch(w, bestLength, bestDistance);
      // Each covered position is entered as well, so later matches can begin inside this one.
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      fixedLiteral(w, data[i]);
      insert(i);
      ++i;
    }
  }
  fixedLiteral(w, 256);
  // The zlib header announces deflate with a 32 KB window, in line with kWindow. The checksum at
  // the end covers the uncompressed data.
  Bytes out{0x78, 0x01};
  const Bytes body = w.finish();
  out.insert(out.end(), body.begin(), body.end());
  put32be(out, adler32(data));
  return out;
}

uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The length counts the payload alone, while the checksum also covers the four type letters; start
// is therefore taken after the length is written.
void pngChunk(Bytes& out, const char* type, const Bytes& payload) {
  put32be(out, static_cast<uint32_t>(payload.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  put32be(out, crc32(out.data() + start, out.size() - start));
}

Bytes encodePng(const std::vector<Rgba>& pixels, int size) {
  Bytes raw;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < size; ++x) {
      const Rgba& p = pixels[static_cast<size_t>(y) * size + x];
      raw.insert(raw.end(), {byteOf(p.r), byteOf(p.g), byteOf(p.b), byteOf(p.a)});
    }
  }
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32be(header, size);
  put32be(header, size);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  pngChunk(png, "IHDR", header);
  pngChunk(png, "IDAT", zlibCompress(raw));
  pngChunk(png, "IEND", {});
  return png;
}

// --- Bitmaps: BITMAPINFOHEADER, palette, colour rows and the AND mask, bottom row first.

// Leaf colours for palette images: the gradient mixed with the midrib, plus black.
std::vector<Rgba> leafPalette(int steps, int veinSteps) {
  // Black must stay at index 0, which encodeBitmap uses for transparent pixels. With the stem
  // colour at the end, 7 x 2 steps give exactly 16 entries and 18 x 12 give 218.
  std::vector<Rgba> palette{{0, 0, 0, 1}};
  for (int v = 0; v < veinSteps; ++v) {
    for (int s = 0; s < steps; ++s) {
      const Rgba leaf = mix(kDark, kLight, steps > 1 ? double(s) / (steps - 1) : 0);
      palette.push_back(mix(leaf, kVein, veinSteps > 1 ? double(v) / (veinSteps - 1) : 0));
    }
  }
  palette.push_back(kStem);
  return palette;
}

// Compares colour only, not alpha. Ties go to the lower index, so the black padding at the end is
// never chosen over entry 0.
size_t nearest(const std::vector<Rgba>& palette, const Rgba& c) {
  size_t best = 0;
  double bestDistance = 1e9;
  for (size_t i = 0; i < palette.size(); ++i) {
    const double d =
        std::pow(palette[i].r - c.r, 2) + std::pow(palette[i].g - c.g, 2) + std::pow(palette[i].b - c.b, 2);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

Bytes encodeBitmap(const std::vector<Rgba>& pixels, int size, int bitCount) {
  // Rows are padded to whole 4-byte units: 48 pixels at 4 bits are 192 bits, so 24 bytes, and
  // their mask row of 48 bits takes 8 bytes.
  const int rowBytes = ((size * bitCount + 31) / 32) * 4;
  const int maskRowBytes = ((size + 31) / 32) * 4;
  Bytes out;
  put32(out, 40);
  put32(out, size);
  put32(out, size * 2);  // colour rows and mask rows
  put16(out, 1);
  put16(out, bitCount);
  put32(out, 0);  // BI_RGB
  put32(out, rowBytes * size + maskRowBytes * size);
  for (int i = 0; i < 4; ++i) put32(out, 0);

  std::vector<Rgba> palette;
  if (bitCount == 4) palette = leafPalette(7, 2);
  if (bitCount == 8) palette = leafPalette(18, 12);
  if (bitCount <= 8) {
    // The colour count in the header is 0, which means a full palette, so it is filled up to 16 or
    // 256 entries. Otherwise readers would take pixel data for colours.
    palette.resize(size_t{1} << bitCount, Rgba{0, 0, 0, 1});
    for (const Rgba& c : palette) out.insert(out.end(), {byteOf(c.b), byteOf(c.g), byteOf(c.r), 0});
  }

  for (int y = size - 1; y >= 0; --y) {
    Bytes row(rowBytes, 0);
    for (int x = 0; x < size; ++x) {
      const Rgba& p = pixels[static_cast<size_t>(y) * size + x];
      if (bitCount == 32) {
        row[x * 4 + 0] = byteOf(p.b);
        row[x * 4 + 1] = byteOf(p.g);
        row[x * 4 + 2] = byteOf(p.r);
        row[x * 4 + 3] = byteOf(p.a);
      } else {
        // Palette images have no partial transparency: half coverage or more counts as solid. At 4
        // bits two pixels share a byte, the left one in the high half, so indices 5 and 9 give
        // 0x59.
        const size_t index = p.a >= 0.5 ? nearest(palette, p) : 0;
        if (bitCount == 8)
          row[x] = static_cast<uint8_t>(index);
        else
          row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(maskRowBytes, 0);
    for (int x = 0; x < size; ++x) {
      // A set bit marks a transparent pixel, leftmost pixel in the top bit: x = 10 sets 0x20 in
      // byte 1. The threshold must match the one for the palette index above.
      if (pixels[static_cast<size_t>(y) * size + x].a < 0.5) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

struct Image {
  int size;
  int bitCount;
  Bytes data;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
    return 2;
  }
  std::vector<Image> images;
  images.push_back({256, 32, encodePng(render(256), 256)});
  for (int size : {48, 32, 16}) {
    const auto pixels = render(size);
    for (int bitCount : {4, 8, 32}) images.push_back({size, bitCount, encodeBitmap(pixels, size, bitCount)});
  }

  Bytes ico;
  put16(ico, 0);
  put16(ico, 1);  // icon
  put16(ico, static_cast<uint32_t>(images.size()));
  // The directory comes first: 6 bytes plus 16 for each image. With 10 images the first one starts
  // at 166.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const Image& image : images) {
    // One byte can't hold 256, so the format writes that size as 0.
    ico.push_back(image.size >= 256 ? 0 : image.size);
    ico.push_back(image.size >= 256 ? 0 : image.size);
    ico.push_back(image.bitCount == 4 ? 16 : 0);
    ico.push_back(0);
    put16(ico, 1);
    put16(ico, image.bitCount);
    put32(ico, static_cast<uint32_t>(image.data.size()));
    put32(ico, offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  // Must follow the order of the directory loop, since the offsets were summed in that order.
  for (const Image& image : images) ico.insert(ico.end(), image.data.begin(), image.data.end());

  std::ofstream file(argv[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  return file ? 0 : 1;
}

// Builds the program's drafting font: the stroke glyphs of the Hershey sets
// that Debian ships (hershey-fonts-data) turned into a compiled shape font,
// numbered in code page 866.
//
//   make_shape_font <folder of the .jhf files> <font file to write>
//
// Latin letters come from the Times-like set, digits, punctuation and the
// Cyrillic letters from the two complex Cyrillic sets; the shape numbered 256
// (the font's last) is an empty box that stands for every missing character.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One glyph as the .jhf files give it: horizontal extents and strokes of
// points, y downwards with the baseline at 9.
struct Glyph {
  int left = 0, right = 0;
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

// The 96 glyphs of a set, for the characters 32..127.
bool read_set(const std::string& path, std::vector<Glyph>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string record, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() && record.empty()) continue;
    record += line;
    if (record.size() < 8) continue;
    const int pairs = std::stoi(record.substr(5, 3));
    // Long glyphs continue on the next lines.
    if (static_cast<int>(record.size()) - 8 < 2 * pairs) continue;
    Glyph g;
    g.left = record[8] - 'R';
    g.right = record[9] - 'R';
    bool pen_up = true;
    for (int k = 1; k < pairs; ++k) {
      const char a = record[8 + 2 * k], b = record[9 + 2 * k];
      if (a == ' ' && b == 'R') {
        pen_up = true;
        continue;
      }
      if (pen_up) g.strokes.emplace_back();
      pen_up = false;
      g.strokes.back().emplace_back(a - 'R', b - 'R');
    }
    out->push_back(std::move(g));
    record.clear();
  }
  return out->size() >= 96;
}

// The shape program of a glyph: pen up, each stroke as one list of
// displacements drawn with the pen down, then to the advance on the baseline.
std::vector<std::uint8_t> program_of(const Glyph& g) {
  std::vector<std::uint8_t> p;
  int x = 0, y = 0;  // shape units, y up, from the glyph's left edge on the baseline
  auto to = [](int hx, int hy, int left) { return std::pair<int, int>(hx - left, 9 - hy); };
  auto list = [&p, &x, &y](const std::vector<std::pair<int, int>>& points) {
    p.push_back(9);
    for (auto [px, py] : points) {
      if (px == x && py == y) continue;  // (0, 0) would end the list
      p.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(px - x)));
      p.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(py - y)));
      x = px, y = py;
    }
    p.push_back(0);
    p.push_back(0);
  };
  for (const auto& stroke : g.strokes) {
    std::vector<std::pair<int, int>> pts;
    for (auto [hx, hy] : stroke) pts.push_back(to(hx, hy, g.left));
    p.push_back(2);
    list({pts.front()});
    p.push_back(1);
    list(pts);
  }
  p.push_back(2);
  list({{g.right - g.left, 0}});
  p.push_back(0);
  return p;
}

// Two dots above a small letter's x-height or a capital (Ё, ё).
Glyph with_dots(Glyph g, int top) {
  const int mid = 0;
  for (int dx : {-4, 3}) g.strokes.push_back({{mid + dx, top}, {mid + dx + 1, top}});
  return g;
}

Glyph missing_box() {
  Glyph g;
  g.left = -8;
  g.right = 8;
  g.strokes.push_back({{-5, -12}, {5, -12}, {5, 9}, {-5, 9}, {-5, -12}});
  return g;
}

void put16(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_shape_font <hershey folder> <font file>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  std::vector<Glyph> latin, complex1, complex2;
  if (!read_set(folder + "timesr.jhf", &latin) || !read_set(folder + "cyrilc_1.jhf", &complex1) ||
      !read_set(folder + "cyrillic.jhf", &complex2)) {
    std::fprintf(stderr, "make_shape_font: cannot read the glyph sets in %s\n", argv[1]);
    return 1;
  }
  auto at = [](const std::vector<Glyph>& set, int c) { return set[static_cast<std::size_t>(c - 32)]; };
  std::vector<std::pair<int, Glyph>> shapes;  // number (866), glyph
  for (int c = 32; c < 127; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    shapes.emplace_back(c, at(letter ? latin : complex1, c));
  }
  // А..Щ and а..щ in the alphabetical set; Ъ..Я and ъ..я from the other set.
  const int upper_rest[] = {93, 36, 95, 67, 85, 94}, lower_rest[] = {124, 38, 126, 99, 117, 125};
  for (int k = 0; k < 26; ++k) shapes.emplace_back(0x80 + k, at(complex1, 'A' + k));
  for (int k = 0; k < 6; ++k) shapes.emplace_back(0x80 + 26 + k, at(complex2, upper_rest[k]));
  for (int k = 0; k < 16; ++k) shapes.emplace_back(0xA0 + k, at(complex1, 'a' + k));
  for (int k = 16; k < 26; ++k) shapes.emplace_back(0xE0 + k - 16, at(complex1, 'a' + k));
  for (int k = 0; k < 6; ++k) shapes.emplace_back(0xE0 + 10 + k, at(complex2, lower_rest[k]));
  shapes.emplace_back(0xF0, with_dots(at(complex1, 'A' + 5), -15));  // Ё
  shapes.emplace_back(0xF1, with_dots(at(complex1, 'a' + 5), -8));   // ё
  shapes.emplace_back(0xF8, at(complex1, 127));                      // degree sign
  shapes.emplace_back(0xFF, at(complex1, ' '));                      // no-break space
  shapes.emplace_back(256, missing_box());

  std::vector<std::vector<std::uint8_t>> programs;
  // Shape 0: the font's name, capital height 21, descender depth 7, no vertical forms.
  const std::string name = "Ordel drafting";
  std::vector<std::uint8_t> head(name.begin(), name.end());
  for (int b : {0, 21, 7, 0, 0}) head.push_back(static_cast<std::uint8_t>(b));
  programs.push_back(head);
  for (const auto& [number, glyph] : shapes) {
    std::vector<std::uint8_t> p{0};  // no name
    const std::vector<std::uint8_t> body = program_of(glyph);
    p.insert(p.end(), body.begin(), body.end());
    programs.push_back(p);
  }
  std::string out = std::string("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
  const int count = static_cast<int>(programs.size());
  put16(out, 0);
  put16(out, 256);
  put16(out, count);
  put16(out, 0);
  put16(out, static_cast<int>(programs[0].size()));
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    put16(out, shapes[i].first);
    put16(out, static_cast<int>(programs[i + 1].size()));
  }
  for (const auto& p : programs) out.append(reinterpret_cast<const char*>(p.data()), p.size());
  out.append(3, '\0');
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
      std::fprintf(stderr, "make_shape_font: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "make_shape_font: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

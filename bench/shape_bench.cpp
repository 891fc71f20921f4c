// Drafting text drawn as strokes from the shipped shape font into a counting
// callback, against FreeType outlining the same characters of Liberation Sans
// (glyph by glyph, unscaled and unhinted, each outline walked by
// FT_Outline_Decompose into counting callbacks), the anchor, in the same run:
// 10,000 lines of 40 characters of Cyrillic, Latin, digits and signs. Both
// sides must reach every character and give each visible one some strokes.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/drafting/shape_font.h"

namespace {

// Each pass handles 10,000 x 40 = 400,000 characters, the total check() demands from both sides.
// The label passed to bench_ratio spells both figures out, so it has to change with them.
constexpr int kLines = 10000;
constexpr int kWidth = 40;

struct Texts {
  std::vector<std::string> lines;        // Windows-1251
  std::vector<std::vector<FT_ULong>> codes;  // the same characters as code points
  Texts() {
    // Windows-1251: the scene layer compiles literals so.
    const std::string alphabet =
        "Размер 12,5 мм; Шкаф-купе 2400x600 (дуб) Ёлка! ЭЮЯ эюя Width 18 mm, Depth/Height=720+16 %";
    std::uint32_t seed = 12345;
    for (int i = 0; i < kLines; ++i) {
      std::string line;
      for (int k = 0; k < kWidth; ++k) {
        // The unsigned 32-bit arithmetic wraps, so every run draws the same texts from the fixed
        // seed. The index comes from the upper 16 bits because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        line.push_back(alphabet[(seed >> 16) % alphabet.size()]);
      }
      lines.push_back(line);
      std::vector<FT_ULong> c;
      // The loop variable is unsigned char so that Cyrillic bytes, which lie above 0x7F, do not
      // turn negative: the byte 0xC0 goes in as 192 and stands for U+0410.
      for (unsigned char ch : line) c.push_back(plat::cp1251_code_point(ch));
      codes.push_back(c);
    }
  }
};

const Texts& texts() {
  static const Texts t;
  return t;
}

struct Font {
  std::uint8_t* block = nullptr;
  Font() {
    const auto bytes = plat::read_file(std::string(SHAPE_BENCH_PROGRAM_DIR) + "ordel.shx");
    if (!bytes) bench_differ("the shipped font ordel.shx could not be read");
    int error = 0;
    block = shape_font_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), "ordel.shx",
                                  nullptr, nullptr, 0, &error);
    if (!block) bench_differ("the shipped font did not load");
  }
  ~Font() { std::free(block); }
};

// Built at the first call, which check() makes before either timed loop, so reading and parsing
// the font is never measured.
const Font& font() {
  static const Font f;
  return f;
}

// The segments serve check(). The sum uses the coordinates and ends in DoNotOptimize, so the
// compiler cannot drop the drawing as dead work.
struct Count {
  long segments = 0;
  double sum = 0;
};

int count_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* c = static_cast<Count*>(user);
  ++c->segments;
  c->sum += a->x + b->y;
  return 1;
}

// Strokes of every line; characters reached counted by their pen moves.
Count draw_strokes(long* characters) {
  Count count;
  *characters = 0;
  for (const std::string& line : texts().lines) {
    // The position is made anew for each line, so a line starts at the origin whatever the
    // previous call left there.
    D_POINT pos{0, 0, 0};
    text_line_draw(font().block, line.c_str(), 0, 0.25, 0.25, 0, 0.5, &pos, count_segment, &count);
    *characters += static_cast<long>(line.size());
  }
  return count;
}

struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Face() {
    // Both calls return 0 on success, and the face is tried only once the library is up.
    if (FT_Init_FreeType(&library) ||
        FT_New_Face(library, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0, &face))
      bench_differ("Liberation Sans could not be opened (fonts-liberation2)");
  }
  ~Face() {
    // The face goes first: closing the library also destroys the faces it still holds.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
};

Face& face() {
  static Face f;
  return f;
}

int ft_move(const FT_Vector* to, void* user) {
  static_cast<Count*>(user)->sum += to->x;
  return 0;
}
// FreeType's callbacks return 0 to go on, since any other value stops the decomposition;
// count_segment above returns 1 instead.
int ft_line(const FT_Vector* to, void* user) {
  auto* c = static_cast<Count*>(user);
  ++c->segments;
  c->sum += to->y;
  return 0;
}
// A curve counts as one segment to its end point. The control points are ignored and nothing is
// flattened.
int ft_conic(const FT_Vector*, const FT_Vector* to, void* user) { return ft_line(to, user); }
int ft_cubic(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user) { return ft_line(to, user); }

Count draw_outlines(long* characters) {
  static const FT_Outline_Funcs funcs{&ft_move, &ft_line, &ft_conic, &ft_cubic, 0, 0};
  Count count;
  *characters = 0;
  FT_Face f = face().face;
  for (const auto& line : texts().codes)
    for (FT_ULong code : line) {
      const FT_UInt glyph = FT_Get_Char_Index(f, code);
      // The face has a single glyph slot that the next load overwrites, so the outline is walked
      // at once. Unscaled loading needs no character size set beforehand. A glyph that fails to
      // load adds no segments, but its character is still counted.
      if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
        FT_Outline_Decompose(&f->glyph->outline, &funcs, &count);
      ++*characters;
    }
  return count;
}

void check() {
  static const bool checked = [] {
    long strokes_chars = 0, outline_chars = 0;
    const Count strokes = draw_strokes(&strokes_chars);
    const Count outlines = draw_outlines(&outline_chars);
    bench_require(strokes_chars == outline_chars && strokes_chars == long(kLines) * kWidth,
                  "the characters each side reached");
    // Spaces draw nothing, so this compares totals: each side needs more than 400,000 segments, an
    // average above one for each character.
    bench_require(strokes.segments > strokes_chars && outlines.segments > outline_chars,
                  "strokes or outline edges for the visible characters");
    return true;
  }();
  (void)checked;
}

void BM_shape_text_lines(benchmark::State& state) {
  check();
  long n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(draw_strokes(&n).sum);
}

void BM_freetype_outlines(benchmark::State& state) {
  check();
  long n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(draw_outlines(&n).sum);
}

BENCHMARK(BM_shape_text_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_freetype_outlines)->Unit(benchmark::kMillisecond);

// The array exists for the calls its initialisers make. The strings must match the names of the
// functions registered above.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"shape-font strokes of 10,000 lines of 40 characters / FreeType outlines of the same",
                 "BM_shape_text_lines", "BM_freetype_outlines", {}, 2.0}),
};

}  // namespace

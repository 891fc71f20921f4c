/*
 * Checks how text becomes strokes: control sequences, single lines, symbols, styled multi-line
 * texts and placed text objects. Most tests use a tiny font built in memory, whose strokes are so
 * simple that end points can be worked out by hand. The drawing calls hand each stroke to a
 * callback that appends it to a vector, and move a pen position whose final value is the advance.
 * The fixture sets up the character tables and the drafting blocks before making the font, since
 * symbols and text objects are looked up there. The last test runs the shipped font through the
 * same calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/textutil.h"
#include "geom/kernel/mat4.h"
#include "platform/files/paths.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/shape_font.h"

namespace {
namespace text_cases {

// One stroke, held by value because the callback receives only pointers to its ends.
struct Seg {
  D_POINT a, b;
};
// Returning 1 lets the drawing go on; a 0 would end it early and make the draw call return 0.
int keep(const D_POINT* a, const D_POINT* b, void* user) {
  static_cast<std::vector<Seg>*>(user)->push_back({*a, *b});
  return 1;
}

// A small font written byte by byte: above 10, below 4; 'A' is one stroke 6
// wide, 'W' a stroke 12 wide; '%' marks its own shape, 866 character 176 (no
// place in 1251) a vertical stroke; the last shape (255) a stroke 3 wide.
std::string small_font(int modes = 0) {
  std::string out("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
  // Numbers are stored low byte first, so 255 becomes FF 00.
  auto put16 = [&out](int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  // Each string is a name, its zero and the program, with an explicit length because of the zeros
  // inside. 'A' has an empty name, then 8, 6, 0 (move by 6, 0) and the ending 0. Shape 176 goes up
  // 5, lifts the pen with 2 and moves by (2, -5), where 0xfb is -5, so it shows one stroke and
  // advances 2.
  const std::vector<std::pair<int, std::string>> shapes = {
      {0, std::string("S\0\x0a\x04", 4) + static_cast<char>(modes) + std::string(1, '\0')},
      {'%', std::string("\0\x08\x05\x00\x00", 5)},
      {'A', std::string("\0\x08\x06\x00\x00", 5)},
      {'W', std::string("\0\x08\x0c\x00\x00", 5)},
      {176, std::string("\0\x08\x00\x05\x02\x08\x02\xfb\x00", 9)},
      {255, std::string("\0\x08\x03\x00\x00", 5)},
  };
  put16(0);
  put16(255);
  put16(static_cast<int>(shapes.size()));
  // The index holds only numbers and lengths, so the definitions below must follow in the same
  // order and with exactly these sizes.
  for (const auto& s : shapes) {
    put16(s.first);
    put16(static_cast<int>(s.second.size()));
  }
  for (const auto& s : shapes) out += s.second;
  // A file even one byte short of this tail is refused as truncated.
  out.append(3, '\0');
  return out;
}

// Owns the font and the drafting blocks for one test; both are released in TearDown, so a test
// frees only the extra fonts it makes.
class ShapeText : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_NE(draft_info_create(), nullptr);
    std::uint8_t work[DRAFT_WORK_SIZE];
    ASSERT_EQ(draft_default_block(DRAFT_LIST_SYMBOLS, work), 1);
    ASSERT_EQ(draft_build_indexes(), 1);
    font_ = make(0);
  }
  void TearDown() override {
    std::free(font_);
    draft_info_free();
  }
  // The caller owns the result and releases it with std::free. EXPECT is used since a fatal ASSERT
  // cannot stand in a function that returns a value.
  static std::uint8_t* make(int modes) {
    const std::string bytes = small_font(modes);
    int error = 0;
    std::uint8_t* f = shape_font_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                            "s.shx", nullptr, nullptr, 0, &error);
    EXPECT_NE(f, nullptr) << error;
    return f;
  }
  // Draws one line from the origin with unit scales and no slant, so coordinates come back in font
  // units. The end, if asked for, is where the pen was left, including the advance after the last
  // character.
  std::vector<Seg> line(const char* text, int flags = 0, double spacing = 0, D_POINT* end = nullptr) {
    std::vector<Seg> s;
    D_POINT pos{0, 0, 0};
    EXPECT_EQ(text_line_draw(font_, text, flags, 1, 1, 0, spacing, &pos, keep, &s), 1);
    if (end) *end = pos;
    return s;
  }
  std::uint8_t* font_ = nullptr;
};

// In the table, special 0 is a plain character code, 1 a symbol number and 2 a character of the
// font with no 1251 code. Toggles give code 0 and flip their flag. A number takes three digits at
// most, so "%%1761" uses five bytes and leaves the "1". An unknown or unfinished sequence gives a
// plain '%' and uses one byte only.
TEST_F(ShapeText, ControlSequencesGiveCharactersSymbolsAndToggles) {
  const struct {
    const char* text;
    int special, code, consumed, underline, overline;
  } cases[] = {
      {"A", 0, 'A', 1, 0, 0},        {"%%%", 0, '%', 3, 0, 0},     {"%%d", 1, 0, 3, 0, 0},
      {"%%p", 1, 1, 3, 0, 0},        {"%%c", 1, 2, 3, 0, 0},       {"%%s12x", 1, 12, 5, 0, 0},
      {"%%o", 0, 0, 3, 0, 1},        {"%%u", 0, 0, 3, 1, 0},       {"%%065", 0, 'A', 5, 0, 0},
      {"%%1761", 2, 176, 5, 0, 0},   {"%%128", 0, 0xC0, 5, 0, 0},  {"%%x", 0, '%', 1, 0, 0},
      {"%%", 0, '%', 1, 0, 0},
  };
  for (const auto& c : cases) {
    int underline = 0, overline = 0, special = -1, code = -1;
    const char* last = text_next_code(&underline, &special, &code, c.text, &overline);
    EXPECT_EQ(special, c.special) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
    // The function returns the last byte it used, not the one after it, hence the + 1.
    EXPECT_EQ(last - c.text + 1, c.consumed) << c.text;
    EXPECT_EQ(underline, c.underline) << c.text;
    EXPECT_EQ(overline, c.overline) << c.text;
  }
}

TEST_F(ShapeText, ProportionalFixedPitchAndTheCarriageReturn) {
  D_POINT end;
  line("AW", 0, 1, &end);
  // The spacing follows the last character too, giving 20 rather than 19.
  EXPECT_DOUBLE_EQ(end.x, 6 + 1 + 12 + 1);
  // Fixed pitch: cells of average advance x above; the wide 'W' is squeezed into one.
  const double cell = shape_font_head(font_).average_advance * 10;
  // The advances 5, 6, 12, 2 and 3 over six shapes, shape 0 included, make a cell of 28 / 6, about
  // 4.67.
  const std::vector<Seg> fixed = line("WA", TEXT_LINE_FIXED, 0, &end);
  EXPECT_NEAR(end.x, 2 * cell, 1e-9);
  ASSERT_EQ(fixed.size(), 2u);
  EXPECT_NEAR(fixed[0].b.x, cell, 1e-9);
  EXPECT_NEAR(fixed[1].a.x, cell, 1e-9);
  const std::vector<Seg> back = line("A\rA", 0, 0, &end);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_DOUBLE_EQ(back[1].a.x, 0);
}

TEST_F(ShapeText, OverlineAndUnderlineToggleAndAMissingCharacterIsTheLastShape) {
  // "%%u" on for the first 'A', off again before the second.
  const std::vector<Seg> s = line("%%uA%%uA");
  // The strokes are the first 'A', its underline, then the second 'A'; a line is added after the
  // strokes of its character.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_DOUBLE_EQ(s[1].a.y, -4);  // the font's below
  EXPECT_DOUBLE_EQ(s[1].b.x, 6);
  const std::vector<Seg> o = line("%%oA");
  ASSERT_EQ(o.size(), 2u);
  EXPECT_DOUBLE_EQ(o[1].a.y, 12);  // above + 2
  const std::vector<Seg> missing = line("Q");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_DOUBLE_EQ(missing[0].b.x, 3);
  // 866 character 176 of the font itself, though 1251 has no place for it.
  const std::vector<Seg> own = line("%%176");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_DOUBLE_EQ(own[0].b.y, 5);
}

TEST_F(ShapeText, TheDegreeSymbolIsTheDefaultCircleScaledToTheFont) {
  std::vector<Seg> s;
  D_POINT pos{0, 0, 0};
  ASSERT_EQ(symbol_draw(font_, 0, 1, 1, 0, &pos, keep, &s, 0), 1);
  // A closed polyline of 8 points in 90 units, scaled by above / units.
  ASSERT_EQ(s.size(), 8u);
  // One symbol unit is 1/9 here, so the height 75 lands at about 8.33 and the advance 50 at about
  // 5.56.
  const double k = 10.0 / 90.0;
  EXPECT_NEAR(s[0].a.x, 0 * k, 1e-12);
  EXPECT_NEAR(s[0].a.y, 75 * k, 1e-12);
  EXPECT_NEAR(s.back().b.y, 75 * k, 1e-12);
  EXPECT_NEAR(pos.x, 50 * k, 1e-12);
  // A symbol number without a definition draws nothing.
  s.clear();
  ASSERT_EQ(symbol_draw(font_, 0, 1, 1, 0, &pos, keep, &s, 5), 1);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(line("%%d").size(), 8u);
}

// A multi-line text is a byte 1, lines each ended by a zero, and a closing byte 1. The literal is
// split after its first byte because "\x01A" would read as the single byte 0x1A.
TEST_F(ShapeText, StyledTextsStepLinesAndVerticalNeedsAFontWithVerticalForms) {
  TEXT_STYLE style{};
  style.height = 20;
  style.width_factor = 100;
  style.line_spacing = 50;
  // Two lines: the second starts one step down, (above + below) x unit + half the height.
  const char two[] = "\x01" "A\0" "W\0" "\x01";
  std::vector<Seg> s;
  ASSERT_EQ(draft_draw_styled_text(font_, &style, two, keep, &s), 1);
  ASSERT_EQ(s.size(), 2u);
  // Height 20 over the font's above 10 gives 2, and the width factor 100 leaves x at the same
  // scale. The line step is then 14 * 2 + 10 = 38.
  const double unit = 20.0 / 10;
  EXPECT_DOUBLE_EQ(s[0].b.x, 6 * unit);
  EXPECT_DOUBLE_EQ(s[1].a.y, -((10 + 4) * unit + 10));
  EXPECT_DOUBLE_EQ(s[1].b.x, 12 * unit);
  // The empty multi-line form draws nothing.
  s.clear();
  ASSERT_EQ(draft_draw_styled_text(font_, &style, "\x01\x01", keep, &s), 1);
  EXPECT_TRUE(s.empty());
  // A vertical style with a font without vertical forms stays horizontal.
  style.flags = TEXT_STYLE_VERTICAL;
  ASSERT_EQ(draft_draw_styled_text(font_, &style, "AA", keep, &s), 1);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_DOUBLE_EQ(s[1].a.x, 6 * unit);
  std::uint8_t* vertical = make(1);
  s.clear();
  ASSERT_EQ(draft_draw_styled_text(vertical, &style, "AA", keep, &s), 1);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_DOUBLE_EQ(s[1].a.x, 0);  // back to the column
  std::free(vertical);
}

TEST_F(ShapeText, ATextObjectIsDrawnThroughItsPlacement) {
  // The size is the 32-byte head, six index entries of 4, shape 0 with 6 bytes, four shapes of 5
  // and shape 176 with 9: 91 in all. The returned numbers are what the record stores as its font
  // and text.
  const std::int32_t font = draft_set_block(DRAFT_LIST_FONTS, font_, 32 + 6 * 4 + 6 + 5 * 4 + 9);
  const std::int32_t text = draft_set_block(DRAFT_LIST_TEXTS, "A", 2);
  TEXT_REC rec{};
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{100, 200, 5};
  mat4_translate(&m, &shift);
  rec.placement = m;
  // Height 10 equals the font's above, so the scale is 1 and 'A' runs from 100 to 106.
  rec.style.height = 10;
  rec.style.width_factor = 100;
  rec.font = font;
  rec.text = text;
  std::vector<Seg> s;
  ASSERT_EQ(draft_draw_text_object(&rec, keep, &s), 1);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_DOUBLE_EQ(s[0].a.x, 100);
  EXPECT_DOUBLE_EQ(s[0].b.x, 106);
  EXPECT_DOUBLE_EQ(s[0].b.z, 5);
  rec.font = 0;
  EXPECT_EQ(draft_draw_text_object(&rec, keep, &s), 0);
}

// Only a block of the fonts list, long enough for its index, serves as a font.
TEST_F(ShapeText, ATextObjectWhoseFontIsNoFontBlockDrawsNothing) {
  const std::int32_t text = draft_set_block(DRAFT_LIST_TEXTS, "A", 2);
  // 40 bytes hold the head and only two of the six index entries.
  const std::int32_t cut = draft_set_block(DRAFT_LIST_FONTS, font_, 40);
  // The same bytes and size as a usable font, so only the list it belongs to can rule it out.
  const std::int32_t arrow = draft_set_block(DRAFT_LIST_ARROWS, font_, 32 + 6 * 4 + 6 + 5 * 4 + 9);
  const struct {
    const char* what;
    std::int32_t font;
  } cases[] = {{"a text block", text}, {"a font cut inside its index", cut}, {"a block of another list", arrow}};
  for (const auto& c : cases) {
    TEXT_REC rec{};
    MAT4 m;
    mat4_identity(&m);
    rec.placement = m;
    rec.style.height = 10;
    rec.style.width_factor = 100;
    rec.font = c.font;
    rec.text = text;
    std::vector<Seg> s;
    EXPECT_EQ(draft_draw_text_object(&rec, keep, &s), 0) << c.what;
    EXPECT_TRUE(s.empty()) << c.what;
  }
}

TEST(ShippedFont, LoadsAndDrawsWithinItsAdvanceWidths) {
  const std::string path = plat::program_folder() + "ordel.shx";
  std::size_t size = 0;
  char name[40] = "";
  int error = -1;
  std::uint8_t* font = draft_load_text_block(path.c_str(), &size, name, sizeof name, &error);
  ASSERT_NE(font, nullptr) << path << " error " << error;
  const SHAPE_FONT_HEAD h = shape_font_head(font);
  EXPECT_EQ(+h.first, 0);
  EXPECT_EQ(+h.above, 21);
  EXPECT_GT(+h.average_advance, 0.5);
  const char text[] = "Размер 12,5";
  std::vector<Seg> s;
  D_POINT pos{0, 0, 0};
  ASSERT_EQ(text_line_draw(font, text, 0, 1, 1, 0, 0, &pos, keep, &s), 1);
  // Guards against the checks below passing on a line that drew next to nothing.
  ASSERT_GT(s.size(), 50u);
  // Each character's strokes lie within its own advance, which the line adds up.
  double x = 0;
  std::size_t drawn = 0;
  for (const char* c = text; *c; ++c) {
    std::vector<Seg> one;
    D_POINT at{x, 0, 0};
    // The cast keeps Cyrillic bytes, which are negative where char is signed, in the range 0 to
    // 255.
    ASSERT_EQ(shape_draw(font, static_cast<unsigned char>(*c), 0, 1, 1, 0, &at, keep, &one), 1);
    for (const Seg& g : one) {
      for (double v : {g.a.x, g.b.x}) {
        EXPECT_GE(v, x - 1e-9) << *c;
        EXPECT_LE(v, at.x + 1e-9) << *c;
      }
      for (double v : {g.a.y, g.b.y}) {
        EXPECT_GE(v, -h.below - 1e-9) << *c;
        EXPECT_LE(v, h.above + 1e-9) << *c;
      }
    }
    // A space may have no strokes, but it still has to advance.
    EXPECT_GT(at.x, x) << *c;
    if (*c != ' ') {
      EXPECT_FALSE(one.empty()) << *c;
    }
    drawn += one.size();
    x = at.x;
  }
  // With no extra spacing the line must equal its characters drawn one by one, in the number of
  // strokes, the final pen position and the measured advance.
  EXPECT_EQ(drawn, s.size());
  EXPECT_DOUBLE_EQ(pos.x, x);
  EXPECT_DOUBLE_EQ(text_line_advance(font, text), x);
  std::free(font);
}

}  // namespace text_cases
}  // namespace

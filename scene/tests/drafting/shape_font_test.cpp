#include "scene/drafting/shape_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "scene/drafting/draft_info.h"
#include "testing/temp_folder.h"

namespace {
namespace shape_cases {

using Bytes = std::vector<std::uint8_t>;

// A shape file written byte by byte: the signature, first, last, count, the
// index of numbers and lengths, the definitions (name, zero, program) and the
// three bytes the loader wants after them.
struct FontFile {
  struct Shape {
    int number;
    std::string name;
    Bytes program;
  };
  std::vector<Shape> shapes;
  int first = -1, last = -1;  // -1: from the shapes
  int tail = 3;

  // A font: shape 0 with the name and above, below, modes.
  static FontFile font(int above, int below, int modes = 0) {
    FontFile f;
    f.shapes.push_back({0, "Test", {static_cast<std::uint8_t>(above), static_cast<std::uint8_t>(below),
                                    static_cast<std::uint8_t>(modes), 0}});
    return f;
  }
  FontFile& add(int number, Bytes program) {
    shapes.push_back({number, "", std::move(program)});
    return *this;
  }
  std::string bytes() const {
    std::string out("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
    auto put16 = [&out](int v) {
      out.push_back(static_cast<char>(v & 0xFF));
      out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    put16(first >= 0 ? first : shapes.front().number);
    put16(last >= 0 ? last : shapes.back().number);
    put16(static_cast<int>(shapes.size()));
    for (const Shape& s : shapes) {
      put16(s.number);
      put16(static_cast<int>(s.name.size() + 1 + s.program.size()));
    }
    for (const Shape& s : shapes) {
      out += s.name;
      out.push_back('\0');
      out.append(s.program.begin(), s.program.end());
    }
    out.append(static_cast<std::size_t>(tail), '\0');
    return out;
  }
};

std::uint8_t* load(const std::string& bytes, int* error, std::size_t* size = nullptr) {
  char name[32] = "unchanged";
  return shape_font_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "t.shx", size,
                               name, sizeof name, error);
}

struct Segments {
  std::vector<std::pair<D_POINT, D_POINT>> list;
  int stop_at = -1;
};
int collect(const D_POINT* a, const D_POINT* b, void* user) {
  auto* s = static_cast<Segments*>(user);
  s->list.emplace_back(*a, *b);
  return s->stop_at < 0 || static_cast<int>(s->list.size()) < s->stop_at;
}

// Pen down is the start: programs move with 8 (dx, dy) or vectors.
// Two sides of a square, then to (6, 0) with the pen up.
const Bytes kSquare = {8, 4, 0, 8, 0, 4, 2, 8, 2, static_cast<std::uint8_t>(-4), 0};

// Shapes 100 and 101 each call the next as often as a block holds, each call
// led by `call` (7, or 14 7 to call only when drawn vertically); 102 moves once.
void add_call_chain(FontFile& f, const Bytes& call) {
  for (int number = 100; number <= 101; ++number) {
    Bytes program;
    while (program.size() + call.size() + 2 < 2000) {
      program.insert(program.end(), call.begin(), call.end());
      program.push_back(static_cast<std::uint8_t>(number + 1));
    }
    program.push_back(0);
    f.add(number, program);
  }
  f.add(102, {8, 1, 0, 0});
}

TEST(ShapeFontLoad, AFontLoadsWithItsHeadIndexAndAverageAdvance) {
  // 'A' (65) advances 4, 'B' (66) 6, the last (90) 8; shape 0 does not count.
  FontFile f = FontFile::font(10, 3);
  f.add(65, {2, 8, 4, 0, 0}).add(66, {2, 8, 6, 0, 0}).add(90, {2, 8, 8, 0, 0});
  int error = -1;
  std::size_t size = 0;
  char name[3];
  const std::string bytes = f.bytes();
  std::uint8_t* font = shape_font_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                             "abc.shx", &size, name, sizeof name, &error);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_STREQ(name, "Te");  // cut to the buffer
  const SHAPE_FONT_HEAD h = shape_font_head(font);
  EXPECT_STREQ(h.file_name, "abc.shx");
  EXPECT_EQ(+h.first, 0);
  EXPECT_EQ(+h.last, 90);
  EXPECT_EQ(+h.count, 4);
  EXPECT_EQ(+h.above, 10);
  EXPECT_EQ(+h.below, 3);
  EXPECT_DOUBLE_EQ(+h.average_advance, (4 + 6 + 8) / 4.0 / 10.0);
  // 32 + the index + the definitions.
  EXPECT_EQ(size, 32u + 16u + (5 + 4) + 3 * 6u);
  std::free(font);
}

TEST(ShapeFontLoad, BrokenFilesAreRefusedWithTheirCode) {
  auto with = [](auto change) {
    FontFile f = FontFile::font(10, 3);
    f.add(65, {2, 8, 4, 0, 0}).add(90, {2, 8, 8, 0, 0});
    change(f);
    return f.bytes();
  };
  std::string bad_signature = with([](FontFile&) {});
  bad_signature[3] = 'x';
  std::string truncated = with([](FontFile&) {});
  truncated.resize(truncated.size() - 1);
  std::string short_index = with([](FontFile&) {});
  short_index.resize(40);
  Bytes long_shape(2001 - 1, 2);
  long_shape.back() = 0;
  std::vector<FontFile::Shape> many;
  const struct {
    const char* what;
    std::string bytes;
    int error;
  } cases[] = {
      {"a wrong signature", bad_signature, DRAFT_ERR_DATA},
      {"last below first", with([](FontFile& f) { f.first = 5, f.last = 4; }), DRAFT_ERR_DATA},
      {"no shapes", std::string("AutoCAD-86 shapes 1.0\r\n\x1a\0\0\1\0\0\0", 30), DRAFT_ERR_DATA},
      {"a shape over 2000 bytes", with([&](FontFile& f) { f.add(91, long_shape); }), DRAFT_ERR_DATA},
      {"a truncated file", truncated, DRAFT_ERR_DATA},
      {"an index cut short", short_index, DRAFT_ERR_DATA},
      {"a font of shape 0 alone",
       [] {
         FontFile f = FontFile::font(10, 3);
         f.last = 1;
         return f.bytes();
       }(),
       DRAFT_ERR_NO_CHARS},
      {"a font with no height", with([](FontFile& f) { f.shapes[0].program[0] = 0; }), DRAFT_ERR_DATA},
      {"a font head not ended by 0", with([](FontFile& f) { f.shapes[0].program[3] = 1; }), DRAFT_ERR_DATA},
      {"a recursive subshape", with([](FontFile& f) { f.shapes[1].program = {7, 65, 0}; }), DRAFT_ERR_DATA},
      {"a list running off its block", with([](FontFile& f) { f.shapes[1].program = {9, 1, 1, 2, 2}; }),
       DRAFT_ERR_DATA},
      {"a program without its end", with([](FontFile& f) { f.shapes[1].program = {1, 2, 1}; }), DRAFT_ERR_DATA},
      {"a fifth push", with([](FontFile& f) { f.shapes[1].program = {5, 5, 5, 5, 5, 0}; }), DRAFT_ERR_DATA},
      {"a pop of nothing", with([](FontFile& f) { f.shapes[1].program = {6, 0}; }), DRAFT_ERR_DATA},
      {"subshapes calling the next about a thousand times", with([](FontFile& f) { add_call_chain(f, {7}); }),
       DRAFT_ERR_DATA},
      {"a font head cut short", with([](FontFile& f) { f.shapes[0].program = {}; f.shapes[0].name = "NoEnd"; }),
       DRAFT_ERR_DATA},
      {"offsets past 0xFFFD", with([](FontFile& f) {
         Bytes big(2000 - 1, 0x10);
         big.back() = 0;
         for (int k = 0; k < 34; ++k) f.add(100 + k, big);
       }),
       DRAFT_ERR_TOO_LARGE},
  };
  for (const auto& c : cases) {
    int error = 0;
    std::uint8_t* font = load(c.bytes, &error);
    EXPECT_EQ(font, nullptr) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    std::free(font);
  }
}

TEST(ShapeFontLoad, AFailedLoadNamesTheFileInItsMessage) {
  ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  ordel_test::TempFolder dir("shape_font_msg");
  const std::string bad = dir.str() + "bad.shx";
  std::ofstream(bad, std::ios::binary) << "not a font at all, not at all";
  static std::vector<std::string> lines;
  lines.clear();
  msg_reset();
  msg_state.msg_mute = 0;
  msg_state.msg_collect = 0;
  msg_seams.msg_window_add_line = [](const char* line, int) { lines.emplace_back(line); };
  int error = 0;
  EXPECT_EQ(draft_load_text_block(bad.c_str(), nullptr, nullptr, 0, &error), nullptr);
  EXPECT_EQ(error, DRAFT_ERR_DATA);
  const std::string missing = dir.str() + "missing.shx";
  EXPECT_EQ(draft_load_text_block(missing.c_str(), nullptr, nullptr, 0, &error), nullptr);
  EXPECT_EQ(error, DRAFT_ERR_IO);
  msg_seams.msg_window_add_line = nullptr;
  msg_reset();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(bad), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(missing), std::string::npos) << lines[1];
  EXPECT_NE(lines[0], lines[1]);
}

class ShapeDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    FontFile f = FontFile::font(10, 3);
    f.add(65, kSquare);                         // 'A'
    f.add(0x80, {8, 3, 0, 0});                  // 866 'А', 1251 0xC0
    f.add(66, {7, 65, 1, 8, 1, 0, 0});          // 'B': 'A' as a subshape, then one more
    f.add(67, {14, 8, 0, 5, 8, 2, 0, 0});       // 'C': a vertical-only move, then a common one
    f.add(68, {10, 1, 2, 11, 1, 2, 3, 4, 5, 12, 1, 2, 3, 13, 1, 2, 3, 4, 5, 6, 0, 0, 8, 3, 0, 0});
    f.add(69, {4, 3, 8, 1, 0, 3, 6, 8, 1, 0, 0});  // 'E': scale x3, then /6
    f.add(70, {5, 8, 2, 0, 6, 8, 0, 2, 0});     // 'F': push, move, pop, move
    f.add(90, {8, 0, 7, 0});                    // 'Z', the last
    int error = 0;
    font_ = load(f.bytes(), &error);
    ASSERT_NE(font_, nullptr) << error;
  }
  void TearDown() override { std::free(font_); }
  Segments draw(int code, int vertical = 0, double sx = 1, double sy = 1, double slant = 0, D_POINT* end = nullptr) {
    Segments s;
    D_POINT pos{10, 20, 0};
    EXPECT_EQ(shape_draw(font_, code, vertical, sx, sy, slant, &pos, collect, &s), 1);
    if (end) *end = pos;
    return s;
  }
  std::uint8_t* font_ = nullptr;
};

TEST_F(ShapeDraw, MovesMapThroughScaleAndSlantWithThePenDownFromTheStart) {
  D_POINT end;
  const Segments s = draw('A', 0, 2, 3, 0.5, &end);
  ASSERT_EQ(s.list.size(), 2u);  // the third move is made with the pen up
  EXPECT_DOUBLE_EQ(s.list[0].second.x, 18);
  EXPECT_DOUBLE_EQ(s.list[1].second.x, 18 + 4 * 3 * 0.5);
  EXPECT_DOUBLE_EQ(s.list[1].second.y, 32);
  EXPECT_DOUBLE_EQ(end.x, 24 + 2 * 2 - 4 * 3 * 0.5);
  EXPECT_DOUBLE_EQ(end.y, 20);
}

TEST_F(ShapeDraw, CharactersAreFoundThrough866AndAMissingOneIsTheLastShape) {
  EXPECT_EQ(draw(0xC0).list.size(), 1u);  // Windows-1251 'А' is shape 0x80
  D_POINT end;
  const Segments missing = draw('Q', 0, 1, 1, 0, &end);
  ASSERT_EQ(missing.list.size(), 1u);
  EXPECT_DOUBLE_EQ(missing.list[0].second.y, 27);  // shape 90's move (0, 7)
  EXPECT_EQ(draw(0).list.size(), 0u);               // code 0 draws nothing
  const std::uint8_t* end_of = nullptr;
  const std::uint8_t* program = shape_find(font_, 'A', &end_of);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program[0], 8);
  EXPECT_GE(end_of - program, static_cast<std::ptrdiff_t>(kSquare.size()));
}

// The last shape placed before others in the index stands in only for
// numbers the index lacks.
TEST(ShapeFontIndex, TheLastShapeEarlyInTheIndexDoesNotHideTheOthers) {
  FontFile f = FontFile::font(10, 3);
  f.add(255, {8, 0, 7, 0}).add(65, kSquare);
  f.last = 255;
  int error = 0;
  std::uint8_t* font = load(f.bytes(), &error);
  ASSERT_NE(font, nullptr) << error;
  const struct {
    int code;
    std::size_t segments;
  } cases[] = {{'A', 2}, {'Q', 1}};
  for (const auto& c : cases) {
    Segments s;
    D_POINT pos{0, 0, 0};
    EXPECT_EQ(shape_draw(font, c.code, 0, 1, 1, 0, &pos, collect, &s), 1);
    EXPECT_EQ(s.list.size(), c.segments) << static_cast<char>(c.code);
  }
  std::free(font);
}

TEST_F(ShapeDraw, SubshapesArcsVerticalOnlyCommandsScaleAndTheStack) {
  EXPECT_EQ(draw('B').list.size(), 3u);  // 'A' drew two, then one of its own
  // Horizontal: the move after 14 is consumed; vertical: it is made.
  const Segments h = draw('C'), v = draw('C', 1);
  ASSERT_EQ(h.list.size(), 1u);
  EXPECT_DOUBLE_EQ(h.list[0].second.x, 12);
  ASSERT_EQ(v.list.size(), 2u);
  EXPECT_DOUBLE_EQ(v.list[0].second.y, 25);
  // Arcs are consumed without drawing or moving: the move after them starts at the origin.
  const Segments arcs = draw('D');
  ASSERT_EQ(arcs.list.size(), 1u);
  EXPECT_DOUBLE_EQ(arcs.list[0].first.x, 10);
  EXPECT_DOUBLE_EQ(arcs.list[0].second.x, 13);
  const Segments scaled = draw('E');
  ASSERT_EQ(scaled.list.size(), 2u);
  EXPECT_DOUBLE_EQ(scaled.list[0].second.x, 13);
  EXPECT_DOUBLE_EQ(scaled.list[1].second.x, 13.5);
  const Segments stacked = draw('F');
  ASSERT_EQ(stacked.list.size(), 2u);
  EXPECT_DOUBLE_EQ(stacked.list[1].first.x, 10);  // back where it was pushed
  EXPECT_DOUBLE_EQ(stacked.list[1].second.y, 22);
}

TEST_F(ShapeDraw, VectorCodesUseTheHalvedDirectionTables) {
  const struct {
    std::uint8_t code;
    double dx, dy;
  } cases[] = {{0x10, 1, 0}, {0x11, 1, 0}, {0x21, 2, 1}, {0x13, 0, 1}, {0x14, 0, 1},
               {0x2A, -2, -2}, {0x1B, 0, -1}, {0x3F, 3, -1}, {0x38, -3, 0}, {0xF2, 15, 15}};
  for (const auto& c : cases) {
    FontFile f = FontFile::font(10, 3);
    f.add(65, {c.code, 0});
    int error = 0;
    std::uint8_t* font = load(f.bytes(), &error);
    ASSERT_NE(font, nullptr);
    D_POINT pos{0, 0, 0};
    Segments s;
    ASSERT_EQ(shape_draw(font, 'A', 0, 1, 1, 0, &pos, collect, &s), 1);
    EXPECT_DOUBLE_EQ(pos.x, c.dx) << int(c.code);
    EXPECT_DOUBLE_EQ(pos.y, c.dy) << int(c.code);
    std::free(font);
  }
}

TEST_F(ShapeDraw, ACallbackThatStopsEndsTheDrawingWithZero) {
  Segments s;
  s.stop_at = 1;
  D_POINT pos{0, 0, 0};
  EXPECT_EQ(shape_draw(font_, 'A', 0, 1, 1, 0, &pos, collect, &s), 0);
  EXPECT_EQ(s.list.size(), 1u);
}

int count_only(const D_POINT*, const D_POINT*, void* user) {
  ++*static_cast<long*>(user);
  return 1;
}

// Calls the loader's horizontal run skips still cannot make a vertical drawing
// run without end.
TEST(ShapeFontWork, DrawingOneShapeRunsABoundedNumberOfCommands) {
  FontFile f = FontFile::font(10, 3);
  f.add(65, kSquare);
  add_call_chain(f, {14, 7});
  int error = 0;
  std::uint8_t* font = load(f.bytes(), &error);
  ASSERT_NE(font, nullptr) << error;
  long segments = 0;
  D_POINT pos{0, 0, 0};
  EXPECT_EQ(shape_draw_raw(font, 100, 1, 1, 1, 0, &pos, count_only, &segments), 1);
  EXPECT_GT(segments, 0);
  EXPECT_LE(segments, 100000);  // unbounded, it would be 666 * 666
  segments = 0;
  EXPECT_EQ(shape_draw(font, 'A', 1, 1, 1, 0, &pos, count_only, &segments), 1);
  EXPECT_EQ(segments, 2);  // the budget is per shape
  std::free(font);
}

// Mutations of good fonts (a small one and the shipped one), fixed by their
// seed: each either loads or is refused, and whatever loads draws every
// character in both directions.
TEST(ShapeFontFuzz, MutatedFontsNeverCrash) {
  FontFile f = FontFile::font(10, 3, 1);
  f.add(65, kSquare).add(66, {7, 65, 5, 8, 1, 1, 6, 0x2A, 0}).add(67, {14, 9, 1, 2, 3, 4, 0, 0, 13, 1, 2, 3, 0, 0, 0});
  f.add(68, {3, 2, 4, 5, 10, 1, 2, 11, 1, 2, 3, 4, 5, 12, 1, 2, 3, 0}).add(90, {8, 1, 1, 7, 66, 0});
  const auto shipped = plat::read_file(plat::program_folder() + "ordel.shx");
  ASSERT_TRUE(shipped.has_value());
  std::mt19937 rng(20261214);
  int loaded = 0, refused = 0;
  long segments = 0;
  for (int round = 0; round < 800; ++round) {
    // Every fourth round mutates the shipped font, the others the small one.
    const std::string& good = round % 4 == 3 ? *shipped : f.bytes();
    std::string bytes = good;
    const int kind = (round / 4) % 4;
    if (kind == 0) {  // a few random bytes anywhere past the signature
      for (int k = 0; k < 3; ++k) bytes[24 + rng() % (bytes.size() - 24)] = static_cast<char>(rng());
    } else if (kind == 1) {  // cut short
      bytes.resize(rng() % bytes.size());
    } else if (kind == 2) {  // a program byte changed to a command code
      const std::size_t at = 30 + 4 * 6 + rng() % (bytes.size() - 30 - 24);
      bytes[at] = static_cast<char>(rng() % 16);
    } else {  // an index field changed
      bytes[30 + rng() % 24] = static_cast<char>(rng());
    }
    int error = 0;
    std::uint8_t* font = load(bytes, &error);
    if (!font) {
      ++refused;
      EXPECT_GE(error, 1);
      EXPECT_LE(error, 5);
      continue;
    }
    ++loaded;
    for (int code = 0; code < 256; ++code)
      for (int vertical = 0; vertical < 2; ++vertical) {
        D_POINT pos{0, 0, 0};
        shape_draw(font, code, vertical, 1, 1, 0.2, &pos, count_only, &segments);
      }
    std::free(font);
  }
  EXPECT_GT(loaded, 50);
  EXPECT_GT(refused, 50);
  EXPECT_GT(segments, 0);
}

}  // namespace shape_cases
}  // namespace

// Text drawn by the DrawText format bits: where each line goes and what it shows.
#include "platform/ui/text_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plat;

struct Drawn {
  int x, y;
  std::string text;
  // Lets whole lists of drawn lines be compared, position and text together and in drawing order.
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

// Characters 8 pixels wide, lines 16 high; the texts drawn are kept.
class TextsKept final : public Surface2D {
 public:
  std::vector<Drawn> drawn;
  int width() const override { return 200; }
  int height() const override { return 200; }
  void set_clip(const UiRect*) override {}
  void fill_rect(const UiRect&, std::uint32_t) override {}
  void draw_image(const std::uint32_t*, int, int, const UiRect&, long) override {}
  // Width depends on the length alone, which makes the expected positions plain arithmetic.
  void text_extent(const char*, int length, int* cx, int* cy) override {
    *cx = 8 * length;
    *cy = 16;
  }
  // Only length characters belong to the line; the text may go on after them, so it is copied by
  // count and not up to a terminator.
  void draw_text(int x, int y, const char* text, int length, std::uint32_t) override {
    drawn.push_back({x, y, std::string(text, static_cast<std::size_t>(length))});
  }
};

TEST(TextFormat, LinesGoWhereTheFormatSays) {
  const UiRect r{10, 20, 50, 60};  // 40 wide: five characters; 40 high
  // "ab" is 16 wide: centred it starts at 10 + (40 - 16) / 2 = 22, to the right at 50 - 16 = 34. A
  // "\r\n" is one break, and the third line at 52 is drawn although it reaches below the bottom at
  // 60. "abc def" would need 56 pixels, so it breaks and the space is dropped. The ellipsis takes
  // three of the five places, leaving "ab".
  const struct {
    const char* text;
    unsigned format;
    std::vector<Drawn> drawn;
  } cases[] = {
      {"ab", DTF_LEFT | DTF_SINGLELINE, {{10, 20, "ab"}}},
      {"ab", DTF_CENTER | DTF_SINGLELINE, {{22, 20, "ab"}}},
      {"ab", DTF_RIGHT | DTF_VCENTER | DTF_SINGLELINE, {{34, 32, "ab"}}},
      {"ab", DTF_BOTTOM | DTF_SINGLELINE, {{10, 44, "ab"}}},
      {"ab", DTF_VCENTER, {{10, 20, "ab"}}},  // several lines: from the top
      {"a\r\nbc\nd", DTF_RIGHT, {{42, 20, "a"}, {34, 36, "bc"}, {42, 52, "d"}}},
      {"abc def gh", DTF_WORDBREAK, {{10, 20, "abc"}, {10, 36, "def"}, {10, 52, "gh"}}},
      {"abcdefgh", DTF_END_ELLIPSIS | DTF_SINGLELINE, {{10, 20, "ab..."}}},
      {"&Open a&&b", DTF_SINGLELINE, {{10, 20, "Open a&b"}}},
      {"&Open", DTF_SINGLELINE | DTF_NOPREFIX, {{10, 20, "&Open"}}},
  };
  for (const auto& c : cases) {
    // A new surface for each case, since the kept texts only accumulate.
    TextsKept s;
    draw_text_formatted(s, r, c.text, c.format, 0);
    EXPECT_EQ(s.drawn, c.drawn) << c.text << " " << c.format;
  }
}

}  // namespace

// The draft record with its defaults, a small hand-made shape font whose
// glyphs have known sizes, and a segment recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/text/textutil.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"

namespace draft_test {

// Glyphs of the test font (above 5, so one font unit is one drawing unit
// at height 5): 'A' a 10 by 5 box, 'B' a stroke 19 long, 'C' one 10 long.
inline std::vector<std::uint8_t> test_font() {
  const std::vector<std::pair<int, std::vector<std::uint8_t>>> shapes = {
      {0, {'T', 0, 5, 2, 0, 0}},
      {'A', {'A', 0, 8, 10, 0, 8, 0, 5, 8, 0xF6, 0, 8, 0, 0xFB, 0}},
      {'B', {'B', 0, 8, 19, 0, 0}},
      {'C', {'C', 0, 8, 10, 0, 0}},
  };
  const std::size_t n = shapes.size();
  std::vector<std::uint8_t> f(32 + 4 * n, 0);
  std::memcpy(f.data(), "test.shx", 8);
  const std::int16_t head[3] = {0, 'C', static_cast<std::int16_t>(n)};
  std::memcpy(f.data() + 15, head, sizeof head);
  f[21] = 5;  // above
  f[22] = 2;  // below
  std::size_t offset = 4 * n;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint16_t entry[2] = {static_cast<std::uint16_t>(shapes[k].first), static_cast<std::uint16_t>(offset)};
    std::memcpy(f.data() + 32 + 4 * k, entry, 4);
    offset += shapes[k].second.size();
  }
  for (const auto& s : shapes) f.insert(f.end(), s.second.begin(), s.second.end());
  return f;
}

struct Segment {
  D_POINT a, b;
};
struct Recorder {
  std::vector<Segment> segments;
  std::size_t refuse_after = SIZE_MAX;
  static int add(const D_POINT* a, const D_POINT* b, void* user) {
    auto* r = static_cast<Recorder*>(user);
    if (r->segments.size() >= r->refuse_after) return 0;
    r->segments.push_back({*a, *b});
    return 1;
  }
  // Segments with an end within tol of p.
  int touching(D_POINT p, double tol = 1e-9) const {
    int n = 0;
    for (const Segment& s : segments)
      if (vec3_equal_tol(&s.a, &p, tol) || vec3_equal_tol(&s.b, &p, tol)) ++n;
    return n;
  }
};

// The draft record holding the test font as text and dimension font, the
// default definitions and a second notched arrow (kind 1), and the settings.
inline void draft_setup(const std::vector<std::uint8_t>& font) {
  text_init_tables();
  ASSERT_NE(draft_info_create(), nullptr);
  const std::int32_t block = draft_set_block(DRAFT_LIST_FONTS, font.data(), static_cast<std::int32_t>(font.size()));
  drafting_state.draft_info->dim_font = drafting_state.draft_info->text_font = block;
  for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list)
    ASSERT_EQ(draft_default_block(list, drafting_state.draft_info->work), 1);
  ASSERT_EQ(draft_default_block(DRAFT_LIST_ARROWS, drafting_state.draft_info->work), 1);
  ASSERT_EQ(draft_build_indexes(), 1);
  draft_settings_defaults();
}

class DraftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = test_font();
    draft_setup(font_);
  }
  void TearDown() override { draft_info_free(); }

  const std::uint8_t* font() const { return font_.data(); }
  // A linear dimension from (0, 0) to (length, 0), style 0 with the template.
  static DIM_REC linear(double length, const char* text_template = nullptr) {
    DIM_REC d;
    std::memset(&d, 0, sizeof d);
    d.style = drafting_state.draft_settings->dim_styles[0];
    d.d = drafting_state.draft_settings->dim;
    MAT4 identity;
    mat4_identity(&identity);
    d.frame = identity;
    d.ends[1] = {length, 0, 0};
    d.objects[0] = {0, -10, 0};
    d.objects[1] = {length, -10, 0};
    d.length_factor = 1.0;
    if (text_template) d.style.text_template = draft_set_block(DRAFT_LIST_TEXTS, text_template,
                                                               static_cast<std::int32_t>(std::strlen(text_template)) + 1);
    return d;
  }

 private:
  std::vector<std::uint8_t> font_;
};

}  // namespace draft_test

// The drafting items by picture headless: each kind's painter inside its
// cell, the value lists of kind, the picker answered from the script, and
// the picker reached as its callers reach it (symbol codes, the hatch style
// dialog, the line type question's seam).
#include "ui/styles/item_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs_le.h"
#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "scene/drafting/draft_info.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "ui/dialogs/pvalcombo.h"
#include "ui/prompts/value_prompts.h"
#include "ui/tests/calc_fixture.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/hatch_dialog.h"
#include "ui/styles/hatch_pattern.h"

namespace {

constexpr std::uint32_t kInk = 0x000000FF, kPaper = 0x00FFFFFF;

// What a painter hands the surface: its lines and its texts.
class RecordingSurface final : public plat::Surface2D {
 public:
  struct Line {
    int x0, y0, x1, y1;
  };
  int width() const override { return 200; }
  int height() const override { return 200; }
  void set_clip(const plat::UiRect*) override {}
  void fill_rect(const plat::UiRect&, std::uint32_t) override {}
  void draw_image(const std::uint32_t*, int, int, const plat::UiRect&, long) override {}
  void text_extent(const char*, int length, int* cx, int* cy) override { *cx = 8 * length, *cy = 16; }
  void draw_text(int, int, const char* text, int length, std::uint32_t) override { texts.emplace_back(text, length); }
  void draw_line(int x0, int y0, int x1, int y1, std::uint32_t, int) override { lines.push_back({x0, y0, x1, y1}); }
  std::vector<Line> lines;
  std::vector<std::string> texts;
};

std::vector<std::uint8_t> named(const char* name, std::vector<std::uint8_t> rest) {
  std::vector<std::uint8_t> b(DRAFT_NAME_SIZE, 0);
  std::memcpy(b.data(), name, std::strlen(name));
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

std::vector<std::uint8_t> line_type(const char* name, const std::vector<double>& values) {
  std::vector<std::uint8_t> item = named(name, {static_cast<std::uint8_t>(values.size())});
  item.resize(item.size() + 8 * values.size());
  for (std::size_t k = 0; k < values.size(); ++k) sf::image_put(item.data(), DRAFT_NAME_SIZE + 1 + 8 * k, values[k]);
  return item;
}

// The default pattern under another name with another spacing.
std::vector<std::uint8_t> hatch(const char* name, double spacing) {
  std::vector<std::uint8_t> b = hatch_pattern_default_block();
  std::memset(b.data(), 0, DRAFT_NAME_SIZE);
  std::memcpy(b.data(), name, std::strlen(name));
  sf::image_put(b.data(), 11 + 32, spacing);
  return b;
}

class ItemPicturesTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
    draft_test::draft_setup(draft_test::test_font());
    if (HasFatalFailure()) return;
    // Symbol 1 has a name that is no code; line type 1 is dashed; pattern 1 has no spacing.
    add(DRAFT_LIST_SYMBOLS, named("star", {50, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 50, 50, 127, 0}));
    add(DRAFT_LIST_LINETYPES, line_type("dash", {5, -5}));
    add(DRAFT_LIST_HATCHES, hatch("flat", 0));
    item_pictures_install();
  }
  void TearDown() override {
    draft_code_seams = DRAFT_CODE_SEAMS{};
    hatch_dialog_seams = HATCH_DIALOG_SEAMS{};
    value_prompt_seams = VALUE_PROMPT_SEAMS{};
    plat::headless_ui().set_journal_sink(nullptr);
    if (drafting_state.draft_info) draft_info_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  static void add(int list, const std::vector<std::uint8_t>& item) {
    ASSERT_NE(draft_set_block(list, item.data(), static_cast<std::int32_t>(item.size())), 0);
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  int pickers_shown() const {
    int n = 0;
    for (const std::string& l : journal_) n += l.rfind("FontPic -> ", 0) == 0;
    return n;
  }
  static int count(int kind) { return drafting_state.draft_info->lists[kind].count; }
  std::vector<std::string> journal_;
};

// Every kind draws into its cell less 1 pixel: (5, 5)-(65, 45) keeps its
// ink in x 6..63 and y 6..43.
TEST_F(ItemPicturesTest, EveryKindDrawsInsideItsCell) {
  for (int kind = DRAFT_LIST_ARROWS; kind <= DRAFT_LIST_HATCHES; ++kind) {
    plat::RasterSurface s(70, 50, kPaper);
    EXPECT_EQ(item_picture_paint(s, {5, 5, 65, 45}, kind, 0, kInk), 1) << kind;
    int inked = 0, left = 70, right = -1;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 70; ++x) {
        if (s.pixel(x, y) == kPaper) continue;
        ++inked;
        left = std::min(left, x), right = std::max(right, x);
        EXPECT_TRUE(x >= 6 && x <= 63 && y >= 6 && y <= 43) << kind << ": " << x << "," << y;
      }
    EXPECT_GT(inked, 10) << kind;
    // Line types and patterns reach across the cell; an arrowhead's tail too.
    if (kind != DRAFT_LIST_SYMBOLS) {
      EXPECT_GT(right - left, 40) << kind;
    }
  }
}

// A line type is drawn dash by dash on one row, a pattern the walker cannot
// take as one whole line, whatever the drawing's size factor (which stays).
TEST_F(ItemPicturesTest, LineTypesAreDrawnDashByDashAtTheirOwnSize) {
  drafting_state.draft_settings->size_factor = 3;
  RecordingSurface dashed, solid;
  ASSERT_EQ(item_picture_paint(dashed, {0, 0, 110, 12}, DRAFT_LIST_LINETYPES, 1, kInk), 1);
  ASSERT_EQ(item_picture_paint(solid, {0, 0, 110, 12}, DRAFT_LIST_LINETYPES, 0, kInk), 1);
  const double factor_after = drafting_state.draft_settings->size_factor;  // packed: by value
  EXPECT_EQ(factor_after, 3);
  ASSERT_EQ(solid.lines.size(), 1u);
  // 50 units of dashes 5 on and 5 off, fitted to end on a dash: six dashes
  // and five gaps, each an eleventh of the line, from its start to its end.
  ASSERT_EQ(dashed.lines.size(), 6u);
  const RecordingSurface::Line whole = solid.lines[0];
  EXPECT_EQ(whole.y0, whole.y1);
  EXPECT_EQ(dashed.lines.front().x0, whole.x0);
  EXPECT_EQ(dashed.lines.back().x1, whole.x1);
  for (const RecordingSurface::Line& l : dashed.lines) {
    EXPECT_EQ(l.y0, whole.y0);
    EXPECT_NEAR(l.x1 - l.x0, (whole.x1 - whole.x0) / 11.0, 1.5);
  }
}

// A pattern that cannot be drawn says so in its cell: text 13350 and no line.
TEST_F(ItemPicturesTest, AnUnusablePatternShowsItIsTooDense) {
  RecordingSurface ok, flat;
  ASSERT_EQ(item_picture_paint(ok, {0, 0, 100, 80}, DRAFT_LIST_HATCHES, 0, kInk), 1);
  EXPECT_TRUE(ok.texts.empty());
  // Lines 5 apart over a window 40 high.
  EXPECT_GE(ok.lines.size(), 7u);
  ASSERT_EQ(item_picture_paint(flat, {0, 0, 100, 80}, DRAFT_LIST_HATCHES, 1, kInk), 1);
  EXPECT_TRUE(flat.lines.empty());
  ASSERT_EQ(flat.texts.size(), 1u);
  EXPECT_EQ(flat.texts[0], txt_load(13350));
}

TEST_F(ItemPicturesTest, LabelsShowTheIndexAndTheName) {
  EXPECT_EQ(item_picture_label(DRAFT_LIST_ARROWS, 1), "1: Default");
  EXPECT_EQ(item_picture_label(DRAFT_LIST_SYMBOLS, 0), "0: %%d");
  // A symbol whose name is no code shows its number alone.
  EXPECT_EQ(item_picture_label(DRAFT_LIST_SYMBOLS, 1), "1");
  EXPECT_EQ(item_picture_label(DRAFT_LIST_LINETYPES, 1), "1: dash");
}

// The value lists: one per kind, the index as value, nothing drawn for an
// index outside the list; a marked item on the highlight.
TEST_F(ItemPicturesTest, TheValueListsDrawOnlyTheirItems) {
  EXPECT_EQ(ft_list_for_kind(9), ft_list_for_kind(DRAFT_LIST_HATCHES));
  EXPECT_NE(ft_list_for_kind(DRAFT_LIST_ARROWS), ft_list_for_kind(DRAFT_LIST_HATCHES));
  struct Case {
    int kind, width, height;
  };
  for (const Case c : {Case{2, 100, 20}, Case{3, 30, 30}, Case{4, 150, 15}, Case{5, 100, 40}}) {
    FT_LIST* list = ft_list_for_kind(c.kind);
    EXPECT_EQ(list->GetCount(), count(c.kind)) << c.kind;
    EXPECT_EQ(list->GetType(), PVAL_INT);
    int w = 0, h = 0;
    list->MeasureItem(nullptr, &w, &h);
    EXPECT_EQ(w, c.width) << c.kind;
    EXPECT_EQ(h, c.height) << c.kind;
    EXPECT_EQ(*static_cast<const std::int32_t*>(list->GetItemPtr(1)), 1);
    const plat::UiRect r{0, 0, c.width, c.height};
    for (int outside : {-1, list->GetCount()}) {
      plat::RasterSurface s(c.width, c.height, kPaper);
      EXPECT_EQ(list->DrawItem(outside, &s, &r, plat::ODA_DRAWENTIRE, 0), 0) << c.kind << " " << outside;
      std::vector<std::uint32_t> pixels;
      s.read_pixels(pixels);
      EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kPaper), static_cast<long>(pixels.size()));
    }
    plat::RasterSurface s(c.width, c.height, 0x00808080);
    EXPECT_EQ(list->DrawItem(0, &s, &r, plat::ODA_DRAWENTIRE, plat::ODS_SELECTED), 1);
    EXPECT_EQ(s.pixel(0, 0), plat::ui().system_color(13));
  }
  // The install gives the style dialogs the lists of line types, arrowheads
  // and patterns; making the other style lists again keeps them.
  style_lists_init();
  EXPECT_EQ(style_picture_list(0), ft_list_for_kind(DRAFT_LIST_LINETYPES));
  EXPECT_EQ(style_picture_list(1), ft_list_for_kind(DRAFT_LIST_ARROWS));
  EXPECT_EQ(style_picture_list(2), ft_list_for_kind(DRAFT_LIST_HATCHES));
  EXPECT_EQ(style_picture_list(3), nullptr);
}

// The dialog kit's combo boxes show a kind's items by their pictures: the
// value selects the item, the combo's owner-drawn items are the list's.
TEST_F(ItemPicturesTest, AKitComboShowsTheItemsPictures) {
  plat::tmpl_set_finder(&calc_test::find_form);
  FT_LIST* list = ft_list_for_kind(DRAFT_LIST_LINETYPES);
  int items = -1, selected = -1, drawn = -1, chosen = -1;
  std::vector<std::uint32_t> pixels;
  calc_test::Script s;
  s.init = [&](plat::TmplDialog& d) {
    ASSERT_EQ(combo_fill_pval_int(&d, 201, list, 1), 1);
    items = d.list_count(201);
    selected = d.list_selection(201);
    EXPECT_EQ(combo_pval_list_of_item(201, &d), list);
    plat::RasterSurface surface(150, 15, kPaper);
    plat::DrawItem item{};
    item.ctl_type = plat::ODT_COMBOBOX, item.ctl_id = 201, item.item_id = 1;
    item.action = plat::ODA_DRAWENTIRE, item.rect = {0, 0, 150, 15}, item.surface = &surface;
    item.item_data = 1;
    drawn = dlg_drawitem_pval(&d, 201, &item);
    surface.read_pixels(pixels);
  };
  s.ok = [&](plat::TmplDialog& d) { combo_get_pval(&d, 201, &chosen, PVAL_INT, 0, 0, nullptr); };
  plat::headless_ui().push_dialog_steps({calc_test::step(calc_test::Step::Press, 1)});
  EXPECT_EQ(calc_test::run(s, "Units"), 1);
  EXPECT_EQ(items, list->GetCount());
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(drawn, 1);
  EXPECT_LT(std::count(pixels.begin(), pixels.end(), kPaper), static_cast<long>(pixels.size()));
  EXPECT_EQ(chosen, 1);
}

// Adding an item after the indexes were made reaches the lists at once.
TEST_F(ItemPicturesTest, AnItemAddedLaterIsListed) {
  const int before = ft_list_for_kind(DRAFT_LIST_LINETYPES)->GetCount();
  add(DRAFT_LIST_LINETYPES, line_type("late", {2, -1}));
  EXPECT_EQ(ft_list_for_kind(DRAFT_LIST_LINETYPES)->GetCount(), before + 1);
  EXPECT_EQ(item_picture_label(DRAFT_LIST_LINETYPES, before), std::to_string(before) + ": late");
}

TEST_F(ItemPicturesTest, ThePickerAnswersTheItemChosen) {
  struct Case {
    const char* answers;
    std::int16_t start;
    int result;
    std::int16_t index;
  };
  const Case cases[] = {
      {"dialog\nselect 1300 1\npress 1\n", 0, 1, 1},
      {"dialog\npress 1\n", 1, 1, 1},         // the start item stays selected
      {"dialog\npress 1\n", 40, 1, 0},        // none selected
      {"dialog\ndblclick 1300 1\n", 0, 1, 1},  // a double click takes it at once
      {"dialog\nselect 1300 0\npress 2\n", 1, 0, 1},
      {"dialog\nclose\n", 1, 0, 1},
  };
  for (const Case& c : cases) {
    script(c.answers);
    std::int16_t index = c.start;
    EXPECT_EQ(font_style_get(nullptr, DRAFT_LIST_ARROWS, &index), c.result) << c.answers;
    EXPECT_EQ(index, c.index) << c.answers;
  }
  EXPECT_EQ(pickers_shown(), 6);
  // Without the drafting data: item 0 without a dialog.
  draft_info_free();
  std::int16_t index = 3;
  EXPECT_EQ(font_style_get(nullptr, DRAFT_LIST_LINETYPES, &index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(pickers_shown(), 6);
}

// The callers' seams: a symbol's code to the clipboard, the hatch dialog's
// picture button and the line type question each open the picker.
TEST_F(ItemPicturesTest, TheCallersReachThePicker) {
  char out[16] = "";
  int symbol = 1;
  script("dialog\nselect 1300 0\npress 1\n");
  EXPECT_EQ(font_style_copy_clipboard_dpc(nullptr, &symbol, out, sizeof out), 1);
  EXPECT_EQ(symbol, 0);
  EXPECT_STREQ(out, "%%d");
  EXPECT_EQ(plat::headless_ui().clipboard_text(), "%%d");

  double angle = 0, scale = 1;
  std::uint16_t pattern = 0;
  std::uint8_t flag = 0;
  script("dialog\npress 1201\ndialog\nselect 1300 1\npress 1\ndialog\npress 1202\n");
  EXPECT_EQ(hatch_style_dialog(&angle, &scale, &pattern, &flag), 3);
  // Pattern 1 has no spacing: the dialog cannot show it and refuses.
  EXPECT_EQ(pattern, 0);

  add(DRAFT_LIST_HATCHES, hatch("wide", 8));
  script("dialog\npress 1201\ndialog\nselect 1300 2\npress 1\ndialog\npress 1202\n");
  EXPECT_EQ(hatch_style_dialog(&angle, &scale, &pattern, &flag), 3);
  EXPECT_EQ(pattern, 2);

  int chosen = 0;
  script("dialog\nselect 1300 1\npress 1\n");
  ASSERT_NE(value_prompt_seams.line_type_pick, nullptr);
  EXPECT_EQ(value_prompt_seams.line_type_pick(0, &chosen), 1);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(pickers_shown(), 4);
}

}  // namespace

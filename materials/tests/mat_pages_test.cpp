// The texture placement and look selection pages headless, each run alone
// from its template with a small owner: what Show puts into the controls,
// what Read takes back with the value mask, the locks, the angle's limits
// and the owner's callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/textutil.h"
#include "materials/dialogs/selectmat_page.h"
#include "materials/dialogs/texplace_page.h"
#include "materials/manager/manager.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {
namespace mat_pages_cases {

// The page's owner: shows the record when the page is made, reads it back when
// the page closes (Enter or Esc), and counts the change callbacks.
struct PlaceOwner {
  CTexPlaceDlg page;
  std::int32_t mask = 0;
  TEX_MAP record{};
  int changes = 0;
  std::string texts[2];  // 1018 and 1020 as they were at the close
};

std::intptr_t place_owner_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                               void* context) {
  auto* o = static_cast<PlaceOwner*>(context);
  if (message == plat::WM_INITDIALOG) {
    o->page.SetCallbacks([](int, void* owner) { ++static_cast<PlaceOwner*>(owner)->changes; },
                         [](int ok, void* owner) {
                           auto* self = static_cast<PlaceOwner*>(owner);
                           plat::TmplDialog& w = *self->page.window();
                           self->texts[0] = w.text(CTexPlaceDlg::ID_SCALE_U);
                           self->texts[1] = w.text(CTexPlaceDlg::ID_SCALE_V);
                           self->page.Read(&self->mask, &self->record);
                           w.end(ok ? 1 : 2);
                         },
                         o);
    CTexPlaceDlg::proc(d, message, wparam, lparam, &o->page);
    o->page.Show(o->mask, o->record);
    return 1;
  }
  return CTexPlaceDlg::proc(d, message, wparam, lparam, &o->page);
}

struct LookOwner {
  CSelectMatDlg page;
  std::int32_t mask = 0, look = 0;
  int changes = 0, selections = 0;
};

std::intptr_t look_owner_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                              void* context) {
  auto* o = static_cast<LookOwner*>(context);
  if (message == plat::WM_INITDIALOG) {
    o->page.SetCallbacks([](int, void* owner) { ++static_cast<LookOwner*>(owner)->changes; },
                         [](int ok, void* owner) {
                           auto* self = static_cast<LookOwner*>(owner);
                           self->page.Read(&self->mask, &self->look);
                           self->page.window()->end(ok ? 1 : 2);
                         },
                         nullptr, [](int, void* owner) { ++static_cast<LookOwner*>(owner)->selections; }, o);
    CSelectMatDlg::proc(d, message, wparam, lparam, &o->page);
    o->page.Show(o->mask, o->look);
    return 1;
  }
  return CSelectMatDlg::proc(d, message, wparam, lparam, &o->page);
}

class MatPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    rend_info_defaults();
    mat_record_init();
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  static void place(PlaceOwner* o, const std::string& steps) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps + "enter\n").empty());
    EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "#3009", &place_owner_proc, o, 0), 1) << steps;
  }
  static void look(LookOwner* o, const std::string& steps) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps + "enter\n").empty());
    EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "#3010", &look_owner_proc, o, 0), 1) << steps;
  }
  ordel_test::HeadlessBoxes boxes_;
};

// Fields without their bit show undetermined and stay unset unless given a
// value; "by default" in a choice clears its bit; showing calls no callback.
TEST_F(MatPagesTest, ThePlacementPageKeepsUndeterminedFieldsUnset) {
  PlaceOwner shown;
  shown.mask = static_cast<std::int32_t>(TEX_MASK_ALL & ~(TEX_MASK_SMOOTH | TEX_MASK_SHIFT_V | TEX_MASK_SELECTOR14));
  shown.record = tex_map_default();
  shown.record.scale_u = 3;
  place(&shown, "");
  EXPECT_EQ(shown.mask & TEX_MASK_SMOOTH, 0u);     // 1032 stayed in its third state
  EXPECT_EQ(shown.mask & TEX_MASK_SHIFT_V, 0u);    // an empty number
  EXPECT_EQ(shown.mask & TEX_MASK_SELECTOR14, 0u); // "by default"
  EXPECT_EQ(static_cast<std::uint32_t>(shown.mask) | TEX_MASK_SMOOTH | TEX_MASK_SHIFT_V | TEX_MASK_SELECTOR14,
            TEX_MASK_ALL);
  EXPECT_FLOAT_EQ(shown.record.scale_u, 3);
  EXPECT_EQ(shown.changes, 0);

  struct Case {
    const char* steps;
    std::uint32_t bit;
    bool set;
  } cases[] = {
      {"select 1030 0\n", TEX_MASK_MIX, false},     // text 6207 chosen
      {"select 1046 0\n", TEX_MASK_SELECTOR15, false},
      {"set 1025 7\nfocus 1018\n", TEX_MASK_SHIFT_V, true},
      {"set 1023 abc\nfocus 1018\n", TEX_MASK_SHIFT_U, false},  // not a number
      {"check 1032 1\n", TEX_MASK_SMOOTH, true},
      {"select 1041 2\n", TEX_MASK_SELECTOR14, true},
  };
  for (const Case& c : cases) {
    PlaceOwner o;
    o.mask = static_cast<std::int32_t>(TEX_MASK_ALL & ~(TEX_MASK_SMOOTH | TEX_MASK_SHIFT_V | TEX_MASK_SELECTOR14));
    o.mask |= 0x8001;  // the other pages' bits stay
    o.record = tex_map_default();
    place(&o, c.steps);
    EXPECT_EQ((static_cast<std::uint32_t>(o.mask) & c.bit) != 0, c.set) << c.steps;
    EXPECT_EQ(o.mask & 0x8001, 0x8001) << c.steps;
    EXPECT_GT(o.changes, 0) << c.steps;
  }
  PlaceOwner chosen;
  chosen.mask = 0;
  chosen.record = tex_map_default();
  place(&chosen, "select 1041 2\n");
  EXPECT_EQ(chosen.record.selector14, 1);  // the third item: value 1
}

// Lock 1022 (checked when both scales are equal) carries a typed scale to the
// other one; unchecked the other stays. The angle spin stops at -360 and 360.
TEST_F(MatPagesTest, TheScaleLockAndTheAngleLimits) {
  struct Case {
    const char* steps;
    const char* other;
    float scale_v;
  } cases[] = {
      {"set 1018 2.5\nfocus 1023\n", "2.5", 2.5f},
      {"check 1022 0\nset 1018 2.5\nfocus 1023\n", "1", 1.0f},
  };
  for (const Case& c : cases) {
    PlaceOwner o;
    o.mask = static_cast<std::int32_t>(TEX_MASK_ALL);
    o.record = tex_map_default();
    place(&o, c.steps);
    EXPECT_EQ(o.texts[0], "2.5") << c.steps;
    EXPECT_EQ(o.texts[1], c.other) << c.steps;
    EXPECT_FLOAT_EQ(o.record.scale_u, 2.5f) << c.steps;
    EXPECT_FLOAT_EQ(o.record.scale_v, c.scale_v) << c.steps;
  }
  struct Angle {
    float start;
    const char* steps;
    float end;
  } angles[] = {
      {350, "scroll 1029 1\nscroll 1029 1\nscroll 1029 1\n", 360},
      {-355, "scroll 1029 -1\nscroll 1029 -1\n", -360},
      {0, "scroll 1029 1\n", 5},
      {0, "set 1028 400\nfocus 1018\n", 360},
  };
  for (const Angle& a : angles) {
    PlaceOwner o;
    o.mask = static_cast<std::int32_t>(TEX_MASK_ALL);
    o.record = tex_map_default();
    o.record.angle = a.start;
    place(&o, a.steps);
    EXPECT_FLOAT_EQ(o.record.angle, a.end) << a.steps;
  }
}

// A mask without bit 0 selects the top node and reads back without it; a
// look shown reads back as itself; filling and Show call no callback, a
// user's choice calls the change and the selection callbacks.
TEST_F(MatPagesTest, TheLookPageShowsAndReadsTheLook) {
  MatLibCreate();
  const float v[17] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.5f, 1, 1, 1, 0, 0, 0, 1};
  const std::int32_t gold = MatLibAddBuiltinMaterial(MatLibAddBuiltinFolder(0, "Std", "Стандартные"), "m1", "Золото", v);
  ASSERT_GT(gold, 0);

  LookOwner none;
  none.mask = 0x8000;
  none.look = gold;
  look(&none, "");
  EXPECT_EQ(none.mask, 0x8000);
  EXPECT_EQ(none.changes + none.selections, 0);

  LookOwner shown;
  shown.mask = CSelectMatDlg::kHasLook;
  shown.look = gold;
  look(&shown, "");
  EXPECT_EQ(shown.mask, CSelectMatDlg::kHasLook);
  EXPECT_EQ(shown.look, gold);
  EXPECT_EQ(shown.changes + shown.selections, 0);

  // Picked by the user: the material's node (top node, library node, In, Std, m1).
  LookOwner picked;
  // The script is UTF-8; the program's texts are Windows-1251.
  look(&picked, "node 1042 " + plat::cp1251_to_utf8(std::string(txt_load(6272)) + "|Стандартные|Золото") + "\n");
  EXPECT_EQ(picked.mask, CSelectMatDlg::kHasLook);
  EXPECT_EQ(picked.look, gold);
  EXPECT_EQ(picked.changes, 1);
  EXPECT_EQ(picked.selections, 1);
  MatLibDestroy();
}

}  // namespace mat_pages_cases
}  // namespace

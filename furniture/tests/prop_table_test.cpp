// Descriptor tables filled into the real property-list control on the
// headless template host, edited by the answer script's `prop` lines and read
// back into the variables on OK.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tests/test_env.h"
#include "fieldpad/fieldpad_host.h"
#include "furniture/props/prop_table.h"
#include "furniture/tests/fieldpad_class.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"

namespace {

const char* kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Rows</class>
 <widget class="QDialog" name="Rows">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>300</height></rect></property>
  <widget class="QWidget" name="pad">
   <property name="geometry"><rect><x>4</x><y>4</y><width>300</width><height>280</height></rect></property>
   <property name="ctlId" stdset="0"><number>999</number></property>
   <property name="winClass" stdset="0"><string>{75C461D9-9588-415A-8D8F-4EA2430703B9}</string></property>
  </widget>
 </widget>
</ui>)";

bool find_form(const char* name, std::string& xml) {
  if (std::string(name) != "Rows") return false;
  xml = kForm;
  return true;
}

// Captions "r0", "r1", ... by the row's (negative) index.
void row_caption(std::string& caption, int index, int) { caption = "r" + std::to_string(-index - 1); }

constexpr int kCategoryText = 29350;  // field 0: "Подрезки"

struct Variables {
  char buffer[16];
  double real = 1.5;
  std::int16_t small = 7;
  std::int8_t tiny = -3;
  std::int32_t unused = 42;
  std::int32_t flag = 0;
  std::int32_t over = 7;     // 3 items: shows the last
  std::int16_t under = -2;   // shows the first
  std::int8_t listed = 1;    // of text 29367's two fields
  std::string note = "было";
  char shown[8] = "показ";
};

class PropTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(class_.Offer());
    plat::tmpl_set_finder(find_form);
    std::memset(v_.buffer, 0, sizeof v_.buffer);
    std::strcpy(v_.buffer, "стол");
    const auto caption = reinterpret_cast<std::intptr_t>(&row_caption);
    const auto three = reinterpret_cast<std::intptr_t>("один~два~три");
    int r = 0;
    auto add = [&](int type, std::intptr_t list, void* variable, int watch) {
      PROP_ROW row;
      prop_row_init(&row, type, list, 0, 0, caption, -1 - r, kCategoryText, 0, variable, watch, 0, 0);
      rows_.push_back(row);
      ++r;
    };
    add(PROP_TEXT_BUFFER, 16, v_.buffer, 1);  // r0
    add(PROP_DOUBLE, 0, &v_.real, 1);         // r1
    add(8, 0, &v_.small, 1);                  // r2
    add(9, 0, &v_.tiny, 1);                   // r3
    add(PROP_NONE, 0, &v_.unused, 1);         // r4: no row
    add(PROP_FLAG, 0, &v_.flag, 0);           // r5: not watched
    add(PROP_LIST32, three, &v_.over, 1);     // r6
    add(PROP_LIST16, three, &v_.under, 1);    // r7
    add(PROP_CHOICE8, 29367, &v_.listed, 1);  // r8
    add(PROP_STRING, 0, &v_.note, 0);         // r9
    add(PROP_TEXT_SHOWN, 0, v_.shown, 1);     // r10
  }
  void TearDown() override { plat::tmpl_set_finder(nullptr); }

  // The dialog fills the control, notes what it shows, and reads back on OK.
  int Run(const std::string& steps) {
    // The test's texts are Windows-1251; a script is UTF-8.
    EXPECT_TRUE(boxes_.ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty());
    return plat::tmpl_host().run_modal(nullptr, "Rows", &proc, this, 0);
  }
  static std::intptr_t proc(plat::TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* context) {
    auto& self = *static_cast<PropTableTest*>(context);
    if (m == plat::WM_INITDIALOG) {
      if (!self.pad_.Bind(d, 999)) return d.end(-7), 1;
      FillFieldpadFromTable(self.pad_, self.rows_.data(), int(self.rows_.size()));
      for (const char* caption : {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}) {
        try {
          self.shown_.push_back(fieldpad::CFieldpad::text_of(self.pad_.GetValue("Подрезки", caption)));
        } catch (const plat::ComError&) {
          self.shown_.push_back("");
        }
      }
      return 1;
    }
    if (m == plat::WM_COMMAND && plat::lo_word(w) == plat::IDOK) {
      self.read_ = ReadFieldpadToTable(self.pad_, self.rows_.data(), int(self.rows_.size()), &self.changed_);
      d.end(plat::IDOK);
      return 1;
    }
    return 0;
  }

  furn_test::FieldpadClass class_;
  ordel_test::HeadlessBoxes boxes_;
  Variables v_;
  std::vector<PROP_ROW> rows_;
  fieldpad::CFieldpad pad_;
  std::vector<std::string> shown_;
  int read_ = -1, changed_ = -1;
};

TEST_F(PropTableTest, RowsShowTheirVariablesAndChoicesAreHeldToTheList) {
  ASSERT_EQ(Run("dialog\nenter\n"), plat::IDOK);
  // Choices read as their index; the rowless type 13 shows nothing (not its 42), the rows after it keep theirs.
  EXPECT_EQ(shown_, (std::vector<std::string>{"стол", "1.5", "7", "-3", "", "0", "2", "0", "1", "было", "показ"}));
  EXPECT_EQ(read_, 1);
  EXPECT_EQ(changed_, 1);  // the held choices come back changed
  EXPECT_EQ(v_.over, 2);  // the shown index is stored
  EXPECT_EQ(v_.under, 0);
  EXPECT_EQ(v_.unused, 42);
}

TEST_F(PropTableTest, EditedRowsComeBackInTheirVariablesWidths) {
  ASSERT_EQ(Run("dialog\n"
                "prop 999 Подрезки|r0|абвгдежзийклмнопрст\n"  // 19 characters into 16
                "prop 999 Подрезки|r1|2.25\n"
                "prop 999 Подрезки|r2|-300\n"
                "prop 999 Подрезки|r3|100\n"
                "prop 999 Подрезки|r6|один\n"
                "prop 999 Подрезки|r8|Врезка вида 1\n"
                "prop 999 Подрезки|r9|стало\n"
                "prop 999 Подрезки|r10|другое\n"
                "enter\n"),
            plat::IDOK);
  EXPECT_EQ(std::string(v_.buffer), "абвгдежзийклмно");  // 15 and the terminator
  EXPECT_EQ(v_.real, 2.25);
  EXPECT_EQ(v_.small, -300);
  EXPECT_EQ(v_.tiny, 100);
  EXPECT_EQ(v_.over, 0);
  EXPECT_EQ(v_.listed, 0);
  EXPECT_EQ(v_.note, "стало");
  EXPECT_EQ(std::string(v_.shown), "показ");  // shown only
  EXPECT_EQ(changed_, 1);
}

TEST_F(PropTableTest, AnUnwatchedEditLeavesTheChangedFlagClear) {
  v_.over = 2;
  v_.under = 0;
  ASSERT_EQ(Run("dialog\nprop 999 Подрезки|r5|1\nprop 999 Подрезки|r9|стало\nenter\n"), plat::IDOK);
  EXPECT_EQ(v_.flag, 1);
  EXPECT_EQ(v_.note, "стало");
  EXPECT_EQ(changed_, 0);
}

TEST(PropTable, ANullTableReadsNothing) {
  fieldpad::CFieldpad unbound;
  int changed = 5;
  EXPECT_EQ(ReadFieldpadToTable(unbound, nullptr, 3, &changed), 0);
  EXPECT_EQ(changed, 5);
}

}  // namespace

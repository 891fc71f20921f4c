// The incut collection editor through its entry point on the headless template
// host with the real property-list control: the tree by the context menu and
// `select`, the incut's rows by `prop`; the tables read back through the
// SQLite C API once the entry point has committed or rolled back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/model/collection_entry.h"
#include "furniture/tests/collection_fixture.h"
#include "furniture/tests/fieldpad_class.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"

namespace {

using Rows = std::vector<std::string>;

class IncutEditorTest : public furn_test::CollectionDb {
 protected:
  void SetUp() override {
    CollectionDb::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(class_.Offer());
    tmpl_language_finder_install();
    opt_clear();
  }
  void TearDown() override {
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    CollectionDb::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(text)).empty()) << text;
  }
  static std::string setting(const char* key) {
    std::string value;
    opt_get_string(&value, key, "<none>");
    return value;
  }
  void incut(int id, const std::string& path, const INCUT_RECORD& r) {
    row("IncutCollection", id, path, CC_WHO_INCUTS);
    ASSERT_EQ(CCollectionRecords::SaveIncut(r, CC_WHO_INCUTS, id), 1);
  }
  Rows numbers(int id) {
    return rows("SELECT ParCode, ParValue FROM IncutCollectionNum WHERE Key1 = 101 AND Key2 = " + std::to_string(id) +
                " ORDER BY ParCode");
  }
  Rows tables() {
    Rows all = rows("SELECT Id, Path, Who FROM IncutCollection ORDER BY Id");
    for (const char* t : {"IncutCollectionNum", "IncutCollectionStr"}) {
      const Rows r = rows(std::string("SELECT Key1, Key2, ParCode, ParValue FROM ") + t + " ORDER BY Key1, Key2, ParCode");
      all.insert(all.end(), r.begin(), r.end());
    }
    return all;
  }
  // "category|caption|value" of the incut's rows.
  static std::string prop(int category, int caption_text, int caption, const char* value) {
    // One field at a time: the language texts share one buffer.
    const std::string group = txt_res_field(29368, category);
    const std::string name = txt_res_field(caption_text, caption);
    return "prop 999 " + group + "|" + name + "|" + value + "\n";
  }

  furn_test::FieldpadClass class_;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(IncutEditorTest, AMadeIncutTakesItsShapesRowsAndIsCommittedOnOk) {
  // The shape row rebuilds the list: "Врезка с двух сторон" (code 3) has four parameters.
  const std::string shape = std::string(txt_res_field(29373, 1));
  script("dialog\n"
         "click 701 right\nmenu 1008\n"  // a new folder, selected
         "click 701 right\nmenu 1009\n"  // a new incut in it, selected
         "set 105 Паз\n" +
         prop(1, 29369, 1, shape.c_str()) + prop(2, 29373, 6, "12.5") +  // the fourth parameter: shown only now
         prop(0, 29369, 0, "Врезка вида 1") + prop(3, 29369, 3, "0") +
         "press 1\n");
  ASSERT_EQ(RunIncutCollection(), 1);
  const Rows tree = paths("IncutCollection", CC_WHO_INCUTS);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[1].substr(tree[1].find(';') + 1), tree[0].substr(tree[0].find(';') + 1) + "Врезка 2");
  EXPECT_EQ(numbers(2), Rows({"2;1.0", "3;3.0", "4;0.0", "5;0.0", "6;0.0", "7;12.5", "8;0.0", "9;0.0", "10;0.0",
                              "11;0.0", "12;0.0", "13;0.0", "14;0.0", "15;0.0", "16;1.0", "17;0.0", "18;1.0",
                              "19;1.0"}));
  EXPECT_EQ(rows("SELECT ParValue FROM IncutCollectionStr WHERE Key2 = 2 AND ParCode = 0"), Rows({"Паз"}));
  EXPECT_EQ(setting("IncutCollection.Name"), tree[1].substr(tree[1].find(';') + 1));
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(IncutEditorTest, ANewIncutCopiesTheOneSavedLast) {
  row("IncutCollection", 1, "A|", CC_WHO_INCUTS);
  INCUT_RECORD r;
  r.Title = "первая";
  r.Kind = 1;
  r.Shape = 4;  // "Сквозная врезка", two parameters
  r.Params[0] = 30;
  r.Params[1] = 40;
  incut(2, "A|x", r);
  opt_set_text("IncutCollection.Name", "A|x");
  // Leaving x saves it (the last saved), then the new incut in A starts as its copy.
  script("dialog\nselect 701 1\nclick 701 right\nmenu 1009\npress 1\n");
  ASSERT_EQ(RunIncutCollection(), 1);
  const Rows copied = numbers(3);
  ASSERT_EQ(copied.size(), 18u);
  EXPECT_EQ(Rows(copied.begin(), copied.begin() + 4), Rows({"2;1.0", "3;4.0", "4;30.0", "5;40.0"}));
  EXPECT_EQ(rows("SELECT ParValue FROM IncutCollectionStr WHERE Key2 = 3 AND ParCode = 0"), Rows({"первая"}));
}

TEST_F(IncutEditorTest, CancelLeavesEveryTableAsItWas) {
  row("IncutCollection", 1, "A|", CC_WHO_INCUTS);
  incut(2, "A|x", INCUT_RECORD{});
  const Rows before = tables();
  opt_set_text("IncutCollection.Name", "A|x");
  script("dialog\nset 105 changed\n" + prop(1, 29369, 1, txt_res_field(29321, 1)) +
         "select 701 1\nclick 701 right\nmenu 1009\nclick 701 right\nmenu 1010\n"
         "select 701 0\nclick 701 right\nmenu 1008\nesc\n");
  ASSERT_EQ(RunIncutCollection(), 0);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(setting("IncutCollection.Name"), "A|x");
}

TEST_F(IncutEditorTest, CheckingCountsTitlesAndPictures) {
  row("IncutCollection", 1, "F|", CC_WHO_INCUTS);
  INCUT_RECORD titled;
  titled.Title = "t";
  incut(2, "F|a", titled);
  incut(3, "F|b", INCUT_RECORD{});
  opt_set_text("IncutCollection.Name", "F|");
  script("dialog\nclick 701 right\nmenu 1006\npress 1\n");
  ASSERT_EQ(RunIncutCollection(), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  char expected[256];
  std::snprintf(expected, sizeof expected, txt_res_field(29363, 0), 1, 2);  // no title: b; no picture: both
  EXPECT_EQ(boxes_.last_text(), expected);
  EXPECT_EQ(setting("IncutCollection.Name"), "F|a");
}

}  // namespace

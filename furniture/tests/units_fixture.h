// The units table's tests: a copy of the main database as the engine's
// catalogue, the module's attributes, a module folder of the test, and the
// dBase tables there made through the database library and read back by
// python3-dbfread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "dabrix/CADODataBase.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/furn_fixture.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"
#include "testing/run_program.h"

namespace furn_test {

inline std::string units_test_module;

class UnitsTest : public MainDbCopyOver<FurnTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GT(blk_create("CatID", "CatID", ATTR_NUMBER, 10, 0, 2, nullptr), 0);
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_EQ(tobj_state_create(furn_options_db(), furn_options_rs()), 1);
    module_ = folder_.str() + "module/";
    std::filesystem::create_directories(module_);
    units_test_module = module_;
    catalogue_seams.module_path = [] { return units_test_module.c_str(); };
  }
  void TearDown() override {
    catalogue_seams.module_path = nullptr;
    tobj_state_release();
    MainDbCopyOver::TearDown();
  }

  // A statement on the module folder as a database of dBase tables.
  void folder_exec(const std::string& sql) {
    plat::Owned<CADODataBase> db(dbb.NewADO_Database());
    ASSERT_TRUE(db);
    const std::string connection = std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                   plat::utf8_to_cp1251(module_) + ";Extended Properties=dBase IV;";
    ASSERT_TRUE(db->Open(connection.c_str(), "", "")) << connection;
    ASSERT_TRUE(db->Execute(sql.c_str())) << sql;
  }
  static void catalogue_exec(const std::string& sql) { ASSERT_TRUE(furn_options_db()->Execute(sql.c_str())) << sql; }

  // The named fields of every record of the dBase file, '|' between them,
  // null as "~", numbers as %g, texts right-trimmed (a blank text reads
  // empty), read in the code page the language byte names (866 unless
  // 0xC9), as Windows-1251.
  std::vector<std::string> dbf_rows(const std::string& file, const std::string& fields) const {
    const char* script =
        "import sys\nfrom dbfread import DBF\n"
        "language = open(sys.argv[1], 'rb').read(30)[29]\n"
        "t = DBF(sys.argv[1], encoding='cp1251' if language == 0xC9 else 'cp866')\n"
        "names = sys.argv[2].split(',')\n"
        "for r in t:\n"
        "    print('|'.join('~' if r[n] is None else ('%g' % r[n] if isinstance(r[n], (int, float)) else "
        "r[n].rstrip()) for n in names))\n";
    const auto run = ordel_test::run_program("/usr/bin/python3", {"-c", script, module_ + file, fields}, {});
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> out;
    std::string text = plat::utf8_to_cp1251(run.output);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
  }

  // A furniture unit of the scene (it carries UnitCode).
  ENT_HEADER* unit(ENT_HEADER* owner = nullptr) {
    ENT_HEADER* g = composite(OT_GROUP);
    elem_attr_set_text(g, "UnitCode", "U");
    if (owner) add(owner, g);
    else lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }

  std::string module_;
};

}  // namespace furn_test

// Catalogue item parameters read from the catalogue's materials table, and
// the plinth frame supplied through them: its legs and boards become bodies.
#include "furniture/model/item_param_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include "commands/modelling/prim_solids.h"
#include <string>

#include "furniture/elements/item_params.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/plinth_builder.h"
#include "furniture/panels/plinth_command.h"
#include "core/records/rcd.h"
#include "core/tests/test_env.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"

namespace item_param_read_test {

// One record of the table, its members in the column order that write_table uses. The two numbers
// are doubles because rcd_put is given their addresses for the N fields.
struct Row {
  double cod, n1;
  const char* s1;
  const char* s3;
};

// A catalogue whose materials table is written here, and a scene file's
// folder for the section files.
class ItemParamReadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    ASSERT_EQ(sample_model_setup(), 1);
    kept_info_ = scene_file_state.scene_info_current;
    info_ = std::make_unique<SCENE_INFO>();
    // The scene's path lies in the temporary folder, so a section named without a folder, such as
    // board.j7, can be looked for beside the scene.
    std::snprintf(info_->path, sizeof info_->path, "%skitchen.j7", folder_.str().c_str());
    scene_file_state.scene_info_current = info_.get();
    kept_catalogue_ = catmem_catalogue;
    // Shares its folder and base name with the Demo.ptm that write_table creates; change one name
    // and the other has to follow.
    catalogue_.text3 = folder_.str() + "Demo.cat";
    catmem_catalogue = &catalogue_;
    // Copied before the install below changes the seams, so that TearDown can put back what was
    // there.
    saved_ = furn_elem_seams.items;
    item_param_read_install();
  }
  // Objects and lists left by a test are released first, while the sample model still exists. The
  // globals are then put back, since two of them point at members that die with the fixture.
  void TearDown() override {
    ReleaseCurrentPlinth();
    obj_destroy_list(&ElemPendingList);
    ProfileListClear();
    furn_elem_seams.items = saved_;
    catmem_catalogue = kept_catalogue_;
    scene_file_state.scene_info_current = kept_info_;
    sample_model_free();
  }
  // Creates the table anew with four fields and writes one record per row. An ASSERT failing in
  // here ends only this helper, not the test that called it.
  void write_table(std::initializer_list<Row> rows) {
    RCD_FIELD f[4]{};
    const char* names[] = {"COD", "N1", "S1", "S3"};
    const char types[] = {'N', 'N', 'C', 'C'};
    const std::uint8_t widths[] = {10, 8, 20, 60};
    for (int i = 0; i < 4; ++i) {
      std::snprintf(f[i].name, sizeof f[i].name, "%s", names[i]);
      // Only N1 (index 1) gets two decimals; COD is stored as a whole number.
      f[i].type = types[i], f[i].width = widths[i], f[i].decimals = i == 1 ? 2 : 0;
    }
    RCD h{};
    ASSERT_EQ(rcd_create(&h, nullptr, (folder_.str() + "Demo.ptm").c_str(), f, 4), 1);
    for (const Row& r : rows) {
      // Each record starts blank, has its four fields filled by index, and is written by
      // rcd_update.
      ASSERT_EQ(rcd_blank(&h), 1);
      // Number fields take the address of a double, text fields the characters themselves.
      rcd_put(&h, 0, &r.cod);
      rcd_put(&h, 1, &r.n1);
      rcd_put(&h, 2, r.s1);
      rcd_put(&h, 3, r.s3);
      ASSERT_EQ(rcd_update(&h), 1);
    }
    rcd_close(&h);
  }

  ordel_test::TempFolder folder_{"item_param_read"};
  R3_LL catalogue_;
  R3_LL* kept_catalogue_ = nullptr;
  SCENE_INFO* kept_info_ = nullptr;
  std::unique_ptr<SCENE_INFO> info_;
  FURN_ELEM_ITEM_SEAMS saved_{};
};

// Looks up fields by item code and name. For item 40, N1 gives the number 16 and S1 the text "Chip
// 16", so the kind follows the field's type.
TEST_F(ItemParamReadTest, FieldsOfTheItemsRecordAreItsParameters) {
  write_table({{1581, 0, "", "cokol.j7"}, {40, 16, "Chip 16", ""}});
  const struct {
    std::int32_t item;
    const char* name;
    int found, kind;
    double number;
    const char* text;
  } cases[] = {
      {40, "N1", 1, ITEM_PARAM_NUMBER, 16, ""},
      {40, "s1", 1, ITEM_PARAM_TEXT, 0, "Chip 16"},  // field names in any case
      {1581, "S3", 1, ITEM_PARAM_TEXT, 0, "cokol.j7"},
      {1581, "N7", 0, 0, 0, ""},  // no such field
      {1582, "S3", 0, 0, 0, ""},  // no such item
      {40, "", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " " + c.name);
    int kind = 0;
    double number = 0;
    std::string text;
    EXPECT_EQ(ItemParamRead(c.item, c.name, &kind, &number, &text), c.found);
    // After a miss only the return value is checked; the outputs are left out of the test.
    if (!c.found) continue;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(text, c.text);
  }
  // Through the builders' readers, and nothing without a catalogue.
  double n1 = 0;
  EXPECT_EQ(ItemThickness(40, &n1), 1);
  EXPECT_EQ(n1, 16);
  // TearDown restores the global, so the test can end with it null.
  catmem_catalogue = nullptr;
  EXPECT_EQ(ItemThickness(40, &n1), 0);
}

// Runs the whole path: a box is saved as the section file, both profile items name it, the builder
// makes a frame under one table, and SupplyPlinth hands that over as pending objects.
TEST_F(ItemParamReadTest, APlinthUnderACabinetMakesLegAndBoardBodies) {
  // A body section 16 by 80 for both profiles, beside the scene.
  const D_POINT sizes{40, 16, 80}, corner{0, 0, 0};
  ENT_HEADER* box = solid_make_box(&sizes, &corner, nullptr);
  ASSERT_NE(box, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, box);
  std::int32_t count = 0;
  ASSERT_EQ(scene_save((folder_.str() + "board.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  // The box is now needed only as a file, so the scene is emptied before the plinth is built.
  obj_destroy_list(&scene_state.scene_objects);
  write_table({{PLINTH_LEG_PROFILE, 0, "", "board.j7"}, {PLINTH_BOARD_PROFILE, 0, "", "board.j7"}});
  CFurnitureProductGroup group;
  ElemCornerCut cuts[4]{};
  MAT4 m;
  mat4_identity(&m);
  ASSERT_EQ(group.Add(std::make_unique<CKitchenTable>(BoxFromSizes(500, 580, 720), cuts, KITCHEN_TABLE_PLAIN), m),
            nullptr);
  CSimpleStockBuilder builder(PLINTH_LEG_PROFILE, PLINTH_BOARD_PROFILE);
  CBuildFurnitureManager manager(&builder);
  manager.Construct(group, PLINTH_HEIGHT);
  // SupplyPlinth works on this global and leaves it null, with the frame in ElemPendingList.
  CurrentPlinth = builder.TakeResult();
  SupplyPlinth();
  EXPECT_EQ(CurrentPlinth, nullptr);
  ENT_HEADER* made = ElemPendingList.first;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->links[0].next, nullptr);  // one group for the whole frame
  int bodies = 0;
  // Counts the group's direct members only; lst_next moves e on to the following one.
  for (ENT_HEADER* e = ent_data_as<COMPOSITE_DATA>(made)->members.first; e; lst_next(e, &e)) ++bodies;
  EXPECT_EQ(bodies, 8);  // 4 legs and 4 boards
}

}  // namespace item_param_read_test

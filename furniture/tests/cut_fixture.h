// Cutting export tests: the module's attributes, a catalogue whose path
// names a materials table (".ptm", written here with the record-file writer,
// under another letter case), a scene title, and furniture units built as
// groups with their attributes.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/records/rcd.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/model/cut_rules.h"
#include "furniture/tests/furn_fixture.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "testing/temp_folder.h"

namespace furn_test {

struct PtmRow {
  double cod;
  double n1;
  const char* s1;
  const char* s3;
  double mattype = 0;
  const char* matname = "";
  const char* mattypenam = "";
};

class CutTest : public FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    if (HasFatalFailure()) return;
    kept_catalogue_ = catmem_catalogue;
    catalogue_.text3 = folder_.str() + "Demo.cat";
    catalogue_.text13 = folder_.str();
    catmem_catalogue = &catalogue_;
    kept_info_ = scene_file_state.scene_info_current;
    info_ = std::make_unique<SCENE_INFO>();
    set_title("Kitchen");
    scene_file_state.scene_info_current = info_.get();
    cutting_top_number = 0;
    CuttingOrderSet("1");
  }
  void TearDown() override {
    catmem_catalogue = kept_catalogue_;
    scene_file_state.scene_info_current = kept_info_;
    cutting_top_number = 0;
    CuttingOrderSet("1");
    FurnTest::TearDown();
  }
  void set_title(const std::string& title) {
    std::snprintf(info_->path, sizeof info_->path, "%s%s.j7", folder_.str().c_str(), title.c_str());
  }
  // The materials table of the catalogue, named in other letter case than the catalogue's.
  void write_table(std::initializer_list<PtmRow> rows) {
    RCD_FIELD f[7]{};
    const char* names[] = {"COD", "N1", "S1", "S3", "MATTYPE", "MATNAME", "MATTYPENAM"};
    const char types[] = {'N', 'N', 'C', 'C', 'N', 'C', 'C'};
    const std::uint8_t widths[] = {10, 8, 20, 60, 5, 60, 30};
    for (int i = 0; i < 7; ++i) {
      std::snprintf(f[i].name, sizeof f[i].name, "%s", names[i]);
      f[i].type = types[i];
      f[i].width = widths[i];
      f[i].decimals = i == 1 ? 2 : 0;
    }
    RCD h{};
    ASSERT_EQ(rcd_create(&h, nullptr, (folder_.str() + "demo.PTM").c_str(), f, 7), 1);
    for (const PtmRow& r : rows) {
      ASSERT_EQ(rcd_blank(&h), 1);
      rcd_put(&h, 0, &r.cod);
      rcd_put(&h, 1, &r.n1);
      rcd_put(&h, 2, r.s1);
      rcd_put(&h, 3, r.s3);
      rcd_put(&h, 4, &r.mattype);
      rcd_put(&h, 5, r.matname);
      rcd_put(&h, 6, r.mattypenam);
      ASSERT_EQ(rcd_update(&h), 1);
    }
    rcd_close(&h);
  }
  // A group in the owner (or the scene) with the unit code.
  ENT_HEADER* unit(ENT_HEADER* owner, const char* code = "10") {
    ENT_HEADER* g = composite(OT_GROUP);
    if (code) elem_attr_set_text(g, "UnitCode", code);
    if (owner) add(owner, g);
    else lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
  // A sheet detail: a unit of group 17 with its sizes.
  ENT_HEADER* sheet(ENT_HEADER* owner, double x, double y) {
    ENT_HEADER* g = unit(owner, "20");
    elem_attr_set_number(g, "GroupID", 17);
    elem_attr_set_number(g, "XUnit", x);
    elem_attr_set_number(g, "YUnit", y);
    return g;
  }

  ordel_test::TempFolder folder_{"cutting"};
  R3_LL catalogue_;
  R3_LL* kept_catalogue_ = nullptr;
  SCENE_INFO* kept_info_ = nullptr;
  std::unique_ptr<SCENE_INFO> info_;
};

}  // namespace furn_test

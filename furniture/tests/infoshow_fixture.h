// The information dialog's tests, headless and on Qt: panels built from
// descriptions in a small scene, a stand-in catalogue bridge for the band
// lists (bands 11 and 13 of two variants, 12 of one), two fixing types and a
// plain box per contour element for the display bodies, counted as they are
// made and destroyed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "commands/modelling/prim_solids.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/window/frame_state.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/dialogs/infoshow.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/model/seams.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/surface/outline_steps.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace infoshow_test {


inline double sent(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  return -1;
}
inline std::int32_t sent_oid(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->oid_count; ++i)
    if (b->oids[i].ParCode == code) return db_oid_number(b->oids[i].Oid);
  return 0;
}

// Bands 11 (variants 111, 112), 12 (variant 121 alone) and 13 (131, 132).
inline int bands_slot(DB_PARAM_BLOCK* b) {
  DbAnswer a(1006);
  const int list = int(sent(b, 20));
  if (int(sent(b, 1)) == 3) {
    if (list == 201) {
      a.name_list({"Кромка 11", "Кромка 12", "Кромка 13"}, {0, 0, 0});
    } else {
      const std::int32_t band = sent_oid(b, 41);
      if (band == 12) a.name_list({"Вариант 121"}, {0});
      else a.name_list({"Вариант 1", "Вариант 2"}, {0, 0});
    }
  } else {
    const int index = int(sent(b, 21));
    a.oid(1001, db_oid_of(list == 201 ? 10 + index : sent_oid(b, 40) * 10 + index));
  }
  return a.commit(b);
}

inline int g_bodies_made = 0, g_destroyed = 0;

// A 10 mm box for every piece asked for.
inline ENT_HEADER* box_body(PanelDesc*, std::int32_t, std::int32_t, int, double, const MAT4*, int mode) {
  if (mode != 5) return nullptr;
  const D_POINT sizes{10, 10, 10}, corner{0, 0, 0};
  ENT_HEADER* box = solid_make_box(&sizes, &corner, nullptr);
  if (box) ++g_bodies_made;
  return box;
}

inline std::vector<PanelFixingType> two_fixings() { return {{5, "Эксцентрик"}, {6, "Шкант"}, {0, "Пусто"}}; }

class InfoShowTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    if (HasFatalFailure()) return;
    const SHAPE_KIND_ROW slot{602, &ShapeQuad602, nullptr, nullptr};
    pnl_generators_register(&slot, 1);
    OBdbFunc.pMaterial = &bands_slot;
    furn_model_seams.panels.element_body = &box_body;
    COrdelPanelSetFixingDlg::Types = &two_fixings;
    model_seams.marked_remove = [](ENT_HEADER*) { ++g_destroyed; };
    g_bodies_made = g_destroyed = 0;
  }
  void TearDown() override {
    model_seams = seams_;
    COrdelPanelSetFixingDlg::Types = nullptr;
    furn_model_seams = FURN_MODEL_SEAMS{};
    OBdbFunc = bridge_;
    ElemTest::TearDown();
  }
  struct Band {
    std::int32_t edge, band, variant;
  };
  // A 700 by 450 rectangle panel in the scene with the bands on the base
  // outline's edges (-1 all) and the fixings (id, edge).
  ENT_HEADER* panel(const std::vector<Band>& bands,
                    const std::vector<std::pair<std::int32_t, std::int32_t>>& fixings = {}) {
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, 450);
    d.outline_kind = PANEL_RECT;
    const std::int32_t base = d.section.base_item;
    for (const Band& b : bands)
      EXPECT_GT(pnl_assign_add_by_treatment(&d.section, base, b.edge, GetSectionBody(b.band, b.variant, 2, 16)), 0);
    for (const auto& [id, edge] : fixings) PanelDescAddFixing(&d, base, edge, id, 0, 10, 50);
    ENT_HEADER* g = PanelDescMakeObject(&d, nullptr);
    EXPECT_NE(g, nullptr);
    if (g) lst_append_in_slot(1, &chosen_, g), lst_append_in_slot(0, &scene_, g);
    return g;
  }
  int bodies_in(const COrdelInfoShowDlg& d, std::int32_t kind, std::int32_t flag, std::int32_t id,
                std::int32_t subid) const {
    const int n = d.FindNode(kind, flag, id, subid);
    if (n < 0) return -1;
    const auto& objects = d.Entries()[std::size_t(n)].objects;
    return objects ? int(objects->size()) : 0;
  }
  // Each panel's members and the scene list, as a count.
  std::vector<int> scene_shape() const {
    std::vector<int> shape{scene_.count};
    for (ENT_HEADER* e = scene_.first; e; e = e->links[0].next)
      shape.push_back(ent_data_as<COMPOSITE_DATA>(e)->members.count);
    return shape;
  }
  void drop_scene() {
    while (ENT_HEADER* e = scene_.first) {
      lst_remove_in_slot(1, &chosen_, e);
      obj_destroy(e, &scene_);
    }
  }

  MODEL_SEAMS seams_ = model_seams;
  OBDB_FUNCS bridge_ = OBdbFunc;
  ENT_LIST chosen_{}, scene_{};
};

// The dialog run through its entry function: its slot filled, templates from
// the language library, a command loop to post its answer to.
class InfoShowRunTest : public InfoShowTest {
 protected:
  void SetUp() override {
    InfoShowTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    infoshow_install();
    frame_state.command_loop_flag = 1;
  }
  void TearDown() override {
    frame_state.command_loop_flag = 0;
    dlg_entry_seams = entries_;
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    InfoShowTest::TearDown();
  }
  DLG_ENTRY_SEAMS entries_ = dlg_entry_seams;
};

}  // namespace infoshow_test

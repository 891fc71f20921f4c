// Numbered furniture in a scene the macro layer drives: the module's
// attributes, the draft record for label texts, and furniture objects built
// as groups spanning a box with one label text each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/attrs/attr_defs.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/drafting/draft_info.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace furn_test {

class PositionTest : public FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    furn_neighbours = FURN_NEIGHBOURS{};
  }
  void TearDown() override {
    furn_neighbours = FURN_NEIGHBOURS{};
    draft_settings_free();
    draft_info_free();
    FurnMacroTest::TearDown();
  }

  static ENT_HEADER* member(ENT_HEADER* owner, ENT_HEADER* e) {
    lst_append_in_slot(0, omod_member_list(owner), e);
    e->owner = owner;
    return e;
  }
  static ENT_HEADER* group() {
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
    return g;
  }
  static ENT_HEADER* diagonal(D_POINT lo, D_POINT hi) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{lo, hi};
    return e;
  }
  static ENT_HEADER* label_text() {
    const D_POINT at{0, 0, 0};
    return obj_new_text(&at, 0, 5, 0, "-", 0);
  }
  // A furniture object from lo to hi with a text: ObjType, then PlaceType
  // (ObjType 0) or LongsType (ObjType 1), then Position (-1: none).
  static ENT_HEADER* furniture(D_POINT lo, D_POINT hi, int obj_type, int sub = -1, int position = -1,
                               bool in_scene = true) {
    ENT_HEADER* g = group();
    member(g, diagonal(lo, hi));
    member(g, label_text());
    furn_attr_set_number(g, FA_ObjType, obj_type);
    if (sub >= 0) furn_attr_set_number(g, obj_type == 1 ? FA_LongsType : FA_PlaceType, sub);
    if (position >= 0) furn_attr_set_number(g, FA_Position, position);
    if (in_scene) lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
  // The text of the object's first text object.
  static std::string label_of(ENT_HEADER* e) {
    for (ENT_HEADER* m = omod_member_list(e)->first; m; m = m->links[0].next)
      if (m->type == OT_TEXT) {
        const std::vector<std::string> lines = draft_text_lines(ent_data_as<TEXT_REC>(m)->text);
        return lines.empty() ? std::string() : lines[0];
      }
    return "<none>";
  }

 private:
  std::vector<std::uint8_t> font_;
};

}  // namespace furn_test

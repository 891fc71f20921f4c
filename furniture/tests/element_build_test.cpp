// The element command's build phase over the demo catalogue's profiles:
// straight plinth pieces leave their neighbours' limits out unless the
// module allows them; other profile pieces run to their neighbours.
#include <gtest/gtest.h>

#include "furniture/catalogue/catdb.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/elements/runs.h"
#include "furniture/panels/element_command.h"
#include "furniture/state/long_state.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/main_db_copy.h"
#include "geom/model/scene_state.h"

namespace element_build_test {

class ElementBuildTest : public furn_test::MainDbCopyOver<furn_test::ElemTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    furn_module_state.furn_state = &state_;
    OBdbFunc = catdb_table();
    profile_rail_install();
  }
  void TearDown() override {
    elem_run_builder().Reset();
    furn_long_state_reset();
    elem_builders = ElemBuilders{};
    OBdbFunc = OBDB_FUNCS{};
    furn_module_state.furn_state = nullptr;
    MainDbCopyOver::TearDown();
  }
  // A straight piece of the plank profile from (0, 0) to (500, 0), its
  // neighbours turning outward at both ends.
  static void piece(int sub_kind) {
    OID plank{};
    guid_from_text(&plank.guid, "{A0000000-0000-0000-0000-000000000007}");
    ELEM_RUN_ITEM& c = elem_run_builder().current;
    ElemDescCopy(&c.desc, ElemDesc{});
    c.desc.kind = ELEM_PROFILE, c.desc.sub_kind = sub_kind;
    c.desc.profile.profile = obj_id_of(plank);
    c.pt_a = {0, 0, 0}, c.pt_b = {500, 0, 0};
    c.prev_far = {0, -300, 0}, c.next_far = {500, -300, 0};
    c.has_prev = c.has_next = 1;
    elem_run_builder().AppendCurrent();
  }
  // The mitre flags of the last built piece's ends.
  static int mitres() {
    ElemDesc d;
    EXPECT_EQ(ElemDescFromObject(scene_state.scene_objects.last, &d, 0), 1);
    return d.profile.start.mitre + d.profile.finish.mitre;
  }

  ModuleState state_{};
};

TEST_F(ElementBuildTest, PlinthsTakeTheirLimitsOnlyWhenTheModuleAllows) {
  const struct {
    int sub_kind, limits, mitres;
  } cases[] = {{5, 0, 0}, {5, 1, 2}, {4, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub_kind * 10 + c.limits);
    elem_run_builder().Reset();
    furn_long_state.plinth_limits = c.limits;
    piece(c.sub_kind);
    EXPECT_EQ(ElementBuildPending(), 3);
    EXPECT_EQ(mitres(), c.mitres);
  }
}

}  // namespace element_build_test

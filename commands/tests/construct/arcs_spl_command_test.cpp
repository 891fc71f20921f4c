// arcs_spl typed at the command prompt: a circular spline arc becomes one
// Path of arcs in one undo step, the spline staying; the accuracy keyword.
#include "commands/construct/arcs_spl_command.h"

#include <cmath>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "scene/undo/undo.h"

namespace {

using modelling_test::ModellingTest;

class ArcsSplTest : public ModellingTest {
 protected:
  // A rational quadratic spline: the quarter circle of radius 10 about the origin.
  ENT_HEADER* quarter(const char* name) {
    SPLINE s;
    const double w = std::sqrt(0.5);
    spline_test::make_ctrl(&s, 2, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 0, 0, 1, 1, 1}, {1, w, 1});
    ENT_HEADER* e = obj_alloc(OT_SPLINE);
    EXPECT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
    spline_free(&s);
    return named(e, name);
  }
};

TEST_F(ArcsSplTest, ASplineBecomesAPathOfArcsBesideIt) {
  quarter("s");
  type({"arcs_spl s"});
  ASSERT_EQ(scene_of(OT_SPLINE).size(), 1u);
  // One arc comes back as itself, more as a Path of them; all on the circle.
  std::vector<ENT_HEADER*> arcs = scene_of(OT_ARC);
  for (ENT_HEADER* p : scene_of(OT_PATH))
    for (ENT_HEADER* m = ent_data_as<PATH_DATA>(p)->members.first; m; m = m->links[0].next) arcs.push_back(m);
  ASSERT_FALSE(arcs.empty());
  EXPECT_EQ(scene_of(OT_PATH).size() + scene_of(OT_ARC).size(), 1u);
  for (ENT_HEADER* a : arcs) {
    ASSERT_EQ(a->type, OT_ARC);
    EXPECT_NEAR(ent_data_as<ARC_DATA>(a)->radius, 10, 0.1);
  }
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 3001);
}

TEST_F(ArcsSplTest, TheAccuracyKeywordIsRemembered) {
  quarter("s");
  const double before = arcs_spl_accuracy();
  type({"arcs_spl TolArc 0.05 s"});
  EXPECT_EQ(arcs_spl_accuracy(), 0.05);
  type({"arcs_spl TolArc " + std::to_string(before) + " s"});
  EXPECT_EQ(arcs_spl_accuracy(), before);
}

}  // namespace

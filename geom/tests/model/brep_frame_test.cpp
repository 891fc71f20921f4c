// Solid operations in the first body's frame: results placed (and mirrored)
// like the first body, the operands left as they were, and the list union's
// sweeps. Open CASCADE's fuse of the same boxes is the volume oracle.
#include "geom/model/brep_frame.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <gp_Pnt.hxx>

#include <cstring>
#include <vector>

#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/solid/bool_classify.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"

namespace {

struct Box {
  D_POINT lo, hi;
};

class BrepFrameTest : public model_test::ModelTest {
 protected:
  // The base fixture comes up first, and both lists are initialised before a test can append to
  // them.
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&in_);
    lst_init(&out_);
  }
  // A failed ASSERT leaves a test early, so whatever is still in the lists is freed here, before
  // the base fixture goes down.
  void TearDown() override {
    obj_destroy_list(&in_);
    obj_destroy_list(&out_);
    ModelTest::TearDown();
  }
  // Builds a box body from its corners and places it by m. A mirroring placement turns the faces
  // inside out, so the caller passes mirrored along with it and the reversed flag is set to match.
  // Null is reported by EXPECT, since ASSERT cannot be used in a function that returns a value.
  static ENT_HEADER* box(const Box& b, const MAT4& m, bool mirrored = false) {
    ENT_HEADER* e = facet_body::body(facet_body::box(b.lo, b.hi), m, 90, -32767);
    EXPECT_NE(e, nullptr);
    if (e && mirrored) e->flags2 |= ENT2_REVERSED;
    return e;
  }
  // The request and the answer share the MP_ indices: only the volume is asked for, and it is read
  // back from the same slot.
  static double volume(ENT_HEADER* e) {
    int request[MP_COUNT] = {};
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    EXPECT_EQ(mass_props_object(e, 1, 1, request, out), 1);
    return out[MP_VOLUME];
  }
  // Adds the shift to the corners instead of using a matrix. The mirrored pass can use the same
  // figure, because mirroring keeps the size of a volume.
  static double occt_fused_volume(const Box& a, const Box& b, const D_POINT& shift) {
    auto shape = [&](const Box& k) {
      return BRepPrimAPI_MakeBox(gp_Pnt(k.lo.x + shift.x, k.lo.y + shift.y, k.lo.z + shift.z),
                                 gp_Pnt(k.hi.x + shift.x, k.hi.y + shift.y, k.hi.z + shift.z))
          .Shape();
    };
    BRepAlgoAPI_Fuse fuse(shape(a), shape(b));
    GProp_GProps props;
    BRepGProp::VolumeProperties(fuse.Shape(), props);
    return props.Mass();
  }
  ENT_LIST in_{}, out_{};
};

// Compares bit for bit, without tolerance: a placement that was recomputed and differs only by
// rounding counts as different.
bool same_matrix(const MAT4& a, const MAT4& b) { return std::memcmp(&a, &b, sizeof(MAT4)) == 0; }

TEST_F(BrepFrameTest, BoxesFarFromTheOriginUniteIntoOneBodyPlacedLikeTheFirst) {
  const D_POINT far{1e5, -2e5, 3e5};
  const MAT4 m = model_test::shifted(far.x, far.y, far.z);
  const Box ka{{0, 0, 0}, {2, 1, 1}}, kb{{1, 0.5, 0.25}, {3, 1.5, 1.25}};
  // Each box has volume 2 and they share 1 x 0.5 x 0.75 = 0.375, so about 3.625 is expected
  // wherever the pair stands.
  const double expected = occt_fused_volume(ka, kb, far);
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "plain");
    MAT4 place = m;
    if (mirrored) {
      MAT4 flip = model_test::identity();
      flip[0] = -1;
      mat4_premultiply(&place, &flip);
    }
    ENT_HEADER* a = box(ka, place, mirrored);
    ENT_HEADER* b = box(kb, place, mirrored);
    ASSERT_EQ(solid_op_in_frame(a, b, BOOL_OP_UNION, &out_), 1);
    ASSERT_EQ(out_.count, 1);
    ENT_HEADER* r = out_.first;
    EXPECT_TRUE(same_matrix(ent_data_as<BREP_DATA>(r)->xform, place));
    EXPECT_EQ((r->flags2 & ENT2_REVERSED) != 0, mirrored);
    // An inside-out result would give a negative volume.
    EXPECT_NEAR(volume(r), expected, 1e-6 * expected);
    // The operands are where they were.
    for (ENT_HEADER* e : {a, b}) {
      EXPECT_TRUE(same_matrix(ent_data_as<BREP_DATA>(e)->xform, place));
      EXPECT_EQ((e->flags2 & ENT2_REVERSED) != 0, mirrored);
    }
    obj_destroy(a, nullptr);
    obj_destroy(b, nullptr);
    // The second pass again expects exactly one body in out_, so the first pass's result has to
    // go.
    obj_destroy_list(&out_);
  }
}

TEST_F(BrepFrameTest, TheListUnionSweepsUntilNoPairUnites) {
  const MAT4 m = model_test::shifted(500, 0, 0);
  const struct {
    const char* name;
    std::vector<Box> boxes;
    int bodies;
  } cases[] = {
      {"first and third overlap", {{{0, 0, 0}, {2, 1, 1}}, {{10, 0, 0}, {12, 1, 1}}, {{1, 0, 0}, {3, 1, 1}}}, 2},
      // The first meets the third only through the second: a second sweep.
      {"chain", {{{0, 0, 0}, {2, 1, 1}}, {{3, 0, 0}, {5, 1, 1}}, {{1.5, 0, 0}, {3.5, 1, 1}}}, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (const Box& b : k.boxes) lst_append(&in_, box(b, m));
    ASSERT_EQ(body_list_union(&in_, &out_), 1);
    EXPECT_EQ(out_.count, k.bodies);
    // The union works from the inputs without taking them out of their list, so they are destroyed
    // separately below.
    EXPECT_EQ(in_.count, static_cast<int>(k.boxes.size()));
    double total = 0;
    for (ENT_HEADER* e = out_.first; e; e = e->links[0].next) total += volume(e);
    // Both cases come to 5. In the first, two boxes share a unit cube (6 - 1) and the third stands
    // apart; in the chain, the middle box overlaps each neighbour by 0.5 (6 - 0.5 - 0.5).
    EXPECT_NEAR(total, k.bodies == 2 ? 2 + 2 + 2 - 1 : 2 + 2 + 2 - 0.5 - 0.5, 1e-9);
    obj_destroy_list(&in_);
    obj_destroy_list(&out_);
  }
}

}  // namespace

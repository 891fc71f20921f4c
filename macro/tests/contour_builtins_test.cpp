// Contour built-ins over curve objects: the status elements with convexity,
// and the contour normal turned towards a direction in world and user
// coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/model/curve_ends.h"
#include "geom/model/path_joints.h"
#include "macro/contour_builtins.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_coords.h"

namespace {

using macro_test::value_text;

class ContourBuiltinsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    mac_contour_builtins_install();
    saved_ucs_[0] = view_coords_state.ucs_pair[0];
    saved_ucs_[1] = view_coords_state.ucs_pair[1];
    mat4_identity(&view_coords_state.ucs_pair[0]);
    mat4_identity(&view_coords_state.ucs_pair[1]);
    ASSERT_TRUE(mac_define_array("s", 5, 0));
    ASSERT_TRUE(mac_define_array("s3", 3, 0));
    ASSERT_TRUE(mac_define_array("d", 3, 0));
    // A square counter-clockwise in z = 2, an L, one open: PolyLines.
    refer("sq", polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
    refer("ell", polyline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, true));
    refer("open", polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    refer("unmarked", polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, false));
    // The same square clockwise: its normal is still its placement's z.
    refer("cw", polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true));
    // A figure of eight: closed and flat, but it crosses itself.
    refer("eight", polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true));
    // Paths out along x and back: kind bits as their builder left them, all
    // points on one line.
    refer("straight", path(CURVE_FLAT | CURVE_CLOSED | CURVE_SIMPLE));
    refer("bent", path(CURVE_CLOSED | CURVE_SIMPLE));
    ENT_HEADER* arc = obj_alloc(OT_ARC);
    auto* a = ent_data_as<ARC_DATA>(arc);
    a->radius = 10;
    a->normal = {0, 0, 1};
    a->centre = {0, 0, 0};
    a->start = {10, 0, 0};
    a->end = {0, 10, 0};
    a->start_angle = 0;
    a->sweep = GEO_HALF_PI;
    scene(arc, "arc");
    ENT_HEADER* circle = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{5, {0, 0, 1}, {1, 1, 1}};
    scene(circle, "circle");
    refer("line", macro_test::scene_line(0));
    scene(obj_alloc(OT_GROUP), "grp");
  }
  void TearDown() override {
    view_coords_state.ucs_pair[0] = saved_ucs_[0];
    view_coords_state.ucs_pair[1] = saved_ucs_[1];
    MacroSceneTest::TearDown();
  }
  static void refer(const char* name, ENT_HEADER* e) {
    const std::int32_t reference = mac_ref_number(e);
    ASSERT_TRUE(mac_store_value(mac_lookup_var(name, 0, 0), MAC_OBJECT, &reference));
    e->flags2 |= ENT2_REFERENCED;
  }
  static void scene(ENT_HEADER* e, const char* name) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    refer(name, e);
  }
  // A PolyLine of lines through the plane points, placed 2 up; unless told,
  // marked as a built PolyLine is.
  static ENT_HEADER* polyline(const std::vector<std::pair<double, double>>& at, bool closed, bool simple = true) {
    MAT4 up;
    mat4_identity(&up);
    const D_POINT by{0, 0, 2};
    mat4_translate(&up, &by);
    CNT_BUILDER b;
    cntb_init(&b, 0, &up, 0);
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
      CNT_PRIM p{};
      p.kind = CNTP_LINE;
      p.g.line = {{at[i].first, at[i].second, 0}, {at[i + 1].first, at[i + 1].second, 0}};
      EXPECT_EQ(cntb_add_primitive(&b, &p, 1e-7, 0), 1);
    }
    if (closed) {
      EXPECT_EQ(cntb_close(&b, 1, 1e-7, 0), 1);
    }
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    if (simple) {
      EXPECT_EQ(polyline_check_contour(e), 1);
    }
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static ENT_HEADER* path(std::uint16_t kind) {
    ENT_HEADER* e = obj_alloc(OT_PATH);
    auto* d = ent_data_as<PATH_DATA>(e);
    mat4_identity(&d->placement);
    for (const LINE_DATA& l : {LINE_DATA{{0, 0, 0}, {10, 0, 0}}, LINE_DATA{{10, 0, 0}, {0, 0, 0}}}) {
      ENT_HEADER* m = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(m) = l;
      lst_append_in_slot(0, &d->members, m);
      m->owner = e;
    }
    e->flags2 |= kind;
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static std::string elements(const char* name, int n) {
    std::string out;
    for (int k = 1; k <= n; ++k)
      out += (k > 1 ? " " : "") + value_text(std::string(name) + "[" + std::to_string(k) + "]");
    return out;
  }
  static void direction(const D_POINT& v) {
    MAC_ARRAY a{};
    ASSERT_TRUE(mac_get_array_arg(mac_lookup_var("d", 0, 0), &a));
    const double x[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(mac_store_value(mac_array_elem_ptr(a, k + 1, 0), MAC_NUMBER, &x[k]));
  }

 private:
  MAT4 saved_ucs_[2];
};

TEST_F(ContourBuiltinsTest, StatusElementsAsFarAsTheArrayReaches) {
  const struct {
    const char* expression;
    const char* result;
    const char* written;  // elements 1..5 of s
  } cases[] = {
      {"contstatus(sq,s)", "5", "1 1 1 1 0"},
      {"contstatus(ell,s)", "5", "1 1 1 0 0"},
      {"contstatus(open,s)", "5", "1 0 1 2 0"},
      {"contstatus(arc,s)", "5", "1 0 1 2 2"},
      {"contstatus(circle,s)", "5", "1 1 1 1 2"},
      {"contstatus(line,s)", "5", "1 0 1 2 2"},
      {"contstatus(unmarked,s)", "5", "1 1 0 1 0"},
      {"contstatus(cw,s)", "5", "1 1 1 1 0"},
      {"contstatus(straight,s)", "5", "1 1 1 2 2"},  // no plane: convexity undetermined
      {"contstatus(bent,s)", "5", "0 1 1 2 2"},
  };
  for (const auto& k : cases) {
    for (int i = 1; i <= 5; ++i) value_text("s[" + std::to_string(i) + "]=9");
    EXPECT_EQ(value_text(k.expression), k.result) << k.expression;
    EXPECT_EQ(elements("s", 5), k.written) << k.expression;
  }
  for (int i = 1; i <= 5; ++i) value_text("s[" + std::to_string(i) + "]=9");
  EXPECT_EQ(value_text("contstatus(grp,s)"), "0");
  EXPECT_EQ(elements("s", 5), "9 9 9 9 9");
  // A short array is no failure: its missing fourth element leaves no error.
  mac_set_error(MAC_ERR_NONE, nullptr);
  EXPECT_EQ(value_text("contstatus(sq,s3)"), "3");
  EXPECT_EQ(app_state.mac_error_code, 0);
  EXPECT_EQ(elements("s3", 3), "1 1 1");
  EXPECT_EQ(value_text("contstatus(sq,5)"), "<error 8>");
  EXPECT_EQ(value_text("contstatus(5,s)"), "<error 8>");
}

TEST_F(ContourBuiltinsTest, NormalTurnedTowardsTheDirection) {
  const struct {
    const char* expression;
    D_POINT given;
    const char* result;
    const char* written;  // d after the call
  } cases[] = {
      {"contnorm(sq,d)", {0, 0, -1}, "-1", "0 0 -1"},
      {"contnorm(sq,d)", {3, -4, 0}, "0", "0 0 1"},  // in the plane: the normal as it is
      {"contnorm(sq,d)", {5, 0, 0.5}, "1", "0 0 1"},
      {"contnorm(ell,d)", {0, 0, -2}, "-1", "0 0 -1"},
      {"contnorm(cw,d)", {0, 0, 1}, "1", "0 0 1"},
      {"contnorm(line,d)", {0, 0, -1}, "2", "0 0 -1"},  // refused: nothing written
      {"contnorm(circle,d)", {0, 0, -1}, "2", "0 0 -1"},
      {"contnorm(open,d)", {0, 0, -1}, "3", "0 0 -1"},
      {"contnorm(unmarked,d)", {0, 0, -1}, "3", "0 0 -1"},
      {"contnorm(eight,d)", {0, 0, -1}, "3", "0 0 -1"},
      {"contnorm(bent,d)", {0, 0, -1}, "3", "0 0 -1"},
      {"contnorm(straight,d)", {0, 0, -1}, "4", "0 0 -1"},
  };
  for (const auto& k : cases) {
    direction(k.given);
    EXPECT_EQ(value_text(k.expression), k.result) << k.expression;
    EXPECT_EQ(elements("d", 3), k.written) << k.expression << " towards " << k.given.x << " " << k.given.z;
  }
  ASSERT_TRUE(mac_define_array("d2", 2, 0));
  EXPECT_EQ(value_text("contnorm(sq,d2)"), "<error 29>");
  EXPECT_EQ(value_text("contnorm(sq,5)"), "<error 8>");
}

TEST_F(ContourBuiltinsTest, UserCoordinatesTurnTheDirectionAndTheAnswer) {
  // A UCS turned a quarter about x and away from the origin: its y is the
  // world's z (and the world's z its -y, so the two matrices of the pair
  // cannot stand in for each other); directions do not move with its origin.
  mat4_identity(&view_coords_state.ucs_pair[1]);
  mat4_rotate_axis(&view_coords_state.ucs_pair[1], 1, 90);
  const D_POINT away{100, -50, 7};
  mat4_translate(&view_coords_state.ucs_pair[1], &away);
  ASSERT_TRUE(mat4_invert(&view_coords_state.ucs_pair[1], &view_coords_state.ucs_pair[0]));
  D_POINT world;
  const D_POINT user_y{0, 1, 0};
  mat4_xform_vector(&view_coords_state.ucs_pair[1], &user_y, &world);
  ASSERT_NEAR(world.z, 1, 1e-12);
  direction(user_y);
  EXPECT_EQ(value_text("contnormucs(sq,d)"), "1");
  for (int k = 1; k <= 3; ++k)
    EXPECT_NEAR(std::stod(value_text("d[" + std::to_string(k) + "]", "%.17g")), k == 2 ? 1 : 0, 1e-12) << k;
  direction({0, 0, 1});
  EXPECT_EQ(value_text("contnorm(sq,d)"), "1");
  EXPECT_EQ(elements("d", 3), "0 0 1");
}

}  // namespace

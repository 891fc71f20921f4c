// Sewing against Open CASCADE (an oracle only): seeded solids split into
// bodies sew into the shells, free edges, closedness and volume of
// BRepBuilderAPI_Sewing. And a faceted sphere's offset against the faceted
// sphere of the offset radius.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/import/body_offset.h"
#include "geom/model/o_list.h"
#include "geom/model/o_walk.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using facet_body::Faces;

// Totals over all bodies of one object. volume6 is six times the volume and carries a sign, so its
// users take the absolute value and divide by 6.
struct Measure {
  int bodies = 0, closed = 0, free_edges = 0;
  double volume6 = 0;
};

// Called by the walk for each piece. The sides are numbered from 1, and face number 0 means that
// no face lies there, so an edge lacking a face on either side counts once as free. The volume
// goes into the running total, since an object may hold several bodies.
int measure_piece(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type != OT_BREP) return 1;
  auto* m = reinterpret_cast<Measure*>(walk->user[0]);
  const CNTR* r = omod_walk_piece_record();
  for (int k = 1; k <= r->ne; ++k) m->free_edges += r->sides[k].face_a == 0 || r->sides[k].face_b == 0;
  cntr_volume6(r, &m->volume6);
  return 1;
}

// Counts each body before its pieces are walked, and takes its closedness from the stored open
// flag, not from the edges.
int measure_body(ENT_HEADER* e, OMOD_WALK* walk) {
  if (e->type != OT_BREP) return 1;
  auto* m = reinterpret_cast<Measure*>(walk->user[0]);
  ++m->bodies;
  m->closed += ent_data_as<BREP_DATA>(e)->open == 0;
  return 1;
}

// The walk hands its callbacks only integer user slots, so the address of the local total travels
// in user[0] and is valid just for this call.
Measure measure(ENT_HEADER* e) {
  Measure m;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &measure_body;
  w.element = &measure_piece;
  w.user[0] = reinterpret_cast<std::intptr_t>(&m);
  EXPECT_EQ(omod_walk_object(e, &w), 1);
  return m;
}

// A shell is closed when each of its edges bounds two of its faces.
bool shell_closed(const TopoDS_Shape& shell) {
  TopTools_IndexedDataMapOfShapeListOfShape faces_of;
  // The map ignores orientation, so two faces that run along a shared edge in opposite directions
  // land in the same entry.
  TopExp::MapShapesAndAncestors(shell, TopAbs_EDGE, TopAbs_FACE, faces_of);
  for (int i = 1; i <= faces_of.Extent(); ++i)
    if (faces_of(i).Extent() < 2) return false;
  return true;
}

// Each call makes its own vertices and edges, so neighbouring faces share nothing until they are
// sewn. Close adds the edge from the last point to the first, and the true argument accepts plane
// faces only.
TopoDS_Face occt_face(const Faces& f, const facet_body::Loop& l) {
  BRepBuilderAPI_MakePolygon poly;
  for (int k : l) {
    const D_POINT& p = f.points[static_cast<std::size_t>(k)];
    poly.Add(gp_Pnt(p.x, p.y, p.z));
  }
  poly.Close();
  return BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
}

// Bits 0, 1 and 2 of the corner number choose the sign of x, y and z, so corner 5 is (+, -, +).
// The sides are s, 1.3 s and 0.7 s, turned about z and then moved to c. The loops run so that the
// normals point outwards, and base shifts their indices past the points already there, which lets
// a second box join the same set.
void add_turned_box(Faces* f, double s, double angle, D_POINT c) {
  const double ca = std::cos(angle), sa = std::sin(angle);
  const int base = static_cast<int>(f->points.size());
  for (int i = 0; i < 8; ++i) {
    const double x = (i & 1 ? 0.5 : -0.5) * s, y = (i & 2 ? 0.5 : -0.5) * s * 1.3, z = (i & 4 ? 0.5 : -0.5) * s * 0.7;
    f->points.push_back({c.x + ca * x - sa * y, c.y + sa * x + ca * y, c.z + z});
  }
  const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& l : loops) f->loops.push_back({base + l[0], base + l[1], base + l[2], base + l[3]});
}

class BodySewOcctTest : public model_test::ModelTest {
 protected:
  // Checked before the base tear-down: the objects destroyed in the test must have left no set
  // files in the folder.
  void TearDown() override {
    EXPECT_EQ(folder_.set_files(), 0);
    ModelTest::TearDown();
  }
  cntr_test::SetFolder folder_{"body_sew_occt"};
};

// Each solid is cut into bodies of consecutive faces, sewn by body_sew, and compared with Open
// CASCADE's sewing of the same faces. The fixed seed gives the same cases in each run.
TEST_F(BodySewOcctTest, SeededSolidsSplitIntoBodies) {
  std::mt19937 rng(92163);
  for (int n = 0; n < 12; ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    Faces f;
    const int kind = n % 3;
    if (kind == 0) {
      f = facet_body::sphere(2 + n * 0.25, 8 + n, 6 + n / 2);
    } else {
      add_turned_box(&f, 1 + 0.1 * n, 0.3 * n, {0, 0, 0});
      // A second solid apart from the first in every other box case.
      if (kind == 2) add_turned_box(&f, 1, 0.7, {5, 1, 0});
    }
    // Every fourth case loses a face: its border stays free.
    if (n % 4 == 3) f.loops.erase(f.loops.begin() + static_cast<std::ptrdiff_t>(rng() % f.loops.size()));
    const std::size_t parts = 2 + rng() % 4;
    ENT_LIST list;
    lst_init(&list);
    std::vector<ENT_HEADER*> bodies;
    // Rounded up so that no face is left over, which can give fewer bodies than parts: 6 faces in
    // 4 parts make 2 per body and so 3 bodies.
    const std::size_t per = (f.loops.size() + parts - 1) / parts;
    for (std::size_t first = 0; first < f.loops.size(); first += per) {
      Faces part;
      // Each part keeps the full point list, so the loop indices remain valid.
      part.points = f.points;
      part.loops.assign(f.loops.begin() + static_cast<std::ptrdiff_t>(first),
                        f.loops.begin() + static_cast<std::ptrdiff_t>(std::min(f.loops.size(), first + per)));
      ENT_HEADER* e = facet_body::body(part, model_test::identity(), 30, -32767);
      ASSERT_NE(e, nullptr);
      // The parts go in marked as open, so a closed body in the result has to come from the
      // sewing.
      ent_data_as<BREP_DATA>(e)->open = 1;
      lst_append_in_slot(1, &list, e);
      bodies.push_back(e);
    }
    ENT_HEADER* out = nullptr;
    ASSERT_EQ(body_sew(list.first, &out, 1e-6), 1);
    const Measure ours = measure(out);
    obj_destroy(out, nullptr);
    for (ENT_HEADER* e : bodies) {
      // Each body leaves the list before it is destroyed, so the list never links to a destroyed
      // one.
      lst_remove_in_slot(1, &list, e);
      obj_destroy(e, nullptr);
    }

    BRepBuilderAPI_Sewing sew(1e-6);
    // The faces are added singly here, with the same tolerance, so our result must not depend on
    // how the faces were grouped into bodies.
    for (const auto& l : f.loops) sew.Add(occt_face(f, l));
    sew.Perform();
    int shells = 0, closed = 0;
    double volume = 0;
    for (TopExp_Explorer x(sew.SewedShape(), TopAbs_SHELL); x.More(); x.Next()) {
      ++shells;
      const TopoDS_Shell& shell = TopoDS::Shell(x.Current());
      if (!shell_closed(shell)) continue;
      ++closed;
      GProp_GProps g;
      BRepGProp::VolumeProperties(BRepBuilderAPI_MakeSolid(shell).Solid(), g);
      // An inward-facing shell gives a negative mass, hence the absolute value for each shell.
      volume += std::fabs(g.Mass());
    }
    EXPECT_EQ(ours.bodies, shells);
    EXPECT_EQ(ours.closed, closed);
    EXPECT_EQ(ours.free_edges, sew.NbFreeEdges());
    // Our total includes open bodies while the other sums closed shells only, so the two are
    // comparable only if all are closed. Ours is summed with signs, so two boxes facing opposite
    // ways would cancel and fail here.
    if (closed == shells) {
      EXPECT_NEAR(std::fabs(ours.volume6) / 6, volume, 1e-9 * volume);
    }
  }
}

// Open CASCADE's offset of these faceted solids gives no volume here, so the
// offset is held against the faceted sphere of the offset radius, within the
// faceting error of the round one.
TEST_F(BodySewOcctTest, SphereOffsetWithinTheFacetingError) {
  for (const auto& [cols, rows] : {std::pair{16, 10}, std::pair{24, 14}, std::pair{48, 26}}) {
    SCOPED_TRACE(cols);
    const double radius = 10;
    const Faces s = facet_body::sphere(radius, cols, rows);
    ENT_HEADER* b = facet_body::linked_body(s, 60);
    ASSERT_NE(b, nullptr);
    const double source = std::fabs(measure(b).volume6) / 6;
    // The volume the facets cut off from the round sphere. It shrinks as the mesh gets finer, so
    // the tolerance tightens from one case to the next.
    const double faceting = 4.0 / 3 * GEO_PI * radius * radius * radius - source;
    for (double d : {0.5, -0.5}) {
      ENT_HEADER* out = nullptr;
      ASSERT_EQ(body_offset(b, d, 0, &out), 1);
      const double ours = std::fabs(measure(out).volume6) / 6;
      obj_destroy(out, nullptr);
      // Volume grows with the cube of the radius: for d = 0.5 the factor is 1.05³, about 1.158,
      // and for d = -0.5 it is 0.95³, about 0.857.
      const double scale = std::pow((radius + d) / radius, 3);
      EXPECT_NEAR(ours, source * scale, faceting * scale) << d;
    }
    // Both offsets start from the same source body, so it is destroyed only after the loop.
    obj_destroy(b, nullptr);
  }
}

}  // namespace

// DXF entities of an R12 file written by ezdxf (python3-ezdxf), converted
// through the tests' group reader, against what ezdxf reports of the same
// entities: lines, circles and arcs in object coordinates, bulge polylines,
// an insert array, texts, polyface and polygon meshes, faces and solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "geom/model/o_mass_props.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/import/dxf_common.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/import/dxf_entities.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "scene/tests/import/dxf_test_reader.h"
#include "testing/build_paths.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace {

using model_test::ModelTest;

// One line of ezdxf's report: its kind and numbers.
struct EzRecord {
  std::string kind;
  // The layout depends on the kind: a LINE has two points, a CIRCLE its centre, radius and normal,
  // a MESH its area, its volume and a mark for comparing the volume.
  std::vector<double> v;
};

// The record must hold at least at + 3 numbers.
D_POINT ez_point(const EzRecord& r, std::size_t at) { return {r.v[at], r.v[at + 1], r.v[at + 2]}; }

void ez_expect_point(const D_POINT& got, const D_POINT& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// start - centre turned about the unit normal by angle, from the centre.
D_POINT ez_turn(const D_POINT& centre, const D_POINT& start, D_POINT n, double angle) {
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // The normal may have any length but zero, since it is brought to unit length here.
  n = {n.x / len, n.y / len, n.z / len};
  const D_POINT v{start.x - centre.x, start.y - centre.y, start.z - centre.z};
  const double c = std::cos(angle), s = std::sin(angle), d = n.x * v.x + n.y * v.y + n.z * v.z;
  const D_POINT x{n.y * v.z - n.z * v.y, n.z * v.x - n.x * v.z, n.x * v.y - n.y * v.x};
  // Rotation as v cos + (n x v) sin + n (n . v)(1 - cos). With the centre at the origin, start (1,
  // 0, 0), normal z and a quarter turn, the cross product is (0, 1, 0), and so is the result.
  return {centre.x + v.x * c + x.x * s + n.x * d * (1 - c), centre.y + v.y * c + x.y * s + n.y * d * (1 - c),
          centre.z + v.z * c + x.z * s + n.z * d * (1 - c)};
}

// A wrong type ends just this helper; the caller goes on with its next record.
void ez_expect_line(const ENT_HEADER* e, const EzRecord& r, const std::string& what) {
  ASSERT_EQ(e->type, OT_LINE) << what;
  const auto* l = ent_data_as<LINE_DATA>(e);
  ez_expect_point(l->start, ez_point(r, 0), what + " start");
  ez_expect_point(l->end, ez_point(r, 3), what + " end");
}

// ARC: centre, radius, normal, start, end, mid-point, sweep (ezdxf's order).
void ez_expect_arc(const ENT_HEADER* e, const EzRecord& r, const std::string& what) {
  ASSERT_EQ(e->type, OT_ARC) << what;
  const auto* a = ent_data_as<ARC_DATA>(e);
  ez_expect_point(a->centre, ez_point(r, 0), what + " centre");
  EXPECT_NEAR(a->radius, r.v[3], 1e-9) << what;
  ez_expect_point(a->start, ez_point(r, 7), what + " start");
  ez_expect_point(a->end, ez_point(r, 10), what + " end");
  // The sign is dropped here because start, end and size alone can't tell two half circles apart;
  // the mid-point below settles the side.
  EXPECT_NEAR(std::fabs(a->sweep), r.v[16], 1e-9) << what;
  // The way round: the mid-point of the sweep about the arc's own normal.
  ez_expect_point(ez_turn(a->centre, a->start, a->normal, a->sweep / 2), ez_point(r, 13), what + " mid");
}

// Converts a whole ENTITIES section into list_, for comparison with ezdxf's report. Entities go in
// by file order and the meshes of loose faces come last, so the report has to list them in that
// order too. Texts need the drafting setup, and TearDown destroys the objects before freeing it.
class DxfEzdxfTest : public ModelTest {
 protected:
  void SetUp() override {
    drafting_install();
    ModelTest::SetUp();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    draft_seams = DRAFT_SEAMS{};
    lst_init(&list_);
    barr_init(&faces_, sizeof(DXF_FACE));
    // An empty block is enough, because inserts are compared by placement alone.
    BLOCK_DEF b{};
    std::snprintf(b.name, sizeof b.name, "B1");
    barr_append(&scene_state.block_table, &b);
  }
  void TearDown() override {
    obj_destroy_list(&list_);
    barr_free(&faces_);
    block_at(0)->uses = 0;
    draft_info_free();
    draft_seams = DRAFT_SEAMS{};
    ModelTest::TearDown();
    omod_clear_cell_providers();
  }
  // Every entity of the ENTITIES section to its converter, as the file reader
  // does; the faces become meshes at the end.
  void convert_entities(dxf_test::GroupReader* r) {
    // g is the reader's own current group and is refilled in place, so its code and text change
    // with every read and every converter call.
    DXF_GROUP* g = r->group();
    ASSERT_TRUE(r->first());
    while (!(g->code == 2 && std::string(g->text) == "ENTITIES")) ASSERT_EQ(import_reader_seams.dxf_read_group(g), 1);
    // Steps from the section's name to the code 0 group of its first entity.
    ASSERT_EQ(import_reader_seams.dxf_read_group(g), 1);
    while (g->code == 0 && std::string(g->text) != "ENDSEC") {
      // Copied, since the converter moves the group on to the next entity before the name is used
      // in the failure message.
      const std::string name = g->text;
      // The value -1 marks a name that no converter below has taken.
      int result = -1;
      if (name == "LINE" || name == "3DLINE") result = dxf_import_line(&list_);
      if (name == "CIRCLE") result = dxf_import_circle(&list_);
      if (name == "ARC") result = dxf_import_arc(&list_);
      if (name == "TEXT") result = dxf_import_text(&list_);
      if (name == "SOLID") result = dxf_import_solid(&list_, &faces_);
      if (name == "3DFACE") result = dxf_import_3dface(&faces_);
      if (name == "INSERT") result = dxf_import_insert(&list_, 0);
      if (name == "POLYLINE") result = dxf_import_polyline(&list_);
      if (result == -1) {
        ADD_FAILURE() << "ezdxf wrote an entity not converted here: " << name;
        // Reads on to the next code 0, so one unknown entity doesn't keep the rest from being
        // converted.
        do ASSERT_EQ(import_reader_seams.dxf_read_group(g), 1);
        while (g->code != 0);
        continue;
      }
      // A fatal failure returns from this method alone, so the test asks HasFatalFailure after the
      // call. The line given is where the reader stands after the converter.
      ASSERT_EQ(result, 1) << name << " at line " << g->line;
    }
    ASSERT_EQ(dxf_faces_to_meshes(&faces_, &list_), 1);
  }
  ENT_LIST list_{};
  BARR faces_{};
  std::vector<std::uint8_t> font_;
};

TEST_F(DxfEzdxfTest, EntitiesWrittenByEzdxfConvertToWhatEzdxfReports) {
  ORDEL_REQUIRE_ORACLE(std::filesystem::exists("/usr/bin/python3")) << "no python3: scripts/install-deps.sh installs it";
  ordel_test::TempFolder dir("dxf_ezdxf");
  const std::string file = dir.str() + "r12.dxf";
  // The script writes the DXF file to the path given and prints its report, which is read from the
  // program's output.
  const auto run = ordel_test::run_program(
      "/usr/bin/python3", {ordel_test::build_path(SCENE_IMPORT_TEST_DATA) + "ezdxf_entities.py", file}, {});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<EzRecord> want;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    EzRecord rec;
    in >> rec.kind;
    // Takes numbers until the line runs out, so the record's length follows the report.
    for (double x; in >> x;) rec.v.push_back(x);
    want.push_back(rec);
  }
  // Without this, an empty or very short report would pass with little or nothing compared.
  ASSERT_GT(want.size(), 20u);

  dxf_test::GroupReader r(ordel_test::file_bytes(file));
  convert_entities(&r);
  if (HasFatalFailure()) return;
  std::vector<const ENT_HEADER*> got;
  for (const ENT_HEADER* e = list_.first; e; e = e->links[0].next) got.push_back(e);

  // Counts objects, while i counts records. They part at a PATH: one with 3 members takes 4
  // records but a single object.
  std::size_t at = 0;
  std::vector<std::array<double, 3>> cells_got, cells_want;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const EzRecord& w = want[i];
    const std::string what = w.kind + " record " + std::to_string(i);
    ASSERT_LT(at, got.size()) << what;
    const ENT_HEADER* e = got[at++];
    if (w.kind == "LINE") ez_expect_line(e, w, what);
    if (w.kind == "ARC") ez_expect_arc(e, w, what);
    if (w.kind == "CIRCLE") {
      ASSERT_EQ(e->type, OT_CIRCLE) << what;
      const auto* c = ent_data_as<CIRCLE_DATA>(e);
      ez_expect_point(c->centre, ez_point(w, 0), what);
      EXPECT_NEAR(c->radius, w.v[3], 1e-9) << what;
      const double n = std::sqrt(c->normal.x * c->normal.x + c->normal.y * c->normal.y + c->normal.z * c->normal.z);
      // Scaled to unit length first, so the direction is compared whatever length the converter
      // stored.
      ez_expect_point({c->normal.x / n, c->normal.y / n, c->normal.z / n}, ez_point(w, 4), what + " normal");
    }
    if (w.kind == "PATH") {
      ASSERT_EQ(e->type, OT_PATH) << what;
      const auto* path = ent_data_as<PATH_DATA>(e);
      // Has to hold before the members are walked, because each one moves i to a further record
      // and a wrong count would put the later records out of step.
      ASSERT_EQ(path->members.count, static_cast<std::int32_t>(w.v[0])) << what;
      for (const ENT_HEADER* m = path->members.first; m; m = m->links[0].next) {
        const EzRecord& mw = want[++i];
        const std::string mwhat = what + " member " + mw.kind + " " + std::to_string(i);
        if (mw.kind == "LINE") ez_expect_line(m, mw, mwhat);
        if (mw.kind == "ARC") ez_expect_arc(m, mw, mwhat);
      }
    }
    if (w.kind == "INSERT") {
      ASSERT_EQ(e->type, OT_INSERT) << what;
      const auto* ins = ent_data_as<INSERT_DATA>(e);
      // Set aside for the end, since the two sides may list the array's cells in different orders.
      cells_got.push_back({ins->placement.m[3], ins->placement.m[7], ins->placement.m[11]});
      cells_want.push_back({w.v[0], w.v[1], w.v[2]});
    }
    if (w.kind == "TEXT") {
      ASSERT_EQ(e->type, OT_TEXT) << what;
      const auto* t = ent_data_as<TEXT_REC>(e);
      const MAT4 m = t->placement;
      ez_expect_point({m[3], m[7], m[11]}, ez_point(w, 0), what + " insert");
      EXPECT_NEAR(t->style.height * draft_text_height(), w.v[3], 1e-9) << what;
      // The angle is in radians, taken from where the x axis goes; a uniform scale in the matrix
      // wouldn't change it.
      EXPECT_NEAR(std::atan2(m[4], m[0]), w.v[4], 1e-9) << what;
      EXPECT_NEAR(+t->style.width_factor, 100 * w.v[5], 1e-9) << what;
      EXPECT_NEAR(+t->style.oblique, w.v[6], 1e-9) << what;
    }
    if (w.kind == "MESH") {
      ASSERT_EQ(e->type, OT_BREP) << what;
      int request[MP_COUNT] = {};
      request[MP_AREA] = request[MP_VOLUME] = 1;
      double out[MP_COUNT] = {};
      ASSERT_EQ(mass_props_object(const_cast<ENT_HEADER*>(e), 1.0, 1.0, request, out), 1) << what;
      // The tolerance grows with the value: an area of 6 may be off by 6e-9.
      EXPECT_NEAR(out[MP_AREA], w.v[0], 1e-9 * w.v[0]) << what;
      if (w.v[2] != 0) {
        // The sign of the volume is ignored, as it depends on which way the faces are turned.
        EXPECT_NEAR(std::fabs(out[MP_VOLUME]), w.v[1], 1e-9 * w.v[1]) << what;
      }
    }
  }
  // Too few objects stop the loop above; objects left over show here.
  EXPECT_EQ(at, got.size());
  // The array's cells in any order.
  ASSERT_EQ(cells_got.size(), cells_want.size());
  auto near_first = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    // Orders by x, then by y where the x values agree within 1e-6. So 10 and 10.0000000001 count
    // as the same column and rounding can't shuffle the cells. Different columns must lie further
    // apart than that.
    return a[0] + 1e-6 < b[0] || (std::fabs(a[0] - b[0]) <= 1e-6 && a[1] < b[1]);
  };
  std::sort(cells_got.begin(), cells_got.end(), near_first);
  std::sort(cells_want.begin(), cells_want.end(), near_first);
  for (std::size_t k = 0; k < cells_got.size(); ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(cells_got[k][c], cells_want[k][c], 1e-9) << "cell " << k;
}

}  // namespace

// The polygon text dump: counts, point tables shared within an object,
// faces with planes and loops, holes, and what is left out.
#include "exchange/export3d/polydump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "exchange/tests/export3d/export_fixture.h"
#include "geom/model/o_attr.h"
#include "geom/tests/solid/cntr_build.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"

namespace {

using export_test::ExportTest;

// The dump read back: every value a line.
struct Reader {
  // The lines of the dump in file order, one value each; at is the next one to read and moves
  // forward by one with each read.
  std::vector<std::string> v;
  std::size_t at = 0;
  // Reads through vector::at, so a dump that ends too early throws std::out_of_range and fails the
  // test instead of reading past the end. A line that is not a number reads as 0.
  long i() { return std::strtol(v.at(at++).c_str(), nullptr, 10); }
  double d() { return std::strtod(v.at(at++).c_str(), nullptr); }
};

struct Face {
  double plane[4];
  long colour;
  std::vector<std::vector<long>> loops;
};
// first and last are point numbers, both inclusive, so points[k] is the point numbered first + k.
struct Block {
  long first, last, colour;
  std::vector<Face> faces;
  std::vector<D_POINT> points;
};

// Takes the object count from the first value, then reads blocks until no value is left. The count
// cannot bound the loop, because a group's members are counted too: a group of two bodies gives 3
// but only one block.
std::vector<Block> read_dump(Reader* r, long* count) {
  *count = r->i();
  std::vector<Block> out;
  while (r->at < r->v.size()) {
    Block b{};
    b.first = r->i(), b.last = r->i();
    const long faces = r->i();
    b.colour = r->i();
    for (long f = 0; f < faces; ++f) {
      Face face{};
      for (double& c : face.plane) c = r->d();
      face.colour = r->i();
      EXPECT_EQ(r->i(), 0) << "face flag";
      // A loop is its flag, its point count, its point numbers, and then a value that is nonzero
      // when another loop follows. The flag is 0 for the first loop and 1 for later ones, so a
      // square with a square hole reads 0, 4, four numbers, 1, 1, 4, four numbers, 0.
      for (long more = 1, flag = 0; more; flag = 1) {
        EXPECT_EQ(r->i(), flag) << "loop flag";
        std::vector<long> loop(static_cast<std::size_t>(r->i()));
        for (long& p : loop) p = r->i();
        face.loops.push_back(loop);
        more = r->i();
      }
      b.faces.push_back(face);
    }
    // The coordinates come after all faces of the block, so loops can be resolved to points only
    // once the whole block is read.
    for (long p = b.first; p <= b.last; ++p) {
      D_POINT q{};
      q.x = r->d(), q.y = r->d(), q.z = r->d();
      b.points.push_back(q);
    }
    out.push_back(b);
  }
  return out;
}

class PolyDumpTest : public ExportTest {
 protected:
  // Uses EXPECT because the fatal ASSERT macros need a function that returns void. Each call
  // writes to the same d.txt in the test's folder.
  std::vector<Block> dump(long* count) {
    EXPECT_EQ(slot_export_3d(EXP3D_POLYGON_DUMP, path("d.txt").c_str(), nullptr), 1);
    Reader r{lines_of(read(path("d.txt")))};
    return read_dump(&r, count);
  }
  // Every loop's points lie on the face's plane.
  static void expect_on_planes(const Block& b) {
    // Taking p - 1 as the index holds only for a block whose numbering starts at 1. A failed
    // ASSERT leaves this helper, not the test that called it.
    for (const Face& f : b.faces)
      for (const auto& loop : f.loops)
        for (long p : loop) {
          ASSERT_GE(p, 1);
          ASSERT_LE(p, static_cast<long>(b.points.size()));
          const D_POINT& q = b.points[static_cast<std::size_t>(p - 1)];
          EXPECT_NEAR(f.plane[0] * q.x + f.plane[1] * q.y + f.plane[2] * q.z + f.plane[3], 0, 1e-5);
        }
  }
};

TEST_F(PolyDumpTest, ACubeAndThingsThatAreNoBodies) {
  scene_box({2, 2, 2});
  // The line must add neither to the count nor a block of its own.
  lst_append_in_slot(0, &scene_state.scene_objects, line({0, 0, 0}, {1, 0, 0}));
  long count = 0;
  const std::vector<Block> blocks = dump(&count);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(blocks.size(), 1u);
  const Block& b = blocks[0];
  EXPECT_EQ(b.first, 1);
  EXPECT_EQ(b.last, 8);
  ASSERT_EQ(b.faces.size(), 6u);
  EXPECT_EQ(b.colour, 128);
  for (const Face& f : b.faces) {
    EXPECT_EQ(f.colour, 128);
    ASSERT_EQ(f.loops.size(), 1u);
    EXPECT_EQ(f.loops[0].size(), 4u);
  }
  expect_on_planes(b);
}

TEST_F(PolyDumpTest, AGroupSharesPointsAndCountsApart) {
  CNTR* p[2] = {box_piece(1, 0), box_piece(1, 1)};  // two unit boxes side by side share four corners
  ENT_HEADER* group = composite(OT_GROUP);
  add(group, body({p[0]}));
  add(group, body({p[1]}));
  for (CNTR*& r : p) cntr_free(&r);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  long count = 0;
  const std::vector<Block> blocks = dump(&count);
  EXPECT_EQ(count, 3);  // the group and its two bodies
  ASSERT_EQ(blocks.size(), 1u);
  // 8 + 8 corners less the 4 shared ones. The faces are not merged: both boxes keep all 6, the two
  // that touch included.
  EXPECT_EQ(blocks[0].points.size(), 12u);
  EXPECT_EQ(blocks[0].faces.size(), 12u);
  expect_on_planes(blocks[0]);
}

TEST_F(PolyDumpTest, AHoleFollowsItsOuterLoop) {
  // The hole comes first in the record: the outer loop is found by its turn.
  CNTR* r = cntr_build::face_with_holes({{{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}},
                                          {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}});
  lst_append_in_slot(0, &scene_state.scene_objects, body({r}));
  cntr_free(&r);
  long count = 0;
  const std::vector<Block> blocks = dump(&count);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].faces.size(), 1u);
  const Face& f = blocks[0].faces[0];
  ASSERT_EQ(f.loops.size(), 2u);
  // Points are numbered in record order, so the hole holds 1 to 4 and the outer loop 5 to 8; the
  // dump must still put the outer loop first.
  EXPECT_EQ(f.loops[0], (std::vector<long>{5, 6, 7, 8}));
  EXPECT_EQ(f.loops[1], (std::vector<long>{1, 2, 3, 4}));
}

// A user break ends the dump with 13003; no file is left.
TEST_F(PolyDumpTest, AUserBreakFailsTheDump) {
  scene_box({1, 1, 1});
  geo_progress.user_break = [] { return 1; };
  EXPECT_EQ(slot_export_3d(EXP3D_POLYGON_DUMP, path("b.txt").c_str(), nullptr), 0);
  geo_progress.user_break = nullptr;
  EXPECT_FALSE(std::filesystem::exists(path("b.txt")));
  // The message may arrive in a box or as a text line, so both are searched.
  const std::string shown = boxes_.last_text() + (lines().empty() ? "" : lines().back());
  EXPECT_NE(shown.find(txt_load(13003)), std::string::npos) << shown;
}

// A body piece of 250 vertices, the most a piece holds, keeps every point
// (the last one lay past a fixed map of 249).
TEST_F(PolyDumpTest, APieceOfTheMostVertices) {
  std::vector<D_POINT> ring;
  // A ring of radius 50 with a step of 1.44 degrees; the last vertex, i = 249, has y of about
  // -1.2565.
  for (int i = 0; i < 250; ++i) ring.push_back({50 * std::cos(i * 2 * M_PI / 250), 50 * std::sin(i * 2 * M_PI / 250), 0});
  CNTR* r = cntr_build::face_with_holes({ring});
  lst_append_in_slot(0, &scene_state.scene_objects, body({r}));
  cntr_free(&r);
  long count = 0;
  const std::vector<Block> blocks = dump(&count);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].points.size(), 250u);
  ASSERT_EQ(blocks[0].faces.size(), 1u);
  const std::vector<long>& loop = blocks[0].faces[0].loops[0];
  ASSERT_EQ(loop.size(), 250u);
  EXPECT_EQ(loop.back(), 250);
  EXPECT_NEAR(blocks[0].points[249].y, ring[249].y, 1e-6);
}

}  // namespace

namespace {

// Colours by the numeric attribute "Type": 1 and 2 their classes, other values
// and no value the rest; a group takes the colour of the last member walked.
class PolyDumpClassTest : public PolyDumpTest {
 protected:
  // A failed ASSERT here makes the test framework skip the test body, so no box is built without a
  // valid attribute number.
  void SetUp() override {
    PolyDumpTest::SetUp();
    blk_create_stores();
    attr_seams_install();
    type_ = attr_def_create("Type", "Type", ATTR_NUMBER, 10, 0, 0, nullptr);
    ASSERT_GT(type_, 0);
  }
  // The base teardown runs first, while the block stores made in SetUp still exist.
  void TearDown() override {
    PolyDumpTest::TearDown();
    blk_free_stores();
  }
  // value < 0: no attribute.
  ENT_HEADER* typed_box(double value, double dx) {
    CNTR* p = box_piece(1, dx);
    ENT_HEADER* b = body({p});
    cntr_free(&p);
    if (value >= 0) {
      EXPECT_TRUE(obj_set_attr(type_, b, reinterpret_cast<const char*>(&value)));  // a number's bytes
    }
    return b;
  }
  std::int32_t type_ = 0;
};

TEST_F(PolyDumpClassTest, ColoursByType) {
  lst_append_in_slot(0, &scene_state.scene_objects, typed_box(1, 0));
  lst_append_in_slot(0, &scene_state.scene_objects, typed_box(2, 3));
  lst_append_in_slot(0, &scene_state.scene_objects, typed_box(7, 6));
  lst_append_in_slot(0, &scene_state.scene_objects, typed_box(-1, 9));
  ENT_HEADER* group = composite(OT_GROUP);
  add(group, typed_box(2, 12));
  // The member of value 1 is added last, so the group ends with 32, although its first member
  // alone would give 64.
  add(group, typed_box(1, 15));
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  long count = 0;
  const std::vector<Block> blocks = dump(&count);
  ASSERT_EQ(blocks.size(), 5u);
  std::vector<long> colours;
  for (const Block& b : blocks) colours.push_back(b.colour);
  EXPECT_EQ(colours, (std::vector<long>{32, 64, 128, 128, 32}));
  EXPECT_EQ(obj_type_attr_class(blocks.empty() ? nullptr : scene_state.scene_objects.first), 1);
}

}  // namespace

// An outside DXF reader's callbacks count what the writer wrote: a box as a
// polyface mesh (releases 11 and 12) or as faces (release 10), a block and
// its inserts.
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "exchange/export3d/dxf_writer.h"
#include "exchange/tests/export3d/export_fixture.h"

namespace {

using export_test::ExportTest;

// Counts the reader's callbacks by kind. Blocks and inserts carry their name in the key, so the
// spelling in the file is checked as well.
class Counter : public DL_CreationAdapter {
 public:
  // A kind that never occurs has no key, so comparing whole maps also catches an entity of a
  // counted kind that should not be there.
  std::map<std::string, int> seen;
  void addPolyline(const DL_PolylineData& d) override {
    ++seen["POLYLINE"];
    // Bit 64 of the polyline flags marks a polyface mesh in DXF.
    if (d.flags & 64) ++seen["polyface"];
  }
  void addVertex(const DL_VertexData&) override { ++seen["VERTEX"]; }
  void add3dFace(const DL_3dFaceData&) override { ++seen["3DFACE"]; }
  void addLine(const DL_LineData&) override { ++seen["LINE"]; }
  void addBlock(const DL_BlockData& d) override { ++seen["BLOCK " + d.name]; }
  void addInsert(const DL_InsertData& d) override { ++seen["INSERT " + d.name]; }
};

class DxfPeerTest : public ExportTest {
 protected:
  // Exports the current scene in the given release and reads the file back. Each call overwrites
  // p.dxf and starts a new Counter, so releases do not add up.
  std::map<std::string, int> read_back(int release) {
    exp3d_option_set(EXP_DXF_RELEASE, release);
    EXPECT_EQ(slot_export_3d(EXP3D_DXF, path("p.dxf").c_str(), nullptr), 1);
    Counter c;
    DL_Dxf dxf;
    EXPECT_TRUE(dxf.in(path("p.dxf"), &c));
    return c.seen;
  }
};

TEST_F(DxfPeerTest, BoxesBlocksAndInserts) {
  scene_box({10, 20, 30});
  scene_box({1, 1, 1}, 20);
  const std::int32_t b = block();
  std::strcpy(block_at(b)->name, "Polka");
  // The line belongs to the block and not to the scene, so it is written once, inside the block's
  // definition, and the insert adds no second one.
  lst_append_in_slot(0, &block_at(b)->members, line({0, 0, 0}, {1, 0, 0}));
  lst_append_in_slot(0, &scene_state.scene_objects, insert(b, model_test::shifted(0, 50, 0)));
  // The reader reports a mesh's corner vertices, not its face records.
  const std::map<std::string, int> r12 = read_back(12);
  EXPECT_EQ(r12, (std::map<std::string, int>{
                     {"POLYLINE", 2}, {"polyface", 2}, {"VERTEX", 2 * 8}, {"LINE", 1},
                     {"BLOCK POLKA", 1}, {"INSERT POLKA", 1}}));
  const std::map<std::string, int> r10 = read_back(10);
  // Release 10 has each box side as two triangles: 2 boxes × 6 sides × 2 gives 24 faces.
  EXPECT_EQ(r10, (std::map<std::string, int>{{"3DFACE", 24}, {"LINE", 1}, {"BLOCK POLKA", 1}, {"INSERT POLKA", 1}}));
}

}  // namespace

// The mesh storage export: chunk files of vertices and elements beside an
// index file, read back field by field.
#include "scene/export/mesh_storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geom/model/o_types.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "testing/temp_folder.h"

namespace {

using model_test::ModelTest;
using ordel_test::TempFolder;

// Runs the mesh export over an object list into a temporary folder and parses the files it leaves.
// The index is compared byte for byte with index_text, and read_chunk turns the numbered chunk
// files, from 0.obn on, into vertices and elements. Elements refer to vertices by index, so the
// geometric checks look up coordinates through both parts of a Chunk. Two tests use the same
// 130-sided face and differ in whether the split step is installed.
struct Element {
  std::uint16_t header;
  std::uint16_t colour;
  std::vector<std::uint16_t> indices;
};
struct Chunk {
  std::vector<float> xyz;
  std::vector<Element> elements;
};

// Joins two bytes, low byte first. They go through uint8_t because a plain char of 0x80 or more
// may be negative and would spread its sign over the high byte. The caller keeps at + 1 inside the
// string.
std::uint16_t u16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// A chunk file read back; fails the test when its layout does not hold.
Chunk read_chunk(const std::string& path) {
  const std::string b = ordel_test::file_bytes(path);
  Chunk c;
  EXPECT_GE(b.size(), 12u);
  // Twelve bytes are the least a chunk can have: eight of header and four zeros at the end. EXPECT
  // does not leave the function, so this return keeps the reads below inside the data.
  if (b.size() < 12) return c;
  const std::size_t v = u16(b, 0), e = u16(b, 2);
  EXPECT_EQ(b.substr(4, 4), std::string(4, '\0'));
  std::size_t at = 8;
  c.xyz.resize(v * 3);
  // A vertex takes 12 bytes, three floats of 4, so 8 vertices end at byte 8 + 96 = 104. The check
  // must come before the copy, which would otherwise read past the end.
  if (at + 12 * v > b.size()) {
    ADD_FAILURE() << "short vertices";
    return c;
  }
  std::memcpy(c.xyz.data(), b.data() + at, 12 * v);
  at += 12 * v;
  for (std::size_t k = 0; k < e; ++k) {
    Element el{u16(b, at), u16(b, at + 2), {}};
    at += 4;
    // The low 12 bits of the header hold the corner count and the bits above are masked off:
    // 0x4004 gives 4 indices, 8 bytes after the 4 of header and colour.
    for (int i = 0; i < (el.header & 0xFFF); ++i, at += 2) el.indices.push_back(u16(b, at));
    c.elements.push_back(el);
  }
  EXPECT_EQ(b.size(), at + 4);
  EXPECT_EQ(b.substr(at), std::string(4, '\0'));
  return c;
}

// Zero chunks leave only the version line and END. The NAME in each block is the chunk's number,
// the same one its file is called by.
std::string index_text(int chunks) {
  std::string t = "TXT_STG_VER:002\r\n";
  for (int k = 0; k < chunks; ++k)
    t += "{\r\nTYPE\r\n1\r\nLAYER\r\n0 0 0 0\r\nNAME\r\n" + std::to_string(k) +
         "\r\nOSNAP\r\n1. 1. 1.\r\n0. 0. 0.\r\n0. 0. 0.\r\n}\r\n";
  return t + "END\r\n";
}

class MeshStorageTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&list_);
  }
  void TearDown() override {
    obj_destroy_list(&list_);
    ModelTest::TearDown();
  }
  ENT_LIST list_{};
  TempFolder dir_{"mesh_storage"};
};

TEST_F(MeshStorageTest, NothingMeshedGivesTheTwoLineIndexAndNoChunk) {
  const std::string index = dir_.str() + "scene.txt";
  EXPECT_EQ(mesh_storage_export(&list_, index.c_str()), 1);
  EXPECT_EQ(ordel_test::file_bytes(index), index_text(0));
  EXPECT_EQ(ordel_test::folder_names(dir_.str()).size(), 1u);
}

TEST_F(MeshStorageTest, ABoxGivesOneChunkOfItsCornersAndSixFaces) {
  CNTR* piece = box_piece(1, 0, {2, 3, 0.1});
  ENT_HEADER* box = body({piece});
  cntr_free(&piece);
  box->colour = 5;
  lst_append(&list_, box);
  const std::string index = dir_.str() + "scene.txt";
  ASSERT_EQ(mesh_storage_export(&list_, index.c_str()), 1);
  EXPECT_EQ(ordel_test::file_bytes(index), index_text(1));
  const Chunk c = read_chunk(dir_.str() + "0.obn");
  ASSERT_EQ(c.xyz.size(), 8u * 3);
  ASSERT_EQ(c.elements.size(), 6u);
  bool has_tenth = false;
  for (float v : c.xyz) has_tenth = has_tenth || v == 0.1f;
  EXPECT_TRUE(has_tenth);  // written as the nearest single
  for (const Element& e : c.elements) {
    EXPECT_EQ(e.header, 0x4000 + 4);  // pieces stored without planes are of kind 0
    EXPECT_EQ(e.colour, 5);
    for (std::uint16_t i : e.indices) EXPECT_LT(i, 8);
  }
}

TEST_F(MeshStorageTest, AConcaveFaceStartsAtACornerTurningWithItsNormal) {
  lst_append(&list_, facet_body::body(facet_body::l_prism(1), model_test::identity()));
  ASSERT_EQ(mesh_storage_export(&list_, (dir_.str() + "l.txt").c_str()), 1);
  const Chunk c = read_chunk(dir_.str() + "0.obn");
  ASSERT_EQ(c.elements.size(), 8u);
  for (const Element& e : c.elements) {
    if (e.indices.size() != 6) continue;
    auto p = [&](int k) {
      const std::size_t i = e.indices[static_cast<std::size_t>(k)] * 3u;
      return D_POINT{c.xyz[i], c.xyz[i + 1], c.xyz[i + 2]};
    };
    // The fan's first triangle lies inside the L: its turn agrees with the loop's overall turn.
    const D_POINT a = p(0), b = p(1), cc = p(2);
    const double turn = (b.x - a.x) * (cc.y - b.y) - (b.y - a.y) * (cc.x - b.x);
    double area = 0;
    // Shoelace sum, twice the signed area in x and y. An outline running the other way flips the
    // sign of both turn and area, so the product stays positive for either end of the prism.
    for (int k = 0; k < 6; ++k) area += p(k).x * p((k + 1) % 6).y - p((k + 1) % 6).x * p(k).y;
    EXPECT_GT(turn * area, 0) << "a face starting at its reflex corner";
  }
}

TEST_F(MeshStorageTest, ManyMeshesSpreadOverChunksWithoutSplittingOne) {
  constexpr int kLines = 16400;  // 32,800 vertices
  for (int i = 0; i < kLines; ++i) lst_append(&list_, line({double(i), 0, 0}, {double(i), 1, 0}, 3));
  const std::string index = dir_.str() + "lines.txt";
  ASSERT_EQ(mesh_storage_export(&list_, index.c_str()), 1);
  EXPECT_EQ(ordel_test::file_bytes(index), index_text(2));
  const Chunk first = read_chunk(dir_.str() + "0.obn");
  const Chunk second = read_chunk(dir_.str() + "1.obn");
  // Each line brings 2 vertices. 16,383 lines make 32,766; one more would make 32,768, so it opens
  // the next chunk, which receives the remaining 17.
  EXPECT_EQ(first.xyz.size() / 3, 32766u);
  EXPECT_EQ(first.elements.size(), 16383u);
  EXPECT_EQ(second.elements.size(), std::size_t(kLines) - 16383);
  const Element& e = second.elements.front();
  EXPECT_EQ(e.header, 2);
  EXPECT_EQ(e.colour, 3);
  ASSERT_EQ(e.indices.size(), 2u);
  EXPECT_EQ(e.indices[0], 0);  // indices count within their own chunk
  EXPECT_EQ(e.indices[1], 1);
  EXPECT_EQ(second.xyz[0], 16383.0f);
}

TEST_F(MeshStorageTest, AFaceOf128VerticesOrMoreIsCutIntoSmallPolygons) {
  constexpr int kSides = 130;
  facet_body::Faces f;
  facet_body::Loop loop;
  for (int i = 0; i < kSides; ++i) {
    const double t = 2 * 3.14159265358979323846 * i / kSides;
    f.points.push_back({10 * std::cos(t), 10 * std::sin(t), 0});
    loop.push_back(i);
  }
  f.loops.push_back(loop);
  ENT_HEADER* b = facet_body::body(f, model_test::identity());
  ASSERT_NE(b, nullptr);
  lst_append(&list_, b);
  ASSERT_EQ(mesh_storage_export(&list_, (dir_.str() + "big.txt").c_str()), 1);
  const Chunk c = read_chunk(dir_.str() + "0.obn");
  ASSERT_GE(c.elements.size(), 2u);
  double area = 0;
  for (const Element& e : c.elements) {
    ASSERT_GE(e.indices.size(), 3u);
    ASSERT_LE(e.indices.size(), 4u);
    for (std::size_t k = 0; k < e.indices.size(); ++k) {
      const std::size_t i = e.indices[k] * 3u, j = e.indices[(k + 1) % e.indices.size()] * 3u;
      // Signed areas add up over the pieces, with the edges between neighbours cancelling, so a
      // missing, doubled or reversed piece would show in the sum. The expected value is 130
      // triangles with two sides of 10, about 314.04.
      area += 0.5 * (double(c.xyz[i]) * c.xyz[j + 1] - double(c.xyz[j]) * c.xyz[i + 1]);
    }
  }
  EXPECT_NEAR(area, 0.5 * kSides * 100 * std::sin(2 * 3.14159265358979323846 / kSides), 1e-3);
}

TEST_F(MeshStorageTest, WithTheFaceSimplificationALargeFaceIsHalvedIntoTwoPolygons) {
  constexpr int kSides = 130;
  facet_body::Faces f;
  facet_body::Loop loop;
  for (int i = 0; i < kSides; ++i) {
    const double t = 2 * 3.14159265358979323846 * i / kSides;
    f.points.push_back({10 * std::cos(t), 10 * std::sin(t), 0});
    loop.push_back(i);
  }
  f.loops.push_back(loop);
  ENT_HEADER* b = facet_body::body(f, model_test::identity());
  ASSERT_NE(b, nullptr);
  lst_append(&list_, b);
  mesh_storage_install();
  const int written = mesh_storage_export(&list_, (dir_.str() + "big.txt").c_str());
  // Removed before the assertion, since a failing ASSERT leaves the test at once and the split
  // would stay installed for later tests.
  mesh_storage_remove();
  ASSERT_EQ(written, 1);
  const Chunk c = read_chunk(dir_.str() + "0.obn");
  ASSERT_EQ(c.elements.size(), 2u);
  std::size_t corners = 0;
  for (const Element& e : c.elements) {
    EXPECT_LT(e.indices.size(), 128u);
    corners += e.indices.size();
  }
  EXPECT_EQ(corners, kSides + 4u);  // the cut adds two corners to each half
  EXPECT_EQ(mesh_storage_seams.mesh_split_faces, nullptr);
}

TEST_F(MeshStorageTest, AnIndexThatCannotBeWrittenFailsTheExport) {
  lst_append(&list_, line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(mesh_storage_export(&list_, (dir_.str() + "none/x.txt").c_str()), 0);
}

}  // namespace

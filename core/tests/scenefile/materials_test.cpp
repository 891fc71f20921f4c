/*
 * Checks the materials section of a scene file against a fake manager reached through the global
 * seam. Writing walks the manager's entries, puts pictures ahead of the rest, gives the used ones
 * numbers from 1 and ends with a zero byte. Reading turns each stored entry into a manager number,
 * by name, by finding an existing item or by creating one, and material_number_map then translates
 * file numbers. The seam must be filled in before a manager is passed.
 */
#include "core/scenefile/materials.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/tests/capture.h"
#include "core/tests/scenefile/memstream.h"

namespace {

using sf_test::Bytes;
using sf_test::MemStream;
using sf_test::put_string;
using sf_test::put_u32;
using sf_test::put_u8;

// A material manager's list as the section sees it.
struct FakeEntry {
  MATERIAL_ENTRY_INFO info;
  bool used;
  std::string data;
  // Stays -1 until the writer hands out a number, so unused entries can be recognised afterwards.
  std::int32_t number = -1;
};
struct FakeManager {
  std::vector<FakeEntry> entries;
  std::map<std::string, std::int32_t> items;  // key -> entry number
  std::vector<std::string> created;
};

// The seam passes the manager as an untyped pointer; this turns it back into the fake.
FakeManager* fake(void* m) { return static_cast<FakeManager*>(m); }

MATERIAL_SECTION_SEAM fake_seam() {
  MATERIAL_SECTION_SEAM s{};
  s.entry_count = [](void* m) { return static_cast<int>(fake(m)->entries.size()); };
  s.entry_used = [](void* m, int i, MATERIAL_ENTRY_INFO* out) {
    *out = fake(m)->entries[static_cast<std::size_t>(i)].info;
    return fake(m)->entries[static_cast<std::size_t>(i)].used ? 1 : 0;
  };
  s.entry_set_number = [](void* m, int i, std::int32_t n) { fake(m)->entries[static_cast<std::size_t>(i)].number = n; };
  // Writes the bare data, with no length of its own; the length in front of it comes from the
  // section writer.
  s.item_write = [](void* m, int i, BFS* st) {
    const std::string& d = fake(m)->entries[static_cast<std::size_t>(i)].data;
    return bfs_write(st, static_cast<std::uint32_t>(d.size()), d.data());
  };
  s.find_by_name = [](void*, const char* name) { return std::string(name) == "Дуб" ? 40 : 0; };
  s.find_item = [](void* m, const char* key) {
    const auto it = fake(m)->items.find(key);
    return it == fake(m)->items.end() ? 0 : it->second;
  };
  // Must consume exactly the given length from the stream, or the next entry would be read from
  // the wrong place. A short read gives 0, and the first item created gets 101.
  s.create_item = [](void* m, const char* key, const char*, const char*, int, BFS* st, std::uint32_t length) {
    std::string data(length, '\0');
    if (bfs_read(st, data.data(), length) != length) return 0;
    fake(m)->created.push_back(std::string(key) + "=" + data);
    return static_cast<std::int32_t>(100 + fake(m)->created.size());
  };
  return s;
}

class MaterialsTest : public ::testing::Test {
 protected:
  // The seam is global, so it is emptied for the next test.
  void TearDown() override { material_section_seam = {}; }
  test_capture::Capture capture_;
};

TEST_F(MaterialsTest, WithoutAManagerTheSectionIsItsEndByte) {
  MemStream s;
  material_marks_clear(nullptr);
  ASSERT_EQ(material_section_write(nullptr, s.get()), 1);
  EXPECT_EQ(s.bytes(), Bytes{0});
  s.rewind();
  EXPECT_EQ(material_section_read(nullptr, s.get(), 13636), 1);
  EXPECT_EQ(material_number_map(1), 0);
  MemStream old(Bytes{7});
  EXPECT_EQ(material_section_read(nullptr, old.get(), 13635), 1);  // no section before 13636
  EXPECT_EQ(bfs_tell(old.get()), 0u);
}

TEST_F(MaterialsTest, PicturesComeFirstAndEachItemCarriesItsLength) {
  material_section_seam = fake_seam();
  FakeManager m;
  // The first number of an entry is written as its kind byte. The picture stands third in the list
  // on purpose, so that moving it to the front is visible in the output.
  m.entries = {
      {{1, 0, 0, "Дуб", nullptr, nullptr}, true, ""},
      {{3, 1, 0, "Lib", "Plit_Дсп", "ДСП 16", }, true, "abcd"},
      {{2, 1, 1, nullptr, "wood.png", "Текстура"}, true, "PNG"},
      {{1, 0, 0, "Лишний", nullptr, nullptr}, false, ""},
  };
  MemStream s;
  ASSERT_EQ(material_section_write(&m, s.get()), 1);
  Bytes want;
  put_u8(want, 2);
  put_string(want, "wood.png");
  put_string(want, "Текстура");
  // Item kind 4 for the picture, then a 32-bit length of 3 and the data. The library item further
  // down uses kind 5 in the same form, while a plain name has neither.
  put_u8(want, 4);
  put_u32(want, 3);
  want.insert(want.end(), {'P', 'N', 'G'});
  put_u8(want, 1);
  put_string(want, "Дуб");
  put_u8(want, 3);
  put_string(want, "Lib");
  put_string(want, "Plit_Дсп");
  put_string(want, "ДСП 16");
  put_u8(want, 5);
  put_u32(want, 4);
  want.insert(want.end(), {'a', 'b', 'c', 'd'});
  put_u8(want, 0);
  EXPECT_EQ(s.bytes(), want);
  // Numbers follow the order of writing, not of the list: the picture is 1, "Дуб" 2 and the
  // library item 3. The unused entry keeps -1.
  EXPECT_EQ(m.entries[2].number, 1);
  EXPECT_EQ(m.entries[0].number, 2);
  EXPECT_EQ(m.entries[1].number, 3);
  EXPECT_EQ(m.entries[3].number, -1);

  // Read back: the picture's item exists under its folder and is not made again.
  FakeManager r;
  // The key joins the folder prefix and the picture's file name. Since it is found, its three data
  // bytes have to be passed over for the following entries to be read properly.
  r.items["Rt.Tx.wood.png"] = 7;
  s.rewind();
  ASSERT_EQ(material_section_read(&r, s.get(), 13638), 1);
  EXPECT_EQ(r.created, (std::vector<std::string>{"Rt.Plit_Дсп=abcd"}));
  EXPECT_EQ(material_number_map(1), 7);
  // A plain name goes through find_by_name, which answers 40 for "Дуб".
  EXPECT_EQ(material_number_map(2), 40);
  EXPECT_EQ(material_number_map(3), 101);
  // A number beyond those in the section maps to 0.
  EXPECT_EQ(material_number_map(4), 0);
}

TEST_F(MaterialsTest, AnUnknownKindOrItemKindFailsTheRead) {
  // In turn: kind 9, which is unknown; item kind 6, also unknown; and an item that declares 9 data
  // bytes with none following. The checks apply even with no manager to receive the items.
  for (const Bytes& b : {Bytes{9}, Bytes{2, 2, 'a', 0, 1, 0, 6, 0, 0, 0, 0, 0}, Bytes{2, 2, 'a', 0, 1, 0, 5, 9, 0, 0, 0}}) {
    MemStream s(b);
    s.get()->quiet_eof = 1;
    EXPECT_EQ(material_section_read(nullptr, s.get(), 13638), 0) << int(b[0]) << " " << b.size();
  }
}

}  // namespace

// Blobs of older scene files made current: old element records by kind
// (ends, lengths, placements), old tag-61 panel blobs (longer item records,
// numbered marks), and every case that must leave the blob as it was read.
#include "furniture/panels/blob_upgrade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/app/seams.h"
#include "core/files/bfs_le.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/blob_field.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/frame/hook_table.h"
#include "furniture/state/long_state.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "platform/libraries/boundary.h"
#include "scene/file/scene_file_state.h"

namespace blob_upgrade_test {

constexpr double kPi = std::numbers::pi;

// Little-endian bytes, written field by field.
struct Bytes {
  std::vector<std::uint8_t> b;
  template <typename T>
  Bytes& put(T v) {
    // The old size is taken before the resize, since it is where the new value starts. The type of
    // the argument decides how many bytes are written, which is why callers spell out std::int32_t
    // and the like.
    const std::size_t at = b.size();
    b.resize(at + sizeof(T));
    sf::image_put(b.data(), at, v);
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    b.resize(b.size() + n);
    return *this;
  }
  // A VMalloc'd blob with its u16 length in front.
  std::uint8_t* blob() const {
    // Two bytes more than the data, for the length in front; the stored length does not count
    // those two.
    auto* out = static_cast<std::uint8_t*>(VMalloc(static_cast<std::int32_t>(b.size()) + 2));
    sf::image_put(out, 0, static_cast<std::uint16_t>(b.size()));
    std::memcpy(out + 2, b.data(), b.size());
    return out;
  }
};

// Takes 26 bytes in the record: the two-byte type, then three doubles.
struct OldEnd {
  std::int16_t type = 0;
  double v[3] = {0, 0, 0};
};

// An old element record of 104 bytes.
Bytes old_record(std::int16_t kind, double w, double length, double a1, double a2, OldEnd a = {}, OldEnd d = {}) {
  Bytes r;
  // The second angle is stored before the first. Counted from the record's start, the width is at
  // 4, the length at 20, a2 at 28 and a1 at 36; the two ends follow at 44 and 70.
  r.put(kind).zeros(2).put(w).zeros(8).put(length).put(a2).put(a1);
  r.put(a.type);
  for (double v : a.v) r.put(v);
  r.put(d.type);
  for (double v : d.v) r.put(v);
  // The fields end at byte 96, so 8 zero bytes bring the record to 104.
  return r.zeros(104 - r.b.size());
}

// Sets up what the upgrade reads besides the blob: a number parser, one template for each long
// kind and the scene reader's format code. These are global, so TearDown puts back the parser and
// reader state and resets the templates.
class BlobUpgradeTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    if (HasFatalFailure()) return;
    saved_eval_ = app_seams.mac_eval_number_arg;
    app_seams.mac_eval_number_arg = [](const char* text, double* value, int) {
      char* end = nullptr;
      *value = std::strtod(text, &end);
      // Succeeds only when the whole text is a number: "12" gives 1, while an empty text or "12x"
      // gives 0.
      return end != text && !*end ? 1 : 0;
    };
    // Indexed by the old record's kind: 1 and 2 are panels, 3 a profile and 4 a balustrade. The
    // table needs an entry for every long kind, as the loop runs to LONG_KIND_COUNT.
    const int kinds[] = {1, 1, 1, 2, 4, 2, 2, 4, 2, 2};
    for (int k = 0; k < LONG_KIND_COUNT; ++k) {
      ElemDesc& t = furn_long_state.templates[k];
      // With the index as sub-kind, a test can tell from the upgraded description which template
      // was used.
      t.kind = kinds[k], t.sub_kind = k;
      if (t.kind == ELEM_PANEL) {
        // Differs from the 300 in the panel records, so the tests can see that the template's
        // width is kept and the record's is not copied.
        t.panel.sizes[1] = 600;
        t.panel.corners[1].cut.type = 3;  // cleared by the upgrade
      }
      // Set so that a square start reads back as 0 only if the upgrade really writes the field.
      if (t.kind == ELEM_PROFILE) t.profile.start.mitre = 1;
    }
    old_state_ = scene_file_state.scene_reader;
    // Old element records are converted at this code; 13636 is already too new, as a later test
    // shows.
    reader().code = 13635;
  }
  void TearDown() override {
    // A fault left armed by a test that stopped early would otherwise fire in a later one.
    plat::fault_clear();
    scene_file_state.scene_reader = old_state_;
    app_seams.mac_eval_number_arg = saved_eval_;
    furn_long_state_reset();
    ElemTest::TearDown();
  }
  static SCENE_READER_STATE& reader() { return scene_file_state.scene_reader; }

  // A group of one line member with its own frame turned 90 degrees about z
  // and moved to (100, 200, 0), carrying the blob.
  ENT_HEADER* profile_object(const Bytes& blob) {
    ENT_HEADER* g = keep(composite(OT_GROUP));
    add(g, line({0, 0, 0}, {1, 0, 0}));
    // The rows are stored one after another, so elements 3 and 7 are the shift in x and y, and the
    // 1 in element 4 points the object's own x along world y.
    const MAT4 m{{0, -1, 0, 100, 1, 0, 0, 200, 0, 0, 1, 0, 0, 0, 0, 1}};
    ent_data_as<COMPOSITE_DATA>(g)->placement = m;
    g->blob = blob.blob();
    return g;
  }
  ENT_HEADER* panel_object(const Bytes& blob) {
    ENT_HEADER* g = panel_group();
    g->blob = blob.blob();
    return g;
  }
  static const MAT4& placement(const ENT_HEADER* g) { return ent_data_as<COMPOSITE_DATA>(g)->placement; }
  // The result is 1 even where the blob is left alone, so tests must look at the blob itself to
  // see whether it changed. The address of the pointer is passed because the upgrade may put a new
  // blob there.
  static void upgrade(ENT_HEADER* e) { EXPECT_EQ(UpgradeElementBlob(e, &e->blob), 1); }
  // The upgraded description read back.
  static ElemDesc read(ENT_HEADER* e) {
    ElemDesc d;
    EXPECT_TRUE(ElemDescFromObject(e, &d, 0));
    return d;
  }
  // The kind is a 32-bit word at byte 16 of the id.
  static std::int32_t kind_word(const ObjId& id) { return sf::image_get<std::int32_t>(id.data(), 16); }

  SCENE_READER_STATE old_state_;
  int (*saved_eval_)(const char*, double*, int) = nullptr;
};

TEST_F(BlobUpgradeTest, ProfileEndsBecomeMitresAndAnObtuseStartLengthensAndMovesBack) {
  // For an end 30 degrees past square the extra length is 40 * tan(30°), about 23.09. An obtuse
  // start makes the profile 1023.09 long and moves it back by 23.09, so that its finish stays in
  // place; an obtuse finish lengthens it without a move.
  const double w = 40, L = 1000, t = std::tan(kPi / 6);
  struct Case {
    double a1, a2;
    std::int32_t start_mitre, finish_mitre;
    double start_angle, finish_angle, length, shift;  // shift along the object's own x
  } cases[] = {
      {kPi / 2, kPi / 2, 0, 0, 0, 0, L, 0},
      {kPi / 2 + kPi / 6, kPi / 2, 1, 0, kPi / 6, 0, L + w * t, -w * t},
      {kPi / 2, kPi / 2 + kPi / 6, 0, 1, 0, -kPi / 6, L + w * t, 0},
      {kPi / 2 - kPi / 6, kPi / 2 - kPi / 6, 1, 1, -kPi / 6, kPi / 6, L, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a1);
    ENT_HEADER* e = profile_object(old_record(3, w, L, c.a1, c.a2));
    upgrade(e);
    ElemDesc d = read(e);
    EXPECT_EQ(d.kind, ELEM_PROFILE);
    EXPECT_EQ(d.sub_kind, 3);
    EXPECT_EQ(d.profile.start.mitre, c.start_mitre);
    EXPECT_EQ(d.profile.finish.mitre, c.finish_mitre);
    EXPECT_NEAR(d.profile.start.angle, c.start_angle, 1e-12);
    EXPECT_NEAR(d.profile.finish.angle, c.finish_angle, 1e-12);
    EXPECT_NEAR(d.profile.length, c.length, 1e-9);
    // Own x is world y here.
    EXPECT_NEAR(placement(e)[3], 100, 1e-9);
    // The shift along own x shows up in world y because of the quarter turn; the x shift checked
    // above must stay at 100.
    EXPECT_NEAR(placement(e)[7], 200 + c.shift, 1e-9);
    EXPECT_NEAR(placement(e)[4], 1, 1e-12);
  }
}

TEST_F(BlobUpgradeTest, PanelEndsBecomeCornerCutsAndEndTypesMarkTheirCorners) {
  // tan(45°) is 1, so each slanted end cuts 300 off its corner, and two obtuse ends make the 2000
  // panel 2600 long.
  const double w = 300, L = 2000, s = std::tan(kPi / 4);
  struct Case {
    double a1, a2;
    // Here a belongs to the finish and d to the start, the reverse of what the order of a1 and a2
    // suggests.
    OldEnd a, d;
    // The start has corners 0 and 3, the finish 1 and 2. In the third case finish type 3 turns
    // corner 2 into type 5 with 7, while start type 2 turns both start corners into type 4, corner
    // 3 with its first value 5 and corner 0 with its second value 6.
    std::int32_t types[4];
    double first[4];
    double length;
  } cases[] = {
      // Both ends obtuse: cuts at corners 0 and 1, the panel longer by both.
      {3 * kPi / 4, 3 * kPi / 4, {}, {}, {1, 1, 0, 0}, {w * s, w * s, 0, 0}, L + 2 * w * s},
      // Both acute: cuts at corners 3 and 2, the length as it was.
      {kPi / 4, kPi / 4, {}, {}, {0, 0, 1, 1}, {0, 0, w * s, w * s}, L},
      // A 3 at the finish, D 2 at the start.
      {kPi / 4, kPi / 4, {3, {7, 8, 9}}, {2, {5, 6, 0}}, {4, 0, 5, 4}, {6, 0, 7, 5}, L},
      // A 4 and D 4: corner type 2 on both, with their values.
      {kPi / 4, kPi / 4, {4, {7, 8, 9}}, {4, {5, 6, 1}}, {0, 0, 2, 2}, {0, 0, 7, 5}, L},
      // Square ends: end types are not applied.
      {kPi / 2, kPi / 2, {3, {7, 8, 9}}, {3, {5, 6, 0}}, {0, 0, 0, 0}, {0, 0, 0, 0}, L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types[0] * 1000 + c.types[2] * 10 + c.types[3]);
    ENT_HEADER* e = panel_object(old_record(1, w, L, c.a1, c.a2, c.a, c.d));
    upgrade(e);
    ElemDesc d = read(e);
    EXPECT_EQ(d.kind, ELEM_PANEL);
    EXPECT_EQ(d.sub_kind, 1);
    EXPECT_NEAR(d.panel.sizes[0], c.length, 1e-9);
    EXPECT_EQ(d.panel.sizes[1], 600);  // the template's width stays
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(d.panel.corners[k].cut.type, c.types[k]) << "corner " << k;
      EXPECT_NEAR(d.panel.corners[k].cut.v[0], c.first[k], 1e-9) << "corner " << k;
    }
    ElemDescFree(&d);
  }
  // The end type's second and third values go to the corner's other values.
  ENT_HEADER* e = panel_object(old_record(1, w, L, kPi / 4, kPi / 4, {6, {7, 8, 9}}, {}));
  upgrade(e);
  ElemDesc d = read(e);
  // Type 6 passes through unchanged, unlike 3 and 4, which became 5 and 2 above.
  EXPECT_EQ(d.panel.corners[2].cut.type, 6);
  EXPECT_EQ(d.panel.corners[2].cut.v[1], 8);
  EXPECT_EQ(d.panel.corners[2].cut.v[2], 9);
  ElemDescFree(&d);
}

TEST_F(BlobUpgradeTest, ObtuseStartAndWallPanelsMoveThePlacement) {
  const double w = 300, e = w * std::tan(kPi / 4);
  ENT_HEADER* start = panel_object(old_record(1, w, 2000, 3 * kPi / 4, kPi / 2));
  upgrade(start);
  // The panel's own x is world x here, so the move back by 300 appears in element 3.
  EXPECT_NEAR(placement(start)[3], -e, 1e-9);
  EXPECT_NEAR(placement(start)[7], 0, 1e-9);

  // Sub-kind 2: turned a quarter about x and lifted by the width along y.
  ENT_HEADER* wall = panel_object(old_record(2, w, 2000, kPi / 2, kPi / 2));
  upgrade(wall);
  const MAT4& m = placement(wall);
  // The top three rows of the matrix: own y now points along world z, own z along minus world y,
  // and the shift is 300 in y.
  const double expected[12] = {1, 0, 0, 0, 0, 0, -1, w, 0, 1, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], expected[i], 1e-9) << i;
  // Its square ends stay square (the template's corner cut cleared) and its length stays.
  ElemDesc d = read(wall);
  EXPECT_EQ(d.sub_kind, 2);
  EXPECT_EQ(d.panel.sizes[0], 2000);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(d.panel.corners[k].cut.type, 0) << "corner " << k;
  ElemDescFree(&d);
}

TEST_F(BlobUpgradeTest, ArticleGivesTheKindWordsAndBalustersTheirLength) {
  ENT_HEADER* rail = profile_object(old_record(4, 40, 1500, kPi / 2, kPi / 2));
  // The parser set in SetUp reads this as 12. The element's id gets the number and the material's
  // id its negative; without an article both words are 0, as the second half shows.
  set_text(rail, FA_Article, "12");
  upgrade(rail);
  ElemDesc d = read(rail);
  EXPECT_EQ(d.kind, ELEM_BALUSTRADE);
  EXPECT_EQ(d.rail.dims[RAIL_LENGTH], 1500);
  EXPECT_EQ(kind_word(d.element), 12);
  EXPECT_EQ(kind_word(d.rail.material), -12);

  ENT_HEADER* plain = profile_object(old_record(3, 40, 1500, kPi / 2, kPi / 2));
  upgrade(plain);
  d = read(plain);
  EXPECT_EQ(kind_word(d.element), 0);
  EXPECT_EQ(kind_word(d.profile.profile), 0);
}

TEST_F(BlobUpgradeTest, BlobsThatAreNotOldStayAsRead) {
  struct Case {
    const char* what;
    std::int32_t code, major, minor;
    Bytes blob;
    // Name of the fault point to arm, or null for none. The record in that case has an obtuse
    // start, which would move the object, so it also proves that the placement is untouched when
    // packing fails.
    const char* fault;
  } cases[] = {
      {"old kind above 8", 13635, 0, 0, old_record(9, 40, 1000, kPi / 2, kPi / 2), nullptr},
      {"negative old kind", 13635, 0, 0, old_record(-1, 40, 1000, kPi / 2, kPi / 2), nullptr},
      {"too short for an old record", 13635, 0, 0, Bytes().put(std::int16_t{3}).zeros(60), nullptr},
      {"a newer format", 13636, 0, 0, old_record(3, 40, 1000, kPi / 2, kPi / 2), nullptr},
      {"a producer version", 13635, 6, 0, old_record(3, 40, 1000, kPi / 2, kPi / 2), nullptr},
      {"the pack fails", 13635, 0, 0, old_record(3, 40, 1000, 3 * kPi / 4, kPi / 2), "furn.blob.upgrade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reader().code = c.code;
    reader().writer_version[0] = c.major, reader().writer_version[1] = c.minor;
    if (c.fault) plat::fault_arm(c.fault, E_FAIL);
    ENT_HEADER* e = profile_object(c.blob);
    const std::uint8_t* before = e->blob;
    // Copied because an equal pointer alone would not reveal an edit made in place; the 2 covers
    // the length in front.
    const std::vector<std::uint8_t> bytes(e->blob, e->blob + c.blob.b.size() + 2);
    const MAT4 place = placement(e);
    upgrade(e);
    // The armed fault must have been used up; otherwise the case would pass without packing ever
    // being tried.
    EXPECT_FALSE(plat::fault_pending());
    // Fatal on a mismatch, since the next check reads through the pointer.
    ASSERT_EQ(e->blob, before);
    EXPECT_EQ(std::vector<std::uint8_t>(e->blob, e->blob + bytes.size()), bytes);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(placement(e)[i], place[i]);
  }
  // Another object's blob of the same bytes: the core's own, left alone.
  reader().code = 13635;
  // Code and version are put back to values that allow an upgrade, so the object's type is the one
  // thing left to stop it.
  reader().writer_version[0] = 0;
  ENT_HEADER* path = keep(composite(OT_PATH));
  path->blob = old_record(3, 40, 1000, kPi / 2, kPi / 2).blob();
  const std::uint8_t* path_blob = path->blob;
  upgrade(path);
  EXPECT_EQ(path->blob, path_blob);
  EXPECT_EQ(sf::image_get<std::int16_t>(path->blob, 2), 3);

  ENT_HEADER* none = profile_object(Bytes().zeros(2));
  // Covers an object with no blob at all: the upgrade must accept null and leave it null.
  mem_free_null(&none->blob);
  upgrade(none);
  EXPECT_EQ(none->blob, nullptr);
}

// An old panel blob: header, lists of 60-, 64-, 32- and 12-byte items, note.
Bytes old_panel(const std::vector<std::int32_t>& mark_firsts, std::uint16_t tag = 61) {
  Bytes b;
  b.put(tag).put(std::int32_t{77}).put(std::int32_t{3}).put(std::int32_t{2}).put(std::int32_t{2});
  b.put(18.0).put(90.0);
  // One slot of 60 bytes: three integers and the six doubles 10 to 60. The last becomes the angle
  // and the integer 9 the position.
  b.put(std::int32_t{1}).put(std::int32_t{4}).put(std::int32_t{1}).put(std::int32_t{9});
  for (int i = 0; i < 6; ++i) b.put(10.0 * (i + 1));
  // One butt of 64 bytes: four integers, three doubles and 24 zero bytes.
  b.put(std::int32_t{1}).put(std::int32_t{0}).put(std::int32_t{2}).put(std::int32_t{1}).put(std::int32_t{2});
  b.put(1.5).put(2.0).put(0.0).zeros(24);
  // One fixing of 32 bytes: four integers and two doubles, the second of which is the 64 checked
  // later.
  b.put(std::int32_t{1}).put(std::int32_t{5}).put(std::int32_t{1}).put(std::int32_t{2}).put(std::int32_t{0});
  b.put(37.0).put(64.0);
  b.put(static_cast<std::int32_t>(mark_firsts.size()));
  for (std::int32_t f : mark_firsts) b.put(f).put(std::int32_t{4}).put(std::int32_t{99});
  // The note is its length and then single bytes, without a closing zero.
  b.put(std::int32_t{3}).put('a').put('b').put('c');
  return b;
}

TEST_F(BlobUpgradeTest, OldPanelBlobsGetLongerItemsAndNumberedMarks) {
  reader().code = 13640;
  // Panel blobs are converted for writer version 7.3; 7.4 and 7.5 must be left as they are.
  reader().writer_version[0] = 7, reader().writer_version[1] = 3;
  ENT_HEADER* e = panel_object(old_panel({1, 0, 0, 1}));
  upgrade(e);
  PanelDesc d;
  ASSERT_TRUE(PanelDescReadBlob61(e, &d, 1));
  EXPECT_EQ(d.material, 77);
  EXPECT_EQ(d.thickness, 18);
  ASSERT_EQ(d.slots.size(), 1u);
  EXPECT_EQ(d.slots[0].position, 9);
  EXPECT_EQ(d.slots[0].angle, 60);
  EXPECT_EQ(d.slots[0].passes, 1);
  ASSERT_EQ(d.butts.size(), 1u);
  EXPECT_EQ(d.butts[0].size[0], 1.5);
  EXPECT_EQ(d.butts[0].option, 1);
  ASSERT_EQ(d.fixings.size(), 1u);
  EXPECT_EQ(d.fixings[0].second, 64);
  ASSERT_EQ(d.marks.size(), 4u);
  // A first value of 1 becomes face 5 and 0 becomes face 6. Marks are numbered from 0 within their
  // face, so 1, 0, 0, 1 gives 0, 0, 1, 1; a running number from 1 over the whole list goes into
  // the spare bytes.
  const std::int32_t keys[] = {5, 6, 6, 5};
  const std::int16_t second[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.marks[i].reference, 4);
    EXPECT_EQ(d.marks[i].face, keys[i]) << i;
    EXPECT_EQ(d.marks[i].key, second[i]) << i;
    EXPECT_EQ(sf::image_get<std::int16_t>(d.marks[i].spare.data(), 0), i + 1);
    EXPECT_EQ(d.marks[i].enabled, 1);
  }
  EXPECT_EQ(d.note, "abc");
}

TEST_F(BlobUpgradeTest, PanelBlobsThatCannotBeConvertedStay) {
  // The length in front is 16 bits wide, so a blob can't pass 65535 bytes: 5000 marks take 60000
  // before conversion and would take 100000 after it.
  struct Case {
    const char* what;
    std::int32_t minor;
    Bytes blob;
    const char* fault;
  } cases[] = {
      {"version 7.5", 5, old_panel({1, 0}), nullptr},
      {"version 7.4", 4, old_panel({1, 0}), nullptr},
      {"a foreign tag", 3, old_panel({1, 0}, 62), nullptr},
      {"cut short", 3, [] {
         Bytes b = old_panel({1, 0, 1});
         // Ten bytes remove the 7-byte note and the last 3 bytes of the final mark. The length in
         // front is written from the shortened data, so it is the mark count that no longer fits.
         b.b.resize(b.b.size() - 10);
         return b;
       }(), nullptr},
      // 5000 marks of 12 bytes fit the old blob; widened to 20 they do not.
      {"too long once converted", 3, old_panel(std::vector<std::int32_t>(5000, 1)), nullptr},
      {"the pack fails", 3, old_panel({1, 0}), "furn.blob.upgrade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reader().code = 13640;
    reader().writer_version[0] = 7, reader().writer_version[1] = c.minor;
    if (c.fault) plat::fault_arm(c.fault, E_FAIL);
    ENT_HEADER* e = panel_object(c.blob);
    const std::uint8_t* before = e->blob;
    const std::vector<std::uint8_t> bytes(e->blob, e->blob + c.blob.b.size() + 2);
    upgrade(e);
    EXPECT_FALSE(plat::fault_pending());
    ASSERT_EQ(e->blob, before);
    EXPECT_EQ(std::vector<std::uint8_t>(e->blob, e->blob + bytes.size()), bytes);
  }
}

TEST_F(BlobUpgradeTest, InstallFillsTheReadersSlot) {
  // Uninstalling must set the slot back to null, so that no later test finds the upgrade still
  // hooked in.
  blob_upgrade_install();
  EXPECT_NE(furn_later_slots.object_block_read, nullptr);
  blob_upgrade_uninstall();
  EXPECT_EQ(furn_later_slots.object_block_read, nullptr);
}

}  // namespace blob_upgrade_test

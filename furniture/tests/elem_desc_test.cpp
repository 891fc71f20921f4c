// Element descriptions: the blob of each kind written and read back, cut
// blobs, versions, the balustrade's optional ends, cut names, the panel part
// read from a panel group, building by kind and the named field positions.
#include "furniture/elements/elem_desc.h"

#include <gtest/gtest.h>

#include "furniture/elements/blob_field.h"
#include "furniture/tests/elem_desc_fixture.h"

namespace {

using furn_test::ElemTest;
using ElemDescTest = ElemTest;

// Builds an id whose bytes count up from seed: id_of(40) holds 40, 41, 42 and so on. Different
// seeds differ in the first byte already, so a field written or read in place of another shows up
// as unequal ids.
ObjId id_of(std::uint8_t seed) {
  ObjId id{};
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(seed + i);
  return id;
}

// Sets values only for the union of what the kind needs, on top of a freshly constructed
// description; nothing is cleared first. The default branch serves the balustrade. Some values,
// such as reference, editing and the second profile, are set only so that the round trip can show
// that the blob drops them.
void fill(ElemDesc* d, int kind) {
  d->kind = kind;
  d->sub_kind = 2;
  d->element = id_of(1);
  d->common_int = 17;
  d->common_real = 2.5;
  d->reference = {1, 2, 3};
  d->editing = 4;
  switch (kind) {
    case ELEM_PANEL:
      d->panel.material = id_of(40);
      d->panel.sizes[0] = 700, d->panel.sizes[1] = 450, d->panel.sizes[2] = 5, d->panel.sizes[3] = 6;
      d->panel.panel_int = 10;
      // Each side and corner gets values that depend on i, for example side values 0, 1.5, 3 and
      // 4.5, so records stored in the wrong order fail the comparison.
      for (int i = 0; i < 4; ++i) {
        d->panel.sides[i].value = i * 1.5;
        d->panel.sides[i].attach.flags = ATTACH_PROFILE;
        d->panel.sides[i].attach.profile = id_of(static_cast<std::uint8_t>(60 + i));
        d->panel.corners[i].cut = ElemCornerCut{i, {1, 2, 3, 4.0 + i}};
        d->panel.corners[i].attach.extra[39] = static_cast<std::uint8_t>(i);
      }
      break;
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE:
      d->profile.profile = id_of(80);
      d->profile.second = id_of(90);
      d->profile.start = ElemEnd{1, 0.785, {}};
      d->profile.finish = ElemEnd{0, 0, {}};
      d->profile.length = 1234;
      // Both profile kinds get a length and an arc; expect_same then compares only the one that
      // belongs to the kind.
      d->profile.arc[0] = 800, d->profile.arc[1] = 50, d->profile.arc[2] = 1;
      break;
    default:
      d->rail.material = id_of(100);
      // The dims run 10, 20 up to 100. The cut test below relies on the last being 100.
      for (int i = 0; i < 10; ++i) d->rail.dims[i] = 10.0 * (i + 1);
      d->rail.run_form = 1;
      d->rail.start = ElemEnd{1, 0.5, {}};
      d->rail.finish = ElemEnd{1, -0.5, {}};
      break;
  }
}

// Compares only what a blob is expected to carry. The reference, the editing value and the second
// profile are left out here because reading does not bring them back; RoundTripAndCuts checks them
// on its own.
void expect_same(const ElemDesc& a, const ElemDesc& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.sub_kind, b.sub_kind);
  EXPECT_EQ(a.element, b.element);
  EXPECT_EQ(a.common_int, b.common_int);
  EXPECT_EQ(a.common_real, b.common_real);
  if (a.kind == ELEM_PANEL) {
    EXPECT_EQ(a.panel.material, b.panel.material);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(a.panel.sizes[i], b.panel.sizes[i]);
      EXPECT_EQ(a.panel.sides[i], b.panel.sides[i]);
      EXPECT_EQ(a.panel.corners[i], b.panel.corners[i]);
    }
    EXPECT_EQ(a.panel.panel_int, b.panel.panel_int);
  } else if (a.kind == ELEM_BALUSTRADE) {
    EXPECT_EQ(a.rail.material, b.rail.material);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.rail.dims[i], b.rail.dims[i]);
    EXPECT_EQ(a.rail.run_form, b.rail.run_form);
    EXPECT_EQ(a.rail.start, b.rail.start);
    EXPECT_EQ(a.rail.finish, b.rail.finish);
  } else {
    EXPECT_EQ(a.profile.profile, b.profile.profile);
    EXPECT_EQ(a.profile.start, b.profile.start);
    EXPECT_EQ(a.profile.finish, b.profile.finish);
    if (a.kind == ELEM_PROFILE) {
      EXPECT_EQ(a.profile.length, b.profile.length);
    } else {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(a.profile.arc[i], b.profile.arc[i]);
    }
  }
}

// The test parameter is the element kind itself. Objects from holder are kept by the fixture and
// destroyed in TearDown.
class ElemKinds : public ElemDescTest, public ::testing::WithParamInterface<int> {
 protected:
  // The object an element of the kind is read from: a panel group for panels.
  ENT_HEADER* holder(int kind) { return kind == ELEM_PANEL ? panel_group() : keep(composite(OT_GROUP)); }
};

// Writes a filled description to an object, reads it back, then repeats the read with the blob cut
// to each shorter length. The uncut blob stays on o as the source of the copies, while a second
// object receives them.
TEST_P(ElemKinds, RoundTripAndCuts) {
  const int kind = GetParam();
  ENT_HEADER* o = holder(kind);
  ElemDesc d;
  fill(&d, kind);
  ASSERT_EQ(ElemDescToBlob(o, &d), 1);
  EXPECT_TRUE(IsObjElemDescBlob(o));
  EXPECT_EQ(blob_length(o), ELEM_BLOB_LENGTHS[kind]);

  ElemDesc back;
  ASSERT_EQ(ElemDescFromObject(o, &back, 0), 1);
  expect_same(d, back);
  // Reading sets filled by itself. The next three checks cover fields that fill gave other values
  // but the blob does not keep: editing was 4 and comes back as 0.
  EXPECT_EQ(back.filled, 1);
  EXPECT_EQ(back.editing, 0);
  EXPECT_EQ(back.reference.x, 0);
  EXPECT_EQ(back.profile.second, ObjId{});
  if (kind == ELEM_PANEL) {
    EXPECT_EQ(back.panel_part.section.thickness, 16);  // the Panel member's section
  }
  ElemDescFree(&back);

  // Every shorter blob fails, but a balustrade without its end records
  // reads, and a panel's last four bytes are never read.
  ENT_HEADER* cut = holder(kind);
  // n counts the bytes after the two-byte length word. It starts at 2, which leaves just the
  // version word, and stops one short of the full length because that case was read above.
  for (std::int32_t n = 2; n < blob_length(o); ++n) {
    blob_replace(cut, cut_blob(o->blob, n));
    ElemDesc part;
    const bool no_ends = kind == ELEM_BALUSTRADE && n == 146;
    // For a panel, 922 is where the last four bytes begin, so a cut there or later still reads,
    // while 921 fails.
    const bool reads = no_ends || (kind == ELEM_PANEL && n >= 922);
    EXPECT_EQ(ElemDescFromObject(cut, &part, 0), reads ? 1 : 0) << n;
    if (no_ends) {
      // The ends must come back as default values, not as the 0.5 and -0.5 angles that were
      // written. The tenth dim, 100, is still read because it lies before byte 146.
      EXPECT_EQ(part.rail.start, ElemEnd{});
      EXPECT_EQ(part.rail.finish, ElemEnd{});
      EXPECT_EQ(part.rail.dims[9], 100);
    }
    ElemDescFree(&part);
  }
}
// These are the raw kind numbers, also used to index ELEM_BLOB_LENGTHS. A description of no kind
// is covered in VersionsAndRefusals.
INSTANTIATE_TEST_SUITE_P(Kinds, ElemKinds, ::testing::Values(1, 2, 3, 4));

TEST_F(ElemDescTest, VersionsAndRefusals) {
  ENT_HEADER* o = keep(composite(OT_GROUP));
  ElemDesc d;
  fill(&d, ELEM_PROFILE);
  ASSERT_EQ(ElemDescToBlob(o, &d), 1);
  // Each case overwrites one value in a good profile blob: at is the offset from the start of the
  // blob, length word included, width the number of bytes, and ok the expected answer of the read.
  struct Case {
    int at;
    std::int32_t width;
    std::int32_t value;
    int ok;
  } const cases[] = {
      {2, 2, 59, 1}, {2, 2, 61, 0}, {2, 2, 62, 0}, {4, 4, 0, 0}, {4, 4, 5, 0}, {8, 4, 11, 0}, {8, 4, 10, 1},
  };
  // Every case patches its own full-length copy and puts it on a new object, so no case sees the
  // change of an earlier one.
  for (const Case& c : cases) {
    std::uint8_t* b = cut_blob(o->blob, blob_length(o));
    // The type of the value selects how many bytes image_put writes, so the cast is needed:
    // without it four bytes would go in and overwrite the value at offset 4.
    if (c.width == 2) sf::image_put(b, static_cast<std::size_t>(c.at), static_cast<std::uint16_t>(c.value));
    else sf::image_put(b, static_cast<std::size_t>(c.at), c.value);
    ENT_HEADER* e = keep(composite(OT_GROUP));
    blob_replace(e, b);
    ElemDesc back;
    EXPECT_EQ(ElemDescFromObject(e, &back, 0), c.ok) << c.at << " " << c.value;
    // This check is stricter than reading: a blob of version 59 can be read but is not recognised
    // by IsObjElemDescBlob, which accepts only 60 among these cases.
    if (c.at == 2) {
      EXPECT_EQ(IsObjElemDescBlob(e), c.value == 60);
    }
  }
  // A panel blob on an object that is no group, and a kind-0 description.
  ElemDesc panel;
  fill(&panel, ELEM_PANEL);
  // Writing does not look at the object's type, so the panel blob goes onto a path; it is the read
  // that refuses it.
  ENT_HEADER* brep_like = keep(composite(OT_PATH));
  ASSERT_EQ(ElemDescToBlob(brep_like, &panel), 1);
  ElemDesc back;
  EXPECT_EQ(ElemDescFromObject(brep_like, &back, 0), 0);
  ElemDescFree(&back);
  ElemDesc none;
  EXPECT_EQ(ElemDescToBlob(o, &none), 0);
  // 142 is the length of the profile blob written at the start of the test, so the refused write
  // did not touch it.
  EXPECT_EQ(blob_length(o), 142);  // the old blob stays
}

// The names come from the CutColl attribute, not from the blob. The text is split at each bar into
// four names: parts beyond the fourth are dropped, missing ones are empty, and a part of 70
// characters is cut to 63 without disturbing the one after it.
TEST_F(ElemDescTest, CutNamesFromAttribute) {
  const std::string seventy(70, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> names;
  } const cases[] = {
      {"a|b|c|d|e|f", {"a", "b", "c", "d"}},
      {seventy + "|k", {std::string(63, 'x'), "k", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    ENT_HEADER* g = panel_group();
    ElemDesc d;
    fill(&d, ELEM_PANEL);
    ASSERT_EQ(ElemDescToBlob(g, &d), 1);
    ASSERT_TRUE(obj_set_attr(blk_find_by_name("CutColl"), g, c.text.c_str()));
    ElemDesc back;
    // The last argument is 1 here, where the other reads in these tests pass 0.
    ASSERT_EQ(ElemDescFromObject(g, &back, 1), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.panel.cut_names[i], c.names[static_cast<std::size_t>(i)]) << c.text;
    ElemDescFree(&back);
  }
}

TEST_F(ElemDescTest, PanelPartFromGroupMember) {
  // The panel group as first member: the panel part is its description.
  ENT_HEADER* outer = keep(composite(OT_GROUP));
  ENT_HEADER* inner = add(outer, composite(OT_GROUP));
  add(inner, panel(500, 300));
  PanelDesc part;
  // 55 marks the description stored on the inner group, so finding it in panel_part shows where
  // that part was read from.
  part.material = 55;
  ASSERT_EQ(PanelDescToBlob(inner, &part), 1);
  ElemDesc d;
  fill(&d, ELEM_PANEL);
  ASSERT_EQ(ElemDescToBlob(outer, &d), 1);
  ElemDesc back;
  ASSERT_EQ(ElemDescFromObject(outer, &back, 0), 1);
  EXPECT_EQ(back.panel_part.material, 55);
  // The test never gives part a size, so this height comes from the 500 by 300 panel inside the
  // inner group.
  EXPECT_DOUBLE_EQ(back.panel_part.height(), 300);
  ElemDescFree(&back);
  ElemDescFree(&back);  // nothing left to free twice
}

TEST_F(ElemDescTest, ProfileBuildWrapsAndMovesPlacement) {
  ElemDesc d;
  fill(&d, ELEM_PROFILE);
  EXPECT_EQ(ElemDescToObject(&d), nullptr);  // no builder yet
  elem_builders.profile = [](ElemDesc*) {
    ENT_HEADER* body = ElemTest::composite(OT_GROUP);
    // A value that can be recognised later, both on the wrapping group and on the body.
    ent_data_as<COMPOSITE_DATA>(body)->placement[7] = 40;
    return body;
  };
  ENT_HEADER* made = ElemDescToObject(&d);
  // The builder table is reset before any assertion can leave the test, so the test's builder is
  // not left behind for others.
  elem_builders = ElemBuilders{};
  ASSERT_NE(made, nullptr);
  // Kept only after the null check, because TearDown destroys every pointer in the list.
  keep(made);
  ASSERT_EQ(made->type, OT_GROUP);
  EXPECT_TRUE(IsObjElemDescBlob(made));
  ENT_HEADER* body = ent_data_as<COMPOSITE_DATA>(made)->members.first;
  ASSERT_NE(body, nullptr);
  // The group takes the placement; its member stays where it was.
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(made)->placement[7], 40);
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(body)->placement[7], 40);
  // A line with no description is not wrapped. The line is passed through keep so that the fixture
  // still destroys it.
  EXPECT_EQ(ElemWrapInGroup(keep(line({0, 0, 0}, {1, 0, 0})), nullptr), nullptr);
}

TEST(ElemFields, NamedPositions) {
  // Checks the lookup both ways: the name must give the offset, and the offset must give the same
  // field entry.
  struct Case {
    const char* name;
    std::int32_t offset;
  } const cases[] = {{"kind", 0}, {"material", 64}, {"sizes", 84}, {"sides", 120}, {"corners", 476}};
  for (const Case& c : cases) {
    const ElemField* f = elem_field_named(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->offset, c.offset);
    EXPECT_EQ(elem_field_at(c.offset), f);
  }
  // Four side records of 89 starting at 120 end at 476, exactly where corners begins. Four corner
  // records of 117 end at 944, past the last field, so the next lookup finds nothing.
  EXPECT_EQ(elem_field_at(120 + 4 * 89), elem_field_named("corners"));
  EXPECT_EQ(elem_field_at(476 + 4 * 117), nullptr);
  EXPECT_STREQ(panel_work_field_at(394)->name, "band_id");
  EXPECT_STREQ(panel_work_field_at(401)->name, "band_colour");
  EXPECT_EQ(panel_work_field_at(406), nullptr);
}

}  // namespace

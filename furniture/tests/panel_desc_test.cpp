// Panel descriptions: the tag-61 blob written and read back, cut blobs and
// oversized counts refused with nothing kept, and the fill from a panel group.
#include "furniture/panels/panel_desc.h"

#include <gtest/gtest.h>

#include "core/files/bfs_le.h"
#include "furniture/elements/blob_field.h"
#include "furniture/tests/elem_desc_fixture.h"

namespace {

using furn_test::ElemTest;
using PanelDescTest = ElemTest;

// Two slots, one butt, three fixings (the second of kind 0) and a note of
// four Cyrillic letters.
void fill(PanelDesc* d) {
  // Nearly all the values differ from zero, and the two slots differ from each other, so a field
  // that is skipped or read from the wrong offset shows up in the comparison after a round trip.
  d->material = 123;
  d->material_source = 12;
  d->colour_mode = 2;
  d->shape = PANEL_BENT_ARC;
  d->thickness = 18;
  d->direction = 90;
  d->slots = {PanelSlot{1, 0, 3, 15, 4, 8, 25, 0, 0, 15}, PanelSlot{2, 1, 9, 30, 6, 10, 40, 200, 45, 1}};
  PanelButt butt{0, 2, 1, 2, {1.5, 2, 0}, {}, 7};
  // The rest of extra is zero from the braces above; the one set byte shows that the array itself
  // is carried through the blob.
  butt.extra[23] = 0x5A;
  d->butts = {butt};
  PanelDescAddFixing(d, 1, 2, 5, FIXING_FROM_END, 37, 64);
  // Kind 0 marks an empty fixing. It sits between two real ones so that dropping it on a store
  // also tests that the order of the others holds.
  PanelDescAddFixing(d, 1, 3, 0, 0, 10, 10);
  PanelDescAddFixing(d, 2, 1, 6, FIXING_OTHER_FACE, 50, 0);
  d->marks = {PanelMark{9, 4, 2, -3, {1, 2}, 1}};
  d->has_note = true;
  d->note = "\xC4\xF3\xE1\xE0";  // four Cyrillic letters in the program's code page
}

// Compares what fill() sets. Width, height, placement and section are left out, so equality here
// says nothing about them.
void expect_same(const PanelDesc& a, const PanelDesc& b) {
  EXPECT_EQ(a.material, b.material);
  EXPECT_EQ(a.material_source, b.material_source);
  EXPECT_EQ(a.colour_mode, b.colour_mode);
  EXPECT_EQ(a.shape, b.shape);
  EXPECT_EQ(a.thickness, b.thickness);
  EXPECT_EQ(a.direction, b.direction);
  EXPECT_EQ(a.slots, b.slots);
  EXPECT_EQ(a.butts, b.butts);
  EXPECT_EQ(a.fixings, b.fixings);
  EXPECT_EQ(a.marks, b.marks);
  EXPECT_EQ(a.has_note, b.has_note);
  EXPECT_EQ(a.note, b.note);
}

TEST_F(PanelDescTest, InitLeavesA600SquareRectangleWithNothingElse) {
  PanelDesc d;
  // Init is run on a filled description, since a fresh one could pass without Init clearing
  // anything. fill() leaves the size alone, hence the separate set_size.
  fill(&d);
  d.set_size(100, 200);
  PanelDescInit(&d);
  EXPECT_EQ(d.width(), 600);
  EXPECT_EQ(d.height(), 600);
  EXPECT_EQ(d.shape, PANEL_RECT);
  EXPECT_EQ(d.material, 0);
  EXPECT_EQ(d.thickness, 0);
  EXPECT_TRUE(d.slots.empty() && d.butts.empty() && d.fixings.empty() && d.marks.empty());
  EXPECT_FALSE(d.has_note);
  EXPECT_EQ(d.section.ops.count, 0);
  EXPECT_EQ(d.section.assigns.count, 0);
  // In the flat 4x4 matrix the indices 0, 5, 10 and 15 are the diagonal, so this expects the
  // identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(d.placement.m[i], i % 5 == 0 ? 1 : 0) << i;
}

TEST_F(PanelDescTest, BlobRoundTripDropsEmptyFixings) {
  ENT_HEADER* g = keep(composite(OT_GROUP));
  PanelDesc d;
  fill(&d);
  ASSERT_EQ(PanelDescToBlob(g, &d), 1);
  EXPECT_TRUE(IsObjBlob61(g));
  // The store edits the caller's description too: of the three fixings added, the one of kind 0 is
  // gone from d itself, which is why d can be compared with the copy read back.
  ASSERT_EQ(d.fixings.size(), 2u);
  EXPECT_EQ(d.fixings[1].kind, 6);  // order kept
  // 54 fixed bytes, 61 per slot, 65 per butt, 32 per fixing, 20 per mark and the note's text: 54 +
  // 122 + 65 + 64 + 20 + 4 = 329. The length leaves out the blob's first two bytes, so whole-blob
  // copies below take blob_length + 2.
  EXPECT_EQ(blob_length(g), 54 + 2 * 61 + 65 + 2 * 32 + 20 + 4);

  PanelDesc back;
  ASSERT_EQ(PanelDescReadBlob61(g, &back, 1), 1);
  expect_same(d, back);

  // Without storing items: the same answer, arrays empty.
  PanelDesc bare;
  ASSERT_EQ(PanelDescReadBlob61(g, &bare, 0), 1);
  EXPECT_TRUE(bare.slots.empty() && bare.butts.empty() && bare.fixings.empty() && bare.marks.empty());
  // The last argument governs the arrays only; the note is read either way.
  EXPECT_EQ(bare.note, d.note);

  // A store with a fixing of kind 0 more gives the same bytes.
  const std::vector<std::uint8_t> first(g->blob, g->blob + blob_length(g) + 2);
  PanelDescAddFixing(&back, 4, 4, 0, 0, 1, 1);
  ASSERT_EQ(PanelDescToBlob(g, &back), 1);
  EXPECT_EQ(std::vector<std::uint8_t>(g->blob, g->blob + blob_length(g) + 2), first);
}

TEST_F(PanelDescTest, CutBlobsAreRefusedWithNothingKept) {
  ENT_HEADER* g = keep(composite(OT_GROUP));
  PanelDesc d;
  fill(&d);
  ASSERT_EQ(PanelDescToBlob(g, &d), 1);
  const std::int32_t full = blob_length(g);
  // Takes off the note's four letters and its four-byte length: 329 - 8 = 321.
  const std::int32_t before_note = full - 4 - 4;  // an older blob ends behind the marks
  ENT_HEADER* cut = keep(composite(OT_GROUP));
  for (std::int32_t n = 2; n <= full; ++n) {
    blob_replace(cut, cut_blob(g->blob, n));
    // A new description for each cut, so nothing kept from an earlier length can hide or fake a
    // result.
    PanelDesc back;
    const int ok = PanelDescReadBlob61(cut, &back, 1);
    SCOPED_TRACE(n);
    // Only two lengths are whole: the one ending behind the marks, read as having no note, and the
    // full one. A cut inside the note's length or text is refused, and the arrays already passed
    // by then must come back empty.
    if (n == before_note || n == full) {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(back.has_note, n == full);
    } else {
      EXPECT_EQ(ok, 0);
      EXPECT_TRUE(back.slots.empty() && back.butts.empty() && back.fixings.empty() && back.marks.empty());
      EXPECT_FALSE(back.has_note);
    }
  }
}

TEST_F(PanelDescTest, OversizedCountsAndNotesAreRefused) {
  ENT_HEADER* g = keep(composite(OT_GROUP));
  PanelDesc d;
  // Exactly one slot, because the note offsets below count on it: slot count at 36, its 4 bytes,
  // 61 for the slot, then 12 for the butt, fixing and mark counts, which puts the note length at
  // 113.
  d.slots.push_back(PanelSlot{});
  d.has_note = true;
  d.note = "ab";
  ASSERT_EQ(PanelDescToBlob(g, &d), 1);
  struct Case {
    int at;  // offset from the blob's first byte
    std::int32_t value;
    int ok;
  } const cases[] = {
      {36, 0x7fffffff, 0},  // slot count
      {36, -1, 0},
      {36 + 4 + 61 + 12, 0, 1},  // note length 0: no note
      {36 + 4 + 61 + 12, 1000, 0},
  };
  for (const Case& c : cases) {
    // Each case alters one number in its own copy of the good blob. With the note length set to 0
    // the two letters stay behind it, and the read still succeeds.
    std::uint8_t* b = cut_blob(g->blob, blob_length(g));
    sf::image_put(b, static_cast<std::size_t>(c.at), c.value);
    ENT_HEADER* o = keep(composite(OT_GROUP));
    blob_replace(o, b);
    PanelDesc back;
    EXPECT_EQ(PanelDescReadBlob61(o, &back, 1), c.ok) << c.at << " " << c.value;
    EXPECT_FALSE(back.has_note);
    if (!c.ok) {
      EXPECT_TRUE(back.slots.empty());
    }
  }
}

TEST_F(PanelDescTest, FillFromPanelGroup) {
  // The group's FA_PanDir decides the direction: 0 gives -1, 2 gives 90 and 5 gives 0, whatever
  // was stored. With 3 the stored angle is used, limited to 0..360, so 400 becomes 360 and -5
  // becomes 0.
  struct Case {
    double pan_dir;
    double stored;
    double direction;
  } const cases[] = {{0, 45, -1}, {2, 45, 90}, {5, 45, 0}, {3, 400, 360}, {3, -5, 0}, {3, 45, 45}};
  for (const Case& c : cases) {
    ENT_HEADER* g = panel_group(700, 450);
    MAT4 m = model_test::identity();
    m[3] = 100;  // placement with a shift
    ent_data_as<COMPOSITE_DATA>(g)->placement = m;
    PanelDesc d;
    d.direction = c.stored;
    d.thickness = 16;
    ASSERT_EQ(PanelDescToBlob(g, &d), 1);
    // Set after the store, so the blob still holds the stored angle and the attribute has to win
    // at the fill.
    set_number(g, FA_PanDir, c.pan_dir);
    PanelDesc back;
    ASSERT_EQ(PanelDescFromObject(g, &back, 0), 1);
    EXPECT_EQ(back.direction, c.direction) << c.pan_dir;
    // The size comes from the panel group, as d was stored without setting one.
    EXPECT_DOUBLE_EQ(back.width(), 700);
    EXPECT_DOUBLE_EQ(back.height(), 450);
    EXPECT_EQ(back.outline_kind, 1000);
    EXPECT_EQ(back.placement[3], 100);
    EXPECT_EQ(back.section.thickness, 16);
    // A shared fill takes no uses of its own.
    PanelDesc shared;
    ASSERT_EQ(PanelDescFromObject(g, &shared, 1), 1);
    EXPECT_EQ(shared.section.view_only, 1);
  }
}

TEST_F(PanelDescTest, FillRefusals) {
  PanelDesc d;
  // A marker value: it tells a refusal that leaves the description alone (still 77) from one that
  // initialises it first (0).
  d.material = 77;
  // No tag-61 blob: untouched.
  EXPECT_EQ(PanelDescFromObject(panel_group(), &d, 0), 0);
  EXPECT_EQ(d.material, 77);
  // A group without a Panel member: initialised.
  ENT_HEADER* g = keep(composite(OT_GROUP));
  add(g, composite(OT_GROUP));
  PanelDesc stored;
  ASSERT_EQ(PanelDescToBlob(g, &stored), 1);
  EXPECT_EQ(PanelDescFromObject(g, &d, 0), 0);
  EXPECT_EQ(d.material, 0);
  EXPECT_EQ(d.shape, PANEL_RECT);
  // The blob is still found on the group, so the refusal above came from the missing panel and not
  // from a missing blob.
  EXPECT_EQ(FindObjWithBlob61(g), g);
}

TEST_F(PanelDescTest, FrameSlots) {
  panel_desc_install();
  ENT_HEADER* g = keep(composite(OT_GROUP));
  PanelDesc d;
  ASSERT_EQ(PanelDescToBlob(g, &d), 1);
  EXPECT_EQ(furn_neighbours.is_blob61(g), 1);
  EXPECT_EQ(furn_neighbours.is_blob61(panel_group()), 0);
  // Filled by hand so that the free call has something to clear in the shared CurPanelDesc.
  CurPanelDesc.slots.resize(3);
  CurPanelDesc.material = 9;
  furn_neighbours.panel_desc_free();
  EXPECT_TRUE(CurPanelDesc.slots.empty());
  EXPECT_EQ(CurPanelDesc.material, 0);
  panel_desc_uninstall();
}

}  // namespace

/*
 * Checks how object trees are drawn, erased, highlighted and transformed with no real view behind
 * them. The hooks in objops_views are swapped for lambdas that answer from one static record and
 * log into it, while five byte streams stand for the display lists. A test gives an object entries
 * in those lists, calls an operation, then compares the logged calls with the colour and hidden
 * bit read back from the bytes. Record, hooks and streams are set up afresh for each test, and the
 * entries have to exist before the operation, because it finds them through the positions stored
 * in the object.
 */
#include "scene/objops/objops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/containers/bstream.h"
#include "geom/model/o_handlers.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/objops/objops_seams.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

// What the views saw.
struct Views {
  // Bit s answers for slot s, so 0b0111 shows slots 0 to 2 and leaves slot 3 without redraws.
  unsigned shown = 0, rendered = 0;  // bit per slot
  int current = -1;
  int suppressed = 0;
  int released = 0;  // what release_entries answers
  // Differs from the 1 that the operations return when no hooks are set, so a 77 coming out of
  // obj_highlight or obj_erase_silent proves that the draw batch's own answer was passed on.
  int batch_result = 77;
  // Slot, object and code in call order. Tests compare the whole vector, so the order of slots and
  // of tree nodes is part of what they check.
  std::vector<std::tuple<int, ENT_HEADER*, int>> redraws;
  std::vector<ENT_HEADER*> releases, updates;
  int marks = 0;
  std::vector<char> batches;  // R D d r: redraw and draw batch begin, end
};
// The lambdas below capture nothing, so they reach their state through this function. The static
// outlives a test, which is why SetUp assigns a new record.
Views& v() {
  static Views s;
  return s;
}

// The hooks read the record when they are called, not when they are installed, so a test may
// change a mask or the current slot afterwards without installing them again.
void install_views() {
  objops_views.redraw_suppressed = [] { return v().suppressed; };
  // The shift binds tighter than the mask: with shown = 0b0111, slot 2 gives 1 and slot 3 gives 0.
  objops_views.slot_shown = [](int s) { return static_cast<int>(v().shown >> s & 1); };
  objops_views.slot_rendered = [](int s) { return static_cast<int>(v().rendered >> s & 1); };
  objops_views.current_slot = [] { return v().current; };
  objops_views.redraw_entry = [](int s, ENT_HEADER* o, int code) { v().redraws.emplace_back(s, o, code); };
  // The answer decides whether the views get marked: with 2 the erase test counts one mark for
  // each released object, with 0 it counts none.
  objops_views.release_entries = [](ENT_HEADER* o) {
    v().releases.push_back(o);
    return v().released;
  };
  objops_views.mark_all = [] { ++v().marks; };
  objops_views.update_rendered = [](ENT_HEADER* o) { v().updates.push_back(o); };
  objops_views.draw_batch_begin = [] { v().batches.push_back('D'); };
  objops_views.draw_batch_end = [] {
    v().batches.push_back('d');
    return v().batch_result;
  };
  objops_views.redraw_batch_begin = [] { v().batches.push_back('R'); };
  objops_views.redraw_batch_end = [] {
    v().batches.push_back('r');
    return 1;
  };
}

using Redraw = std::tuple<int, ENT_HEADER*, int>;

// Holds the five streams the entries live in. The hook table is reset both before and after a
// test, so no recording lambda stays behind for the next one.
class ObjopsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // Both are globals that keep the previous test's contents, so they start from defaults here. A
    // test that wants views calls four_views itself.
    v() = Views{};
    objops_views = OBJOPS_VIEWS{};
    // Other records before the entries; slot 0's first entry straddles its
    // list's first two chunks.
    const std::vector<std::uint8_t> filler(BSTREAM_PAYLOAD - 5, 0);
    // The long filler makes reads and writes of slot 0's first entry cross from one chunk to the
    // next. The three bytes in the other lists keep their first entries off the start, so code
    // that ignored the stored offset would hit filler instead.
    for (int i = 0; i < 5; ++i)
      ASSERT_TRUE(bstream_write(&lists_[i], i == 0 ? static_cast<std::int32_t>(filler.size()) : 3, filler.data()));
  }
  // The hooks go back to their defaults first, so nothing the base does while tearing down the
  // model is logged.
  void TearDown() override {
    objops_views = OBJOPS_VIEWS{};
    for (BSTREAM& s : lists_) bstream_free(&s);
    ModelTest::TearDown();
  }
  // Gives the object an entry in each of the five lists (colour, word 0x0041).
  void give_entries(ENT_HEADER* o, std::uint8_t colour) {
    // Indexes 0 to 3 are the view slots and 4 is the shared list that render_pos points into.
    // colours() and hidden() report in the same order. A failed assertion leaves this helper but
    // not the test that called it.
    for (int i = 0; i < 5; ++i) {
      // Taken before the write, because the stored position has to name the entry's first byte
      // rather than the end of it.
      const BSTREAM_POS p = bstream_tell(&lists_[i]);
      std::uint8_t bytes[DL_ENTRY_SIZE] = {};
      bytes[DL_ENTRY_COLOUR_AT] = colour;
      // A recognisable pattern in the low byte. hidden() expects it unchanged whether or not the
      // entry is hidden, so the hidden bit has to lie outside this byte.
      bytes[DL_ENTRY_WORD_AT] = 0x41;
      ASSERT_TRUE(bstream_write(&lists_[i], DL_ENTRY_SIZE, bytes));
      DL_POS& d = i < 4 ? o->view_pos[i] : o->render_pos;
      d = DL_POS{p.chunk, p.offset, 0};
    }
  }
  // Gives -1 where no entry can be read, a value no 8-bit colour can take. An object with only its
  // shared entry, coloured 12, reads as {-1, -1, -1, -1, 12}.
  static std::vector<int> colours(ENT_HEADER* o) {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) {
      std::uint8_t c = 0;
      std::uint16_t w = 0;
      out.push_back(dl_entry_read(i < 4 ? &o->view_pos[i] : &o->render_pos, &c, &w) ? c : -1);
    }
    return out;
  }
  // Meant for objects that have all five entries. The answer of the read is not looked at, and the
  // word starts as 0, which would not pass the 0x41 check.
  static std::vector<int> hidden(ENT_HEADER* o) {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) {
      std::uint8_t c = 0;
      std::uint16_t w = 0;
      dl_entry_read(i < 4 ? &o->view_pos[i] : &o->render_pos, &c, &w);
      EXPECT_EQ(w & 0xFF, 0x41) << "the other bits of the word are kept";
      out.push_back(w & DL_ENTRY_HIDDEN ? 1 : 0);
    }
    return out;
  }
  // Slot 0 current, 1 rendered, 2 another view, 3 not shown.
  static void four_views() {
    // Has to follow any reset of the record, since a new Views clears the masks. Slot 3 has
    // entries but is not shown, which separates writing an entry from redrawing a view.
    install_views();
    v().shown = 0b0111;
    v().rendered = 0b0010;
    v().current = 0;
  }

  // Lists 0 to 3 belong to the view slots, list 4 is shared. Highlighting writes to the first four
  // and leaves the last.
  BSTREAM lists_[5] = {};
};

// An erase picks its redraw code by slot: 245 for the current one, 243 for a rendered one, 246 for
// another shown one, and nothing for slot 3. It hands the objects to the views for release but
// leaves the bytes in the lists as they were.
TEST_F(ObjopsTest, EraseRedrawsEachShownViewByItsKindAndReleasesTheEntries) {
  four_views();
  v().released = 2;
  ENT_HEADER* g = composite(OT_GROUP, 3);
  ENT_HEADER* l = add(g, line({0, 0, 0}, {1, 0, 0}, 5));
  give_entries(l, 5);
  l->flags2 |= ENT2_MARKER;
  l->flags |= ENT_ENTRIES_HIDDEN;
  obj_erase(g);
  EXPECT_EQ(v().redraws, (std::vector<Redraw>{{0, l, 245}, {1, l, 243}, {2, l, 246}}));  // the group has no entries
  // The group is released as well, ahead of its member, although it had nothing to redraw.
  EXPECT_EQ(v().releases, (std::vector<ENT_HEADER*>{g, l}));
  EXPECT_EQ(v().marks, 2);
  EXPECT_EQ(l->flags2 & ENT2_MARKER, 0);
  EXPECT_EQ(l->flags & ENT_ENTRIES_HIDDEN, 0u);
  EXPECT_EQ(colours(l), (std::vector<int>{5, 5, 5, 5, 5}));
  // One redraw batch with one draw batch inside it surrounds the whole tree, not a pair for each
  // node.
  EXPECT_EQ(v().batches, (std::vector<char>{'R', 'D', 'd', 'r'}));

  // Nothing released: no views marked.
  v() = Views{};
  four_views();
  // With the current slot moved to 2, slots 0 and 2 swap their codes, while rendered slot 1 keeps
  // 243.
  v().current = 2;
  obj_erase(l);
  EXPECT_EQ(v().redraws, (std::vector<Redraw>{{0, l, 246}, {1, l, 243}, {2, l, 245}}));
  EXPECT_EQ(v().marks, 0);

  // Without entries in the views nothing is redrawn, but the views still release it.
  v() = Views{};
  four_views();
  ENT_HEADER* bare = line({0, 0, 0}, {1, 0, 0}, 5);
  bare->flags2 |= ENT2_MARKER;
  obj_erase(bare);
  EXPECT_TRUE(v().redraws.empty());
  EXPECT_EQ(v().releases, std::vector<ENT_HEADER*>{bare});
  EXPECT_EQ(bare->flags2 & ENT2_MARKER, 0);
  obj_destroy(bare, nullptr);
  obj_destroy(g, nullptr);
}

TEST_F(ObjopsTest, DrawingWritesTheResolvedColourAndRedrawsInEachShownView) {
  four_views();
  // Layer 6 gives a colour to "by layer" only: the draw's own colour (241)
  // passes, the walk's resolution takes it.
  model_seams.layer_apply_defaults = [](int layer, std::uint8_t* colour, std::uint8_t*, float*, std::uint8_t*) {
    // Layer 4 already replaces the draw's own colour, so its cases end in 9. Layer 6 lets that
    // colour through and answers only when asked with "by layer", which gives 11 through the later
    // step.
    if (layer == 4 && *colour >= 241 && *colour <= 243) *colour = 9;
    if (layer == 6 && *colour == COLOUR_BY_LAYER) *colour = 11;
  };
  // The same struct serves the lines drawn alone further down, where group is 0 and not read.
  struct Case {
    const char* what;
    std::uint8_t group, line, layer;
    std::uint32_t flags;
    int expected;
  } cases[] = {
      {"own colour under a group by layer", COLOUR_BY_LAYER, 5, LAYER_NONE, 0, 5},
      {"the group's colour", 3, 5, LAYER_NONE, 0, 3},
      {"by layer everywhere, box display: the default", COLOUR_BY_LAYER, COLOUR_BY_LAYER, LAYER_NONE, ENT_BOX_DISPLAY, 7},
      {"a layer with colour by layer", 3, 5, 4, 0, 9},
  };
  for (const Case& c : cases) {
    v().redraws.clear();
    v().updates.clear();
    ENT_HEADER* g = composite(OT_GROUP, c.group);
    g->layer = c.layer;
    ENT_HEADER* l = add(g, line({0, 0, 0}, {1, 0, 0}, c.line));
    l->flags |= c.flags;
    // No case expects 200, so an entry the draw left out would show up in the comparison.
    give_entries(l, 200);
    g->flags2 |= ENT2_MARKER;
    obj_draw_tree(g, 0);
    EXPECT_EQ(colours(l), std::vector<int>(5, c.expected)) << c.what;
    // Unlike an erase, a draw does not tell the current slot from another shown one: both get 240,
    // and the rendered one gets 243.
    EXPECT_EQ(v().redraws, (std::vector<Redraw>{{0, l, 240}, {1, l, 243}, {2, l, 240}})) << c.what;
    // The rendered views are told once, with the root of the tree, and not again for its member.
    EXPECT_EQ(v().updates, std::vector<ENT_HEADER*>{g}) << c.what;
    EXPECT_EQ(g->flags2 & ENT2_MARKER, 0) << c.what;
    obj_destroy(g, nullptr);
  }
  // Alone, the line's own attributes decide; an entry in the shared list
  // alone is still written.
  const Case alone[] = {
      {"own colour", 0, 5, LAYER_NONE, 0, 5},
      {"by layer, box display: the default", 0, COLOUR_BY_LAYER, LAYER_NONE, ENT_BOX_DISPLAY, 7},
      {"a layer with colour by layer", 0, 5, 4, 0, 9},
      {"a layer that resolves by layer only", 0, 5, 6, 0, 11},
  };
  for (const Case& c : alone) {
    v().redraws.clear();
    ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0}, c.line);
    l->layer = c.layer;
    l->flags |= c.flags;
    give_entries(l, 200);
    obj_draw_tree(l, 0);
    EXPECT_EQ(colours(l), std::vector<int>(5, c.expected)) << c.what;
    EXPECT_EQ(v().redraws, (std::vector<Redraw>{{0, l, 240}, {1, l, 243}, {2, l, 240}})) << c.what;
    // Takes away the four view positions and keeps render_pos. The next redraw still writes 12 to
    // the shared entry, but no slot has anything to redraw.
    for (DL_POS& d : l->view_pos) d = DL_POS{};
    v().redraws.clear();
    obj_redraw_in_color(l, 12);
    EXPECT_EQ(colours(l), (std::vector<int>{-1, -1, -1, -1, 12})) << c.what;
    EXPECT_TRUE(v().redraws.empty()) << c.what;
    obj_destroy(l, nullptr);
  }
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0}, 5);
  give_entries(l, 5);
  v().updates.clear();
  // Draws without telling the rendered views, and its last logged call closes the draw batch, so
  // no redraw batch is closed after it.
  obj_redraw_plain(l);
  EXPECT_TRUE(v().updates.empty());
  EXPECT_EQ(v().batches.back(), 'd');
  obj_destroy(l, nullptr);
}

TEST_F(ObjopsTest, HighlightThenRedrawInTheObjectsOwnColourOrAnotherForOneDraw) {
  four_views();
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0}, 5);
  give_entries(l, 5);
  EXPECT_EQ(obj_highlight(l), 77);
  // The shared entry keeps 5, so the highlight colour stays out of what render_pos refers to.
  EXPECT_EQ(colours(l), (std::vector<int>{252, 252, 252, 252, 5}));  // not the shared list
  EXPECT_EQ(v().redraws, (std::vector<Redraw>{{0, l, 252}, {1, l, 252}, {2, l, 252}}));
  EXPECT_EQ(l->flags2 & ENT2_MARKER, ENT2_MARKER);

  v().redraws.clear();
  // 241 is not written as a colour. It asks for the object's own, so the entries go from 252 back
  // to 5 and the marker bit is cleared.
  obj_redraw_in_color(l, 241);
  EXPECT_EQ(colours(l), std::vector<int>(5, 5));
  EXPECT_EQ(v().redraws, (std::vector<Redraw>{{0, l, 240}, {1, l, 243}, {2, l, 240}}));
  EXPECT_EQ(l->flags2 & ENT2_MARKER, 0);
  EXPECT_TRUE(v().updates.empty());

  // An ordinary colour such as 12 reaches all five entries, the shared one included, but the
  // object's own colour field stays 5, so it holds for this draw alone.
  obj_redraw_in_color(l, 12);
  EXPECT_EQ(colours(l), std::vector<int>(5, 12));
  EXPECT_EQ(l->colour, 5);
  obj_destroy(l, nullptr);
}

// A silent erase sets a bit in the entries and a flag on the object and releases nothing, which is
// what lets a refresh bring the same entries back.
TEST_F(ObjopsTest, SilentEraseHidesTheEntriesAndRefreshShowsThemAgain) {
  four_views();
  ENT_HEADER* g = composite(OT_GROUP, 3);
  give_entries(g, 3);
  ENT_HEADER* l = add(g, line({0, 0, 0}, {1, 0, 0}, 5));
  give_entries(l, 5);
  EXPECT_EQ(obj_erase_silent(g), 77);
  for (ENT_HEADER* e : {g, l}) {
    EXPECT_EQ(hidden(e), std::vector<int>(5, 1));
    EXPECT_EQ(e->flags & ENT_ENTRIES_HIDDEN, ENT_ENTRIES_HIDDEN);
  }
  EXPECT_EQ(v().marks, 1);  // once, when the first node hid
  EXPECT_TRUE(v().releases.empty());
  // Walks the tree node by node, the group before its member, and goes through the shown slots for
  // each. The codes match those of obj_erase.
  EXPECT_EQ(v().redraws, (std::vector<Redraw>{{0, g, 245}, {1, g, 243}, {2, g, 246}, {0, l, 245}, {1, l, 243},
                                              {2, l, 246}}));
  v().marks = 0;
  // The entries are hidden already, so the second call marks no views.
  obj_erase_silent(g);
  EXPECT_EQ(v().marks, 0);

  v().redraws.clear();
  EXPECT_EQ(obj_redraw_refresh(g), 0);
  for (ENT_HEADER* e : {g, l}) {
    EXPECT_EQ(hidden(e), std::vector<int>(5, 0));
    EXPECT_EQ(e->flags & ENT_ENTRIES_HIDDEN, 0u);
  }
  // Two objects in three shown slots make six redraws, and the first now carries the drawing code
  // 240 instead of 245.
  EXPECT_EQ(v().redraws.size(), 6u);
  EXPECT_EQ(std::get<2>(v().redraws[0]), 240);
  obj_destroy(g, nullptr);
}

TEST_F(ObjopsTest, NothingHappensWhileRedrawIsSuppressedAndAnInstanceKeepsItsBlock) {
  four_views();
  v().suppressed = 1;
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0}, 5);
  give_entries(l, 5);
  // Set by hand while the entries' own hidden bits are clear. Neither may change under
  // suppression: a refresh that ran would drop the flag, and a silent erase that ran would set the
  // bits.
  l->flags |= ENT_ENTRIES_HIDDEN;
  obj_erase(l);
  EXPECT_EQ(obj_erase_silent(l), 0);
  EXPECT_EQ(obj_highlight(l), 0);
  obj_draw_tree(l, 0);
  obj_redraw_in_color(l, 12);
  EXPECT_EQ(obj_redraw_refresh(l), 0);
  EXPECT_TRUE(v().redraws.empty() && v().releases.empty() && v().updates.empty() && v().batches.empty());
  EXPECT_EQ(v().marks, 0);
  EXPECT_EQ(colours(l), std::vector<int>(5, 5));
  EXPECT_EQ(hidden(l), std::vector<int>(5, 0));
  EXPECT_EQ(l->flags2 & ENT2_MARKER, 0);
  EXPECT_EQ(l->flags & ENT_ENTRIES_HIDDEN, ENT_ENTRIES_HIDDEN);
  obj_destroy(l, nullptr);

  // An instance is drawn and erased through its own entries, never its block's.
  v().suppressed = 0;
  const std::int32_t b = block();
  ENT_HEADER* member = line({0, 0, 0}, {1, 0, 0}, 5);
  give_entries(member, 5);
  // The member is placed in the block with entries of its own, so an operation that walked from
  // the instance into the block would change its colour or hidden bit.
  lst_append_in_slot(0, &block_at(b)->members, member);
  ENT_HEADER* ins = insert(b, model_test::identity(), 4);
  give_entries(ins, 4);
  obj_highlight(ins);
  obj_draw_tree(ins, 0);
  obj_erase_silent(ins);
  obj_erase(ins);
  for (const Redraw& r : v().redraws) EXPECT_EQ(std::get<1>(r), ins);
  EXPECT_EQ(colours(member), std::vector<int>(5, 5));
  EXPECT_EQ(hidden(member), std::vector<int>(5, 0));
  obj_destroy(ins, nullptr);
}

// With the default hook table there is no batch result to pass on, so the calls return 1. The
// entries are still patched: 1 becomes 5 on drawing, then 252 in the four view lists on
// highlighting, and obj_erase leaves those bytes alone.
TEST_F(ObjopsTest, WithoutViewsColoursAndHiddenBitsAreStillWritten) {
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0}, 5);
  give_entries(l, 1);
  obj_draw_tree(l, 0);
  EXPECT_EQ(colours(l), std::vector<int>(5, 5));
  EXPECT_EQ(obj_erase_silent(l), 1);
  EXPECT_EQ(hidden(l), std::vector<int>(5, 1));
  EXPECT_EQ(obj_highlight(l), 1);
  obj_erase(l);
  EXPECT_EQ(colours(l), (std::vector<int>{252, 252, 252, 252, 5}));
  obj_destroy(l, nullptr);
}

TEST_F(ObjopsTest, AGroupTransformsItsMembersAnInsertOnlyItsMatrix) {
  const MAT4 m = model_test::shifted(1, 2, 3);
  ENT_HEADER* g = composite(OT_GROUP);
  ENT_HEADER* l = add(g, line({0, 0, 0}, {1, 0, 0}));
  const std::int32_t b = block();
  ENT_HEADER* member = line({0, 0, 0}, {1, 0, 0});
  lst_append_in_slot(0, &block_at(b)->members, member);
  ENT_HEADER* ins = add(g, insert(b, model_test::identity()));
  ASSERT_EQ(obj_transform_tree(g, &m), 1);
  // The group keeps a placement of its own besides moving its members. Elements 3, 7 and 11 hold
  // the translation.
  const MAT4& gm = ent_data_as<GROUP_DATA>(g)->placement;
  EXPECT_TRUE(near({gm[3], gm[7], gm[11]}, {1, 2, 3}));
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(l)->end, {2, 2, 3}));
  const MAT4& im = ent_data_as<INSERT_DATA>(ins)->placement;
  EXPECT_TRUE(near({im[3], im[7], im[11]}, {1, 2, 3}));
  // Moving the block's line too would shift every instance of the block, so the insert takes the
  // move in its matrix alone.
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(member)->end, {1, 0, 0}));  // the block stays
  obj_destroy(g, nullptr);
  EXPECT_EQ(block_at(b)->uses, 0);  // destroying the instance let go of its block
  EXPECT_EQ(block_at(b)->members.count, 1);
}

TEST_F(ObjopsTest, LightsMoveTheirPositionAndADegenerateDirectionBecomesX) {
  // The record is a plain byte array with fields at fixed offsets, so values go in and out by
  // memcpy, which needs no alignment.
  auto light = [](std::int16_t kind, D_POINT position, D_POINT direction) {
    LIGHT_DATA r{};
    std::memcpy(r.record + LIGHT_KIND_AT, &kind, sizeof kind);
    std::memcpy(r.record + LIGHT_POSITION_AT, &position, sizeof position);
    std::memcpy(r.record + LIGHT_DIRECTION_AT, &direction, sizeof direction);
    return r;
  };
  auto at = [](const std::uint8_t* record, int offset) {
    D_POINT p;
    std::memcpy(&p, record + offset, sizeof p);
    return p;
  };
  MAT4 flatten = model_test::identity();
  mat4_scale_axis(&flatten, 3, 0);  // z to 0: a direction along z vanishes
  const D_POINT up{0, 0, 5};
  // Applied after the flattening, so position (1, 2, 3) first becomes (1, 2, 0) and then (1, 2,
  // 5). The direction takes no translation: (0, 0, 1) shrinks to zero length and is replaced by
  // (1, 0, 0).
  mat4_translate(&flatten, &up);
  MAT4 doubled = model_test::identity();
  // Doubles the position to (2, 4, 6), while the direction (0, 1, 0) comes out at unit length
  // again.
  mat4_scale_uniform(&doubled, 2);
  struct Case {
    const char* what;
    std::int16_t kind;
    D_POINT direction;
    const MAT4* m;
    D_POINT position, expected;
  } cases[] = {
      {"spot flattened", 2, {0, 0, 1}, &flatten, {1, 2, 5}, {1, 0, 0}},
      {"directional doubled", 3, {0, 1, 0}, &doubled, {2, 4, 6}, {0, 1, 0}},
      {"point light keeps its direction", 1, {0, 0, 1}, &flatten, {1, 2, 5}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    const LIGHT_DATA data = light(c.kind, {1, 2, 3}, c.direction);
    ENT_HEADER* e = obj_alloc(OT_LIGHT);
    *ent_data_as<LIGHT_DATA>(e) = data;
    // The record can sit in a light or be attached to another object. Both go through the same
    // transform and have to end with the same values.
    ENT_HEADER* lit = line({0, 0, 0}, {1, 0, 0});  // another object carrying the record
    ext_set_rec120(lit, data.record);
    ASSERT_EQ(obj_transform_tree(e, c.m), 1);
    ASSERT_EQ(obj_transform_tree(lit, c.m), 1);
    const std::uint8_t* records[] = {ent_data_as<LIGHT_DATA>(e)->record, ext_get_rec120(lit)};
    for (const std::uint8_t* r : records) {
      EXPECT_TRUE(near(at(r, LIGHT_POSITION_AT), c.position)) << c.what;
      EXPECT_TRUE(near(at(r, LIGHT_DIRECTION_AT), c.expected)) << c.what;
    }
    obj_destroy(e, nullptr);
    obj_destroy(lit, nullptr);
  }
}

TEST_F(ObjopsTest, AMirroredArcCopyNegatesItsSweepAndLeavesTheSource) {
  ENT_HEADER* a = obj_alloc(OT_ARC);
  auto* arc = ent_data_as<ARC_DATA>(a);
  *arc = ARC_DATA{};
  arc->radius = 1;
  arc->normal = {0, 0, 1};
  arc->start = {1, 0, 0};
  arc->end = {0, 1, 0};
  arc->sweep = GEO_HALF_PI;
  MAT4 mirror = model_test::identity();
  mat4_scale_axis(&mirror, 1, -1);
  OMOD_WALK w;
  omod_walk_init(&w);
  ARC_DATA out{};
  // The walk has no transform yet, so the result has to match the source byte for byte.
  obj_copy_geo_transformed(a, &w, &out);  // no transform: a plain copy
  EXPECT_EQ(std::memcmp(&out, arc, sizeof out), 0);
  w.transform = &mirror;
  obj_copy_geo_transformed(a, &w, &out);
  const double turned = out.sweep;
  EXPECT_TRUE(near(out.start, {-1, 0, 0}));
  // The mirror alone gives the sweep stored in turned. With the reversed flag in the walk as well,
  // the sign flips, so the check does not depend on the sign the mirror produced.
  w.flag_word = ENT2_REVERSED;
  obj_copy_geo_transformed(a, &w, &out);
  EXPECT_DOUBLE_EQ(out.sweep, -turned);
  EXPECT_TRUE(near(arc->start, {1, 0, 0}));
  EXPECT_DOUBLE_EQ(arc->sweep, GEO_HALF_PI);
  obj_destroy(a, nullptr);

  // A spline's transform would move the arrays its copy shares with it.
  ENT_HEADER* s = obj_alloc(OT_SPLINE);
  const D_POINT p[2] = {{1, 1, 1}, {2, 2, 2}};
  auto* sd = ent_data_as<SPLINE_DATA>(s);
  sd->points = static_cast<D_POINT*>(mem_dup(p, sizeof p));
  sd->point_count = 2;
  SPLINE_DATA copy{};
  // The walk still carries the mirror. Had it been applied to the shared points, the first would
  // now read (-1, 1, 1).
  obj_copy_geo_transformed(s, &w, &copy);
  EXPECT_TRUE(near(sd->points[0], {1, 1, 1}));
  obj_destroy(s, nullptr);
}

TEST_F(ObjopsTest, TheBlocksKindAndTheEmptySeams) {
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(obj_attr_kind(l), -1);
  // The first two bytes are the length, low byte first: 6 bytes follow. The kind is the 16-bit
  // value at their start, 0x0194 = 404. The shorter block has a single byte, too few for a kind,
  // hence -1.
  const std::uint8_t kind404[] = {6, 0, 0x94, 0x01, 1, 2, 3, 4};
  l->blob = blob16_copy(kind404);
  EXPECT_EQ(obj_attr_kind(l), 404);
  const std::uint8_t shorter[] = {1, 0, 9};
  // The first block is freed before the pointer is overwritten, or it would leak.
  mem_free_null(&l->blob);
  l->blob = blob16_copy(shorter);
  EXPECT_EQ(obj_attr_kind(l), -1);

  const MAT4 m = model_test::shifted(1, 0, 0);
  EXPECT_EQ(obj_transform_selected(l, &m, 0, 0, 0), 1);  // the tree alone
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(l)->end, {2, 0, 0}));
  // A seam that answers 1 has dealt with the object itself, so the tree transform is skipped and
  // the end stays at x = 2 instead of moving to 3.
  objops_seams.sel_transform_object = [](ENT_HEADER*, const MAT4*, int copy, int, int) { return copy == 5 ? 1 : 0; };
  EXPECT_EQ(obj_transform_selected(l, &m, 5, 0, 0), 1);
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(l)->end, {2, 0, 0}));
  objops_seams.sel_transform_object = nullptr;
  // From here on the calls meet empty hooks. They have to get by without them, and those that
  // return something report 1.
  EXPECT_EQ(obj_path_rebuild(l), 1);
  obj_notify_change(l, 0);
  obj_redraw_batch_begin();
  obj_views_mark_all();
  obj_views_update_rendered(l);
  EXPECT_EQ(obj_redraw_batch_end(), 1);
  obj_destroy(l, nullptr);

  objops_fill_model_seams();
  EXPECT_EQ(model_seams.obj_erase, &obj_erase);
}

}  // namespace

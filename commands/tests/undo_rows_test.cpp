// Every macro built-in and command that changes objects of the scene, each
// taken back by undo: the scene afterwards is the scene before, field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "core/alloc/alloc.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_model.h"
#include "geom/model/o_seams.h"
#include "input/select/sel_req.h"
#include "macro/array_builtins.h"
#include "macro/attr_builtins.h"
#include "macro/layer_builtins.h"
#include "macro/object_builtins.h"
#include "macro/scene_builtins.h"
#include "macro/scratch/scratch.h"
#include "macro/scratch/scratch_builtins.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/blocks/selection.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/layers/layers.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "scene/tools/sample_scene.h"
#include "scene/undo/undo.h"

namespace {

// The sample scene of the macro checks (group g of lines l1..l3, insert i,
// circle c, with attributes) under the sweep commands, the undo kinds of the
// core registered and deletions handed to the selection and undo.
class UndoRowsTest : public modelling_test::SweepFixture {
 protected:
  void SetUp() override {
    SweepFixture::SetUp();
    // An ASSERT that fails in the base's SetUp returns from that function only, so the failure has
    // to be asked for before going on.
    if (HasFatalFailure()) return;
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    // model_seams is shared by the whole test program, so the old handoff is kept here and put
    // back in TearDown.
    handoff_ = model_seams.sel_undo_handoff;
    model_seams.sel_undo_handoff = &sel_drop_object;
    mac_layer_builtins_install();
    mac_attr_builtins_install();
    mac_scene_builtins_install();
    mac_object_builtins_install();
    mac_scratch_builtins_install();
    mac_array_builtins_install();
    draft_test::draft_setup(draft_test::test_font());
    if (HasFatalFailure()) return;
    // The stores, attribute hooks and layer table are set up before macro_scene_fill, whose
    // objects carry attributes.
    blk_create_stores();
    attr_seams_install();
    ASSERT_TRUE(layer_table_reset());
    ASSERT_TRUE(macro_scene_fill());
    sel_req = SEL_REQ{};
    sel_reset_request();
    // Relies on the order in which the scene is filled: the group first, then the insert, then the
    // circle. The group's members are chained through the same links[0] and give l1 to l3 in turn.
    ENT_HEADER* g = scene_state.scene_objects.first;
    ENT_HEADER* i = g->links[0].next;
    ENT_HEADER* c = i->links[0].next;
    ENT_HEADER* m = ent_data_as<GROUP_DATA>(g)->members.first;
    for (auto [name, e] : {std::pair{"g", g}, {"i", i}, {"c", c}}) refer(name, e);
    for (const char* name : {"l1", "l2", "l3"}) {
      refer(name, m);
      m = m->links[0].next;
    }
  }
  // The base takes the scene down while the attribute hooks and block stores still exist; they go
  // only after it.
  void TearDown() override {
    scratch_free_all();
    sel_req = SEL_REQ{};
    layer_table_free();
    model_seams.sel_undo_handoff = handoff_;
    undo_kinds_clear();
    SweepFixture::TearDown();
    attr_seams_remove();
    blk_free_stores();
    draft_info_free();
  }
  // Makes a macro variable stand for the object, so that the rows can name it in an expression.
  // The flag set here shows up in describe's text, so naming belongs in SetUp or prepare, ahead of
  // the snapshot.
  static void refer(const char* name, ENT_HEADER* e) {
    const std::int32_t reference = mac_ref_number(e);
    ASSERT_TRUE(mac_store_value(mac_lookup_var(name, 0, 0), MAC_OBJECT, &reference));
    e->flags2 |= ENT2_REFERENCED;
  }
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, centre};
    return named(e, name);
  }

  // What an object stores, as text: header fields, type data, attribute
  // pairs and whether it is in the selection list; its members after it.
  static void describe(const ENT_HEADER* e, int depth, std::string* out) {
    char head[200];
    std::snprintf(head, sizeof head, "%*stype %d colour %d layer %d line %d/%d/%g flags %x/%x listed %d data ",
                  depth * 2, "", e->type, e->colour, e->layer, e->line_type, e->line_width,
                  static_cast<double>(e->line_scale), static_cast<unsigned>(e->flags), e->flags2,
                  sel_list_holds(e));
    *out += head;
    // The type data is compared byte by byte, so a change in any field of it shows without this
    // code knowing the type's layout.
    const auto* data = static_cast<const std::uint8_t*>(ent_data(e));
    for (std::int32_t k = 0; k < omod_type_memory_size(e->type); ++k) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", data[k]);
      *out += hex;
    }
    *out += " attributes";
    // The set's own number is left out and its pairs are printed as definition:value numbers. An
    // undo may therefore give the object another set, as long as the pairs are the same and in the
    // same order.
    if (const std::int32_t set = obj_attr_set_id(e)) {
      ATTR_SET_REC record{};
      ATTR_PAIR* pairs = attr_load_pairs(set, &record);
      for (int k = 0; k < record.count; ++k)
        *out += " " + std::to_string(pairs[k].definition) + ":" + std::to_string(pairs[k].value);
      VFree(pairs);
    }
    *out += " record";
    // The first two bytes hold the length, low byte first, and do not count themselves. For {2, 0,
    // 'a', 'b'} that is 2 + 2 = 4 bytes printed.
    if (e->blob)
      for (int k = 0; k < (e->blob[0] | e->blob[1] << 8) + 2; ++k) *out += " " + std::to_string(e->blob[k]);
    *out += "\n";
    // The cast is there only because omod_member_list takes a non-const object; the members are
    // just read, one level deeper.
    if (const ENT_LIST* members = omod_member_list(const_cast<ENT_HEADER*>(e)))
      for (const ENT_HEADER* m = members->first; m; m = m->links[0].next) describe(m, depth + 1, out);
  }
  // Objects are printed in scene order, so one that undo puts back at another place in the list
  // makes the texts differ.
  static std::string scene_text() {
    std::string out;
    for (const ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) describe(e, 0, &out);
    return out;
  }

  decltype(MODEL_SEAMS::sel_undo_handoff) handoff_ = nullptr;
};

// A built-in run by a macro inside the open step of the command that runs it.
void in_step(const std::string& expression) {
  // The built-in runs between begin and commit, so its changes gather in one step, which the loop
  // below counts and undoes. The rows expecting another result than "1" open their step
  // themselves.
  undo_begin_named_step("macro");
  EXPECT_EQ(macro_test::value_text(expression), "1") << expression;
  undo_commit_step();
}

TEST_F(UndoRowsTest, EachChangeIsTakenBackWhole) {
  // What prepare does comes before the snapshot and is not expected to be undone; only the effect
  // of change is.
  const struct Row {
    const char* what;
    std::function<void()> prepare, change;
    bool take_back_in_step;  // else a whole step is undone
  } rows[] = {
      {"setattrvalg, a value of the object's own set (rewritten in place)", [] {}, [] { in_step("setattrvalg(c,\"Name\",\"Round\")"); }, false},
      {"setattrvalg, a pair the set lacks", [] {}, [] { in_step("setattrvalg(c,\"Glass\",1)"); }, false},
      {"setattrvalg, an object without attributes", [] {}, [] { in_step("setattrvalg(l2,\"Note\",\"one\")"); }, false},
      {"delattrvalg", [] {}, [] { in_step("delattrvalg(c,\"Qty\")"); }, false},
      {"chobjcolorg", [] {}, [] { in_step("chobjcolorg(l1,5)"); }, false},
      {"chobjcolorg by layer", [] {}, [] { in_step("chobjcolorg(g,242)"); }, false},
      {"textbystr",
       [] {
         ASSERT_TRUE(mac_define_array("w", 2, 0));
         ASSERT_EQ(macro_test::value_text("w[1]=\"changed\""), "changed");
       },
       [] {
         undo_begin_named_step("macro");
         EXPECT_EQ(macro_test::value_text("textbystr(l1,\"Note\",1,w)"), "1");
         undo_commit_step();
       },
       false},
      {"writescratch onto an object",
       [] {
         // The scratch outlives the row and is released by scratch_free_all in TearDown.
         ASSERT_EQ(macro_test::value_text("s=initscratch()"), "1");
         ASSERT_EQ(macro_test::value_text("addscratch(s,\"g\",\"v\",2)"), "1");
       },
       [] { in_step("writescratch(s,\"Note\",l2)"); }, false},
      {"SetCsg",
       [] {
         // Each object gets a heap copy of its own, not the static array. The two differ in length
         // and content, so storing g's record on c is sure to show in the text.
         static const std::uint8_t kFrom[] = {2, 0, 'a', 'b'}, kTo[] = {1, 0, 'z'};
         scene_state.scene_objects.first->blob =
             static_cast<std::uint8_t*>(mem_dup(kFrom, static_cast<std::int32_t>(sizeof kFrom)));
         scene_state.scene_objects.last->blob =
             static_cast<std::uint8_t*>(mem_dup(kTo, static_cast<std::int32_t>(sizeof kTo)));
         // rfind with position 0 looks at the start of the text only, so npos means that the
         // result does not begin with "<error".
         ASSERT_EQ(macro_test::value_text("x=GetCsg(g)").rfind("<error", 0), std::string::npos);
       },
       [] {
         undo_begin_named_step("macro");
         EXPECT_EQ(macro_test::value_text("SetCsg(c,x)").rfind("<error", 0), std::string::npos);
         undo_commit_step();
       },
       false},
      {"PutTextInfo",
       [] {
         const D_POINT at{5, 5, 0};
         ENT_HEADER* text = obj_new_text(&at, 0, 5, 0, "AB", 0);
         ASSERT_NE(text, nullptr);
         named(text, "tx");
         ASSERT_TRUE(mac_define_array("a", 6, 0));
         ASSERT_EQ(macro_test::value_text("GetTextInfo(tx,a)"), "6");
         // Only this element is altered between reading the text's values and writing them back.
         ASSERT_EQ(macro_test::value_text("a[2]=10"), "10");
       },
       [] {
         undo_begin_named_step("macro");
         EXPECT_EQ(macro_test::value_text("PutTextInfo(tx,a)"), "6");
         undo_commit_step();
       },
       false},
      {"extrusion turning a hole",
       [] {
         // k1 reaches from x = 10 to 30 and k2 from 22 to 26, so k2 lies wholly inside and counts
         // as a hole.
         circle("k1", {20, 0, 0}, 10);
         circle("k2", {24, 0, 0}, 2);  // drawn like the outer contour: turned
       },
       [] { type({"extrusion k1 k2", "", "10"}); },
       false},
      {"extrusion deleting its sources",
       [] {
         circle("k1", {20, 0, 0}, 10);
         circle("k2", {24, 0, 0}, 2);
         // A global switch: the loop sets it to 0 again after the row, or later sweeps would
         // delete their sources too.
         modelling_state.modcmd_delete_sources = 1;
       },
       [] { type({"extrusion k1 k2", "", "10"}); },
       false},
      // The last object: what is taken back returns to the end of the scene.
      {"deleting a selected object, taken back inside its step",
       [] { macro_test::select_object(scene_state.scene_objects.last); },
       [] {
         // The step is left open on purpose: the loop takes the deletion back inside it and then
         // commits.
         undo_begin_step(1);
         EXPECT_EQ(obj_delete_from_scene(scene_state.scene_objects.last), 1);
       },
       true},
  };
  // One scene for all rows: each leaves it as it found it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.prepare();
    // Taken anew for each row, after prepare, so a row is compared with its own starting scene.
    const std::string before = scene_text();
    const int steps = undo_count();
    row.change();
    // Without this a row whose change did nothing would pass, as the scene would match its
    // snapshot anyway.
    ASSERT_NE(scene_text(), before) << "nothing changed";
    if (row.take_back_in_step) {
      // Taking back has to come before the commit, while the step that holds the deletion is still
      // open.
      undo_take_back_last();
      undo_commit_step();
    } else {
      // The change must have made exactly one step; with two, undoing one would take back only
      // part of it.
      ASSERT_EQ(undo_count(), steps + 1);
      ASSERT_TRUE(undo_steps_back(1));
    }
    // An EXPECT, so that a row that fails here does not keep the following rows from running.
    EXPECT_EQ(scene_text(), before);
    modelling_state.modcmd_delete_sources = 0;
  }
}

}  // namespace

/*
 * Exercises the undo journal against the global scene: its steps, its limits, its redraws and what
 * it reports. A typical test opens a step, changes the scene itself, tells the journal through an
 * undo_note or undo_save_object_data call, commits, and then replays with undo_steps_back and
 * undo_steps_forward. The journal does not make the first change; it only replays what it was
 * told, so the order of change and note matters. An object removed in a step belongs to the
 * journal until that step is released, which is why many tests compare scene_state.obj_live_count
 * before and after. Journal, scene, seams and hooks are all process-wide, so the fixture sets them
 * up and resets them around each test.
 */
#include "scene/undo/undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "scene/blocks/blockdefs.h"
#include "scene/model/scene_model.h"
#include "scene/objops/objops.h"
#include "scene/objops/objops_seams.h"

namespace {

// Lines stand in for scene objects, and the start x of a line is its identity: tests write the
// expected scene as a list of numbers such as {3, 1, 2}, which checks both membership and order.
class UndoTest : public ::testing::Test {
 protected:
  // Loaded once for the whole suite. The tests that build expected messages from txt_load, and the
  // one that requires a text for each journal message, depend on this library being there.
  static void SetUpTestSuite() {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  }

  void SetUp() override {
    model_seams = MODEL_SEAMS{};
    ASSERT_TRUE(ext_pools_init());
    ASSERT_TRUE(omod_build_tables());
    scene_state_init();
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    // The journal can save and replay only kinds that were registered, so the core kinds are added
    // before any step is opened. Tests add kinds of their own on top, with codes 40, 50 to 52 and
    // 99.
    for (int i = 0; i < n; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    undo_start_journal();
    undo_set_limit(10);
    msg_reset();  // muted, every message collected
    // Taken last, so whatever the set-up itself leaves alive is part of the baseline and TearDown
    // counts only what the test leaked.
    live_ = scene_state.obj_live_count;
  }

  void TearDown() override {
    // The history goes first because it holds removed objects that are in no scene list, so
    // clearing the scene would not reach them. Only after both are emptied can the live count be
    // compared with the baseline.
    undo_free_history();
    undo_kinds_clear();
    scene_state_clear();
    EXPECT_EQ(scene_state.obj_live_count, live_) << "objects left alive";
    omod_free_tables();
    ext_pools_free();
    msg_reset();
    // Tests install captureless functions in these global tables. Left in place, they would run
    // during the next test's steps and write into this test's static data.
    for (int slot : {HOOK_UNDO_COMMIT, HOOK_UNDO_RELEASE}) app_hooks[slot] = nullptr;
    undo_neighbours = UNDO_NEIGHBOURS{};
    objops_views = OBJOPS_VIEWS{};
    objops_seams.obj_change_event = nullptr;
    objops_seams.sel_transform_object = nullptr;
    lst_init(&scene_state.scene_selection);
    bstream_free(&view_list_);
  }

  // What the views and the change event saw, as short words: "e" erase of
  // an entry in the current view, "d" a draw, "u" a rendered update, "m" all
  // views marked; "c<code>" a change event.
  static std::vector<std::string>& seen() {
    // A function static, because the view and event seams take plain function pointers and their
    // lambdas cannot capture the fixture. The list outlives a test, so the watch functions clear
    // it before use.
    static std::vector<std::string> s;
    return s;
  }
  // One shown, current, unrendered view; objects drawn through the model.
  void watch_views() {
    seen().clear();
    objops_fill_model_seams();
    model_seams.obj_redraw = &objops_redraw_tree;
    // Only slot 0 is shown, the same slot in which give_entry records a display position. An
    // object without such an entry is therefore not expected to report an erase.
    objops_views.slot_shown = [](int slot) { return slot == 0 ? 1 : 0; };
    objops_views.current_slot = [] { return 0; };
    objops_views.redraw_entry = [](int, ENT_HEADER*, int code) {
      // A code other than erase or redraw is recorded as its number, so an unexpected one shows up
      // in the comparison instead of being lost.
      seen().push_back(code == OBJ_CODE_ERASE_CURRENT ? "e" : code == OBJ_CODE_REDRAW ? "d" : std::to_string(code));
    };
    objops_views.update_rendered = [](ENT_HEADER*) { seen().push_back("u"); };
    objops_views.mark_all = [] { seen().push_back("m"); };
  }
  static void watch_events() {
    seen().clear();
    objops_seams.obj_change_event = [](ENT_HEADER* e, int code) {
      // Reads the object as a line and cuts its start x to a whole number, so only lines with
      // whole start values may be changed while events are watched.
      seen().push_back("c" + std::to_string(code) + ":" + std::to_string(static_cast<int>(ent_data_as<LINE_DATA>(e)->start.x)));
    };
  }
  // A display entry in view 0 for the object.
  void give_entry(ENT_HEADER* e) {
    const std::uint8_t bytes[DL_ENTRY_SIZE] = {};
    // One byte goes in ahead of the first entry, so that no entry has the very start of the stream
    // as its position. Later entries find write_chunk set and skip this.
    if (!view_list_.write_chunk) {
      ASSERT_TRUE(bstream_write(&view_list_, 1, bytes));
    }
    const BSTREAM_POS p = bstream_tell(&view_list_);
    ASSERT_TRUE(bstream_write(&view_list_, DL_ENTRY_SIZE, bytes));
    e->view_pos[0] = DL_POS{p.chunk, p.offset, 0};
  }

  // A line in the scene, told apart by its start x.
  ENT_HEADER* line(double x) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    ent_data_as<LINE_DATA>(e)->start = {x, 0, 0};
    ent_data_as<LINE_DATA>(e)->end = {x, 1, 0};
    // Slot 0 holds the links of the scene list and of member lists, and slot 1 those of the
    // selection. An object must leave one slot 0 list before it joins another, but can be selected
    // at the same time.
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }

  // What a command does to delete an object inside its step.
  static void remove(ENT_HEADER* e) {
    // The object leaves the list before it is noted. From the note on the journal owns it, and
    // destroys it when the step is released while the object is still out of the scene.
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
    undo_note_removed(e);
  }
  // Expects the object to be in the scene already, as line() leaves it. The note only records that
  // undo has to take it out.
  void add(ENT_HEADER* e) { undo_note_added(e); }

  // One committed step that removes the object.
  static void step_removing(ENT_HEADER* e, std::int32_t code = 1) {
    undo_begin_step(code);
    remove(e);
    undo_commit_step();
  }
  void step_adding(double x) {
    undo_begin_step(2);
    // The line is made after the step is opened. Undoing the step takes it out of the scene, and
    // the journal then keeps it for redo.
    add(line(x));
    undo_commit_step();
  }

  // The start x of every object of the scene, in order.
  static std::vector<double> scene() {
    // Reads every object as a line, so tests that leave a group or an insert in the scene check
    // the count and the pointers instead.
    std::vector<double> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      out.push_back(ent_data_as<LINE_DATA>(e)->start.x);
    return out;
  }

  static std::vector<int> messages() {
    // The ids come in the order in which they were reported since the last msg_reset, so tests can
    // check a whole sequence of replay messages.
    int n = 0;
    const _PENDING_MSG* items = msg_collected_items(&n);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(items[i].id);
    return ids;
  }
  static std::string last_message() {
    int n = 0;
    const _PENDING_MSG* items = msg_collected_items(&n);
    return n ? items[n - 1].text : std::string();
  }

  std::int32_t live_ = 0;
  BSTREAM view_list_{};
};

TEST_F(UndoTest, ALimitOfThreeKeepsTheLastThreeStepsAndFreesWhatTheOldestKept) {
  undo_set_limit(3);
  ENT_HEADER* objects[4];
  for (int i = 0; i < 4; ++i) objects[i] = line(i);
  for (int i = 0; i < 3; ++i) step_removing(objects[i]);
  const std::int32_t before = scene_state.obj_live_count;
  step_removing(objects[3]);
  EXPECT_EQ(undo_count(), 3);
  EXPECT_EQ(scene_state.obj_live_count, before - 1);  // the first step's object went with it
  std::int32_t top = 0, all = 0;
  undo_history_object_counts(&top, &all);
  EXPECT_EQ(top, 3);
  ASSERT_TRUE(undo_steps_back(5));
  EXPECT_EQ(scene(), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(messages(), (std::vector<int>{13127, 13127, 13127, 13126}));
}

TEST_F(UndoTest, CommittingAfterAnUndoDropsTheRedoStepsAndFreesTheirObjects) {
  step_adding(1);
  step_adding(2);
  ASSERT_TRUE(undo_steps_back(2));
  EXPECT_TRUE(scene().empty());
  EXPECT_EQ(undo_redo_count(), 2);
  const std::int32_t before = scene_state.obj_live_count;
  ENT_HEADER* kept = line(3);
  step_removing(kept);
  EXPECT_EQ(undo_redo_count(), 0);
  EXPECT_EQ(undo_count(), 1);
  EXPECT_EQ(scene_state.obj_live_count, before + 1 - 2);
}

// Undo does not put objects back in their old places: 1 and 2 go behind 3, in the order of their
// removal, and 4 is taken out. The second round shows that the order does not drift with repeated
// replays. The last redo has nothing to do, yet returns success and reports 13128.
TEST_F(UndoTest, UndoAndRedoMoveObjectsBackAndForthKeepingTheirOrder) {
  ENT_HEADER* a = line(1);
  ENT_HEADER* b = line(2);
  line(3);
  undo_begin_step(5);
  remove(a);
  remove(b);
  add(line(4));
  undo_commit_step();
  EXPECT_EQ(scene(), (std::vector<double>{3, 4}));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(undo_steps_back(1));
    EXPECT_EQ(scene(), (std::vector<double>{3, 1, 2}));
    ASSERT_TRUE(undo_steps_forward(1));
    EXPECT_EQ(scene(), (std::vector<double>{3, 4}));
  }
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(messages().back(), 13128);
}

// An object that an earlier step added leaves and rejoins the scene between
// the undo and the redo of the step that removed it.
TEST_F(UndoTest, RedoTakesOutExactlyTheRemovedObjectsWhateverMovedMeanwhile) {
  // The scene starts as {0, 1, 2} and step 3 removes 2, then 1. Undoing it gives {0, 2, 1}, and
  // undoing the earlier step takes 2 out. The first redo appends 2 again, giving {0, 1, 2}, so the
  // two objects now stand in the other order. The second redo must therefore find them by identity
  // and not by their place at the end of the list.
  line(0);
  ENT_HEADER* older = line(1);
  step_adding(2);
  ENT_HEADER* added = scene_state.scene_objects.last;
  undo_begin_step(3);
  remove(added);
  remove(older);
  undo_commit_step();
  ASSERT_TRUE(undo_steps_back(2));
  EXPECT_EQ(scene(), (std::vector<double>{0, 1}));
  ASSERT_TRUE(undo_steps_forward(2));
  EXPECT_EQ(scene(), (std::vector<double>{0}));
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(scene(), (std::vector<double>{0, 2, 1}));
}

TEST_F(UndoTest, BeginningWhileAStepIsOpenKeepsItsChangesAndFreesItsRemovedObjects) {
  ENT_HEADER* gone = line(1);
  undo_begin_step(1);
  add(line(2));
  remove(gone);
  const std::int32_t before = scene_state.obj_live_count;
  undo_begin_step(2);
  EXPECT_EQ(scene_state.obj_live_count, before - 1);
  undo_commit_step();
  EXPECT_EQ(scene(), (std::vector<double>{2}));
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(scene(), (std::vector<double>{2}));  // the dropped step's addition stays
}

TEST_F(UndoTest, AnObjectAddedAndRemovedInOneStepIsDestroyedAtCommit) {
  undo_begin_step(1);
  ENT_HEADER* brief = line(1);
  add(brief);
  remove(brief);
  add(line(2));
  const std::int32_t before = scene_state.obj_live_count;
  undo_commit_step();
  EXPECT_EQ(scene_state.obj_live_count, before - 1);
  std::int32_t top = 0, all = 0;
  undo_history_object_counts(&top, &all);
  EXPECT_EQ(top, 0);
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_TRUE(scene().empty());
  undo_history_object_counts(&top, &all);
  EXPECT_EQ(top, 1);  // the added line, kept for redo
}

TEST_F(UndoTest, SetLimitClampsAndDropsTheOldestStepsBelowThePosition) {
  EXPECT_EQ(undo_set_limit(0), 1);
  EXPECT_EQ(undo_set_limit(5000), 1000);
  EXPECT_EQ(undo_capacity(), 1000);
  for (int i = 0; i < 5; ++i) step_removing(line(i));
  ASSERT_TRUE(undo_steps_back(1));
  const std::int32_t before = scene_state.obj_live_count;
  EXPECT_EQ(undo_set_limit(2), 2);
  EXPECT_EQ(undo_count(), 2);
  EXPECT_EQ(undo_redo_count(), 0);
  EXPECT_EQ(scene_state.obj_live_count, before - 2);  // the two oldest removals; the undone one is in the scene
  ASSERT_TRUE(undo_steps_back(2));
  EXPECT_EQ(scene(), (std::vector<double>{4, 3, 2}));
}

// Steps without any change are still committed and counted, so both can be replayed for their
// messages. A step begun by code shows the plain number until command_name is set. The name is
// looked up at replay, which is why a step committed earlier comes out as cmd77.
TEST_F(UndoTest, TheMessagesNameTheStepByItsTextOrItsCommand) {
  undo_begin_named_step("a name of more than twenty characters");
  undo_commit_step();
  undo_begin_step(77);
  undo_commit_step();
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(last_message(), std::string(txt_load(13127)) + ": 77");
  undo_neighbours.command_name = [](std::int32_t code, char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "cmd%d", static_cast<int>(code));
  };
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(last_message(), std::string(txt_load(13129)) + ": cmd77");
  ASSERT_TRUE(undo_steps_back(2));
  EXPECT_EQ(last_message(), std::string(txt_load(13127)) + ": a name of more than ");  // 20 characters
}

TEST_F(UndoTest, EveryMessageOfTheJournalHasARussianText) {
  for (int id : {13126, 13127, 13128, 13129, 13130, 13131, 12511}) EXPECT_STRNE(txt_load(id), "") << id;
}

// The step saves the point at its beginning, 1, and undo gives that back while keeping the 4 it
// replaces. The 7 entered between the replays is overwritten by redo. Cancelling works in the same
// way on an open step: the point saved at its beginning returns and the zeros are lost.
TEST_F(UndoTest, TheLastPointIsSwappedOnEachReplayAndRestoredByCancel) {
  // Static for the captureless hooks; set here so that a repeated run starts alike.
  static D_POINT input;
  input = {1, 2, 3};
  undo_neighbours.last_point_get = [](D_POINT* p) { *p = input; };
  undo_neighbours.last_point_set = [](const D_POINT* p) { input = *p; };
  undo_begin_step(1);
  input = {4, 5, 6};
  undo_commit_step();
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(input.x, 1);
  input = {7, 8, 9};
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(input.x, 4);  // redo gives back the point the undo took
  undo_begin_step(2);
  input = {0, 0, 0};
  undo_cancel_step();
  EXPECT_EQ(input.x, 4);
}

// Stopping and freeing differ. A stopped journal keeps its one step and can be started again with
// it, while freeing also empties the history and leaves the journal off. undo_apply_journal_switch
// turns nothing on by itself; it only brings the journal to the state that the last start or stop
// stored.
TEST_F(UndoTest, StoppingKeepsTheHistoryFreeingDropsItAndTheSwitchFollowsTheStoredState) {
  step_removing(line(1));
  EXPECT_EQ(undo_stop_journal(), 1);
  EXPECT_EQ(undo_journal_on(), 0);
  step_removing(line(2));  // committed without history: its object is freed
  EXPECT_EQ(undo_count(), 1);
  undo_start_journal();
  EXPECT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_free_history(), 1);
  EXPECT_EQ(undo_count(), 0);
  EXPECT_TRUE(undo_history_empty());
  undo_apply_journal_switch();  // stopped: stays off
  EXPECT_EQ(undo_journal_on(), 0);
  undo_start_journal();
  undo_apply_journal_switch();
  EXPECT_EQ(undo_journal_on(), 1);
}

// Each row reads a value as raw bytes, saves it through its kind, changes it directly, and expects
// undo to restore the old bytes and redo the new ones. A new kind needs one more row, with a read
// that covers all the bytes its handler swaps.
TEST_F(UndoTest, EachKindWithAHandlerSwapsItsValueBothWays) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    std::int32_t code;
    int type;  // -1: no object
    Bytes (*read)(ENT_HEADER*);
    void (*change)(ENT_HEADER*);
  };
  // Static, like the ambient values below, so that the captureless lambdas in the table can use
  // it. It copies the bytes, so the value read before the change is not affected by it.
  static const auto bytes = [](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return Bytes(b, b + n);
  };
  // The scene's two blocks of ambient values where the drawing layer keeps them.
  static float ambient[2][4] = {{0.2f, 0.2f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 1}};
  undo_light_seams.ambient_block = [](int block) { return ambient[block]; };
  const Case cases[] = {
      {1, OT_LINE, [](ENT_HEADER* e) { return bytes(&e->colour, 1); }, [](ENT_HEADER* e) { e->colour = 3; }},
      {2, OT_LINE, [](ENT_HEADER* e) { return bytes(&e->flags, 4); }, [](ENT_HEADER* e) { e->flags = 0x180; }},
      {3, OT_LINE, [](ENT_HEADER* e) { return bytes(ent_data(e), 48); },
       [](ENT_HEADER* e) { ent_data_as<LINE_DATA>(e)->end.z = 9; }},
      {4, OT_LINE, [](ENT_HEADER* e) { return bytes(&e->line_type, 1); }, [](ENT_HEADER* e) { e->line_type = 4; }},
      {5, OT_LINE, [](ENT_HEADER* e) { return bytes(&e->line_width, 1); }, [](ENT_HEADER* e) { e->line_width = 5; }},
      {6, OT_LINE, [](ENT_HEADER* e) { return bytes(&e->layer, 1); }, [](ENT_HEADER* e) { e->layer = 6; }},
      {7, OT_LINE, [](ENT_HEADER* e) { return bytes(&e->flags2, 2); }, [](ENT_HEADER* e) { e->flags2 = 0x40; }},
      {8, OT_DIM, [](ENT_HEADER* e) { return bytes(ent_data(e), sizeof(DIM_DATA)); },
       [](ENT_HEADER* e) {
         const double factor = 2.5;  // the length factor closes the record
         std::memcpy(static_cast<std::uint8_t*>(ent_data(e)) + sizeof(DIM_DATA) - 8, &factor, 8);
       }},
      {10, OT_LINE, [](ENT_HEADER* e) { return bytes(&e->line_scale, 4); }, [](ENT_HEADER* e) { e->line_scale = 2; }},
      {11, OT_ARC, [](ENT_HEADER* e) { return bytes(ent_data(e), 120); },
       [](ENT_HEADER* e) { std::memset(ent_data(e), 7, 120); }},
      {14, -1, [](ENT_HEADER*) { return bytes(&scene_state.ent_defaults, sizeof scene_state.ent_defaults); },
       [](ENT_HEADER*) { scene_state.ent_defaults.layer = 12; }},
      {17, OT_LINE,
       [](ENT_HEADER* e) {
         // An object without this record reads as an empty list and not as zeros. Undo must
         // therefore remove the record that the change created; leaving a cleared one behind would
         // fail the comparison.
         const std::uint8_t* r = ext_get_rec120(e);
         return r ? bytes(r, 120) : Bytes();
       },
       [](ENT_HEADER* e) {
         std::uint8_t record[120] = {1, 2, 3};
         ext_set_rec120(e, record);
       }},
      {17, OT_LIGHT, [](ENT_HEADER* e) { return bytes(ent_data(e), 120); },
       [](ENT_HEADER* e) { ent_data_as<LIGHT_DATA>(e)->record[5] = 5; }},
      {18, -1, [](ENT_HEADER*) { return bytes(ambient[0], 16); }, [](ENT_HEADER*) { ambient[0][0] = 0.7f; }},
      {19, -1, [](ENT_HEADER*) { return bytes(ambient[1], 16); }, [](ENT_HEADER*) { ambient[1][2] = 0.1f; }},
  };
  for (const Case& c : cases) {
    ENT_HEADER* e = nullptr;
    if (c.type >= 0) {
      e = obj_alloc(c.type);
      lst_append_in_slot(0, &scene_state.scene_objects, e);
    }
    const Bytes before = c.read(e);
    undo_begin_step(1);
    // Saved before the change, because the step keeps the value as it is at this moment. For kinds
    // of type -1 the object is null and the value belongs to the scene.
    undo_save_object_data(c.code, e);
    c.change(e);
    undo_commit_step();
    const Bytes after = c.read(e);
    // Guards the row itself: if the change wrote the value that was already there, undo and redo
    // would pass without proving anything.
    ASSERT_NE(before, after) << c.code;
    ASSERT_TRUE(undo_steps_back(1));
    EXPECT_EQ(c.read(e), before) << c.code;
    ASSERT_TRUE(undo_steps_forward(1));
    EXPECT_EQ(c.read(e), after) << c.code;
    undo_clear_history();
  }
  // TearDown does not reset this seam, so the test that sets it clears it.
  undo_light_seams = {};
}

// A block definition's and the scene's own attribute sets go back and forth
// with the step; the set the step saved is not rewritten by the change.
TEST_F(UndoTest, BlockAndSceneAttributeSetsAreUndoneAndRedone) {
  BLOCK_DEF def{};
  ASSERT_TRUE(barr_append(&scene_state.block_table, &def));
  using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;
  const auto pairs_of = [](std::int32_t id) {
    Pairs out;
    // Id 0 means that there is no attribute set, so there is nothing to load and the list stays
    // empty.
    if (!id) return out;
    ATTR_SET_REC r;
    ATTR_PAIR* p = attr_load_pairs(id, &r);
    for (int i = 0; i < r.count; ++i) out.emplace_back(p[i].definition, p[i].value);
    VFree(p);
    return out;
  };
  // Index 0 is the block definition appended above, and -1 stands for the scene's own set. The
  // scene has no merge call of its own here, so the lambda merges into a copy of the id and stores
  // it back only on success.
  for (const std::int32_t block : {0, -1}) {
    SCOPED_TRACE(block);
    const auto current = [block] { return block < 0 ? attr_state.scene_set : attr_id_of_style_entry(block); };
    const auto merge = [block](std::initializer_list<ATTR_PAIR> pairs) {
      ATTR_SET_REC r{};
      r.count = static_cast<std::int16_t>(pairs.size());
      const std::int32_t set = attr_store_write_set(&r, std::data(pairs));
      if (block >= 0) return block_attr_merge(block, set);
      std::int32_t b = attr_state.scene_set;
      if (!attr_merge_sets(set, &b)) return 0;
      attr_state.scene_set = b;
      return 1;
    };
    ASSERT_TRUE(merge({{1, 10}}));
    const Pairs before = pairs_of(current());
    undo_begin_step(1);
    undo_save_block_attr_set(block);
    ASSERT_TRUE(merge({{1, 20}, {2, 30}}));
    undo_commit_step();
    const Pairs after = pairs_of(current());
    ASSERT_EQ(after, (Pairs{{1, 20}, {2, 30}}));
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(undo_steps_back(1));
      // Compares the contents and not the ids. The merge turns {1: 10} into {1: 20, 2: 30}; had it
      // done so inside the set that the step saved, undo would restore the right id with the wrong
      // values.
      EXPECT_EQ(pairs_of(current()), before);
      ASSERT_TRUE(undo_steps_forward(1));
      EXPECT_EQ(pairs_of(current()), after);
    }
    undo_clear_history();
  }
}

TEST_F(UndoTest, KindsWithoutHandlerOrSizeAndUnknownKindsAreNotSaved) {
  // Code 40 has a handler but size 0, so there is no value to keep. Such kinds are passed over
  // silently and do not even create the list of saved entries, which is why saved is still null
  // after all three calls.
  undo_kind_add(40, 0, 0, undo_swap_header_attr);
  ENT_HEADER* e = line(1);
  undo_begin_step(1);
  for (std::int32_t code : {15, 40, 99}) undo_save_object_data(code, e);
  EXPECT_EQ(undo_current_record()->saved, nullptr);
  undo_save_object_data(1, e);
  undo_save_object_data(3, e);  // a larger kind after a smaller one rebuilds the entries
  undo_set_last_saved_kind(11);
  ASSERT_NE(undo_current_record()->saved, nullptr);
  EXPECT_EQ(undo_current_record()->saved->count, 2);
  undo_cancel_step();
}

// Works on the step that is still open, unlike undo_steps_back. The flag on the replaced object
// tells how many of the last added objects to take back: 0x400 one, 0x800 two, no flag none. With
// 0x800 and three added, one stays; with only one added, that one goes and the missing second does
// no harm.
TEST_F(UndoTest, TakingBackTheLastWorkRestoresTheReplacedObjectAndItsSelection) {
  struct Case {
    std::uint16_t flag;
    int added;
    int kept;  // added objects that stay
  };
  const Case cases[] = {{0x400, 2, 1}, {0x800, 3, 1}, {0x800, 1, 0}, {0, 1, 1}};
  for (const Case& c : cases) {
    ENT_HEADER* old = line(0);
    old->flags2 |= ENT2_SELECTED;
    lst_append_in_slot(1, &scene_state.scene_selection, old);
    undo_begin_step(1);
    lst_remove_in_slot(1, &scene_state.scene_selection, old);
    old->flags2 |= c.flag;
    remove(old);
    for (int i = 1; i <= c.added; ++i) {
      ENT_HEADER* e = line(i);
      e->flags2 |= ENT2_SELECTED;
      lst_append_in_slot(1, &scene_state.scene_selection, e);
      add(e);
    }
    undo_take_back_last();
    std::vector<double> expected;
    // The added lines that stay come first, and the replaced object follows at the end of both the
    // scene and the selection.
    for (int i = 1; i <= c.kept; ++i) expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(scene(), expected) << c.flag << " " << c.added;
    EXPECT_EQ(scene_state.scene_selection.count, c.kept + 1);
    EXPECT_EQ(scene_state.scene_selection.last, old);
    // The mask covers the selected flag and both replacement flags, so this checks that the object
    // is selected again and that its 0x400 or 0x800 mark is gone.
    EXPECT_EQ(old->flags2 & 0xC02, ENT2_SELECTED);
    EXPECT_EQ(undo_current_record()->removed.count, 0);
    EXPECT_EQ(undo_current_record()->added.count, c.kept);
    undo_cancel_step();
    lst_init(&scene_state.scene_selection);
    obj_destroy_list(&scene_state.scene_objects);
  }
}

TEST_F(UndoTest, CancelTakesAddedObjectsBackAndReturnsRemovedOnesInOrder) {
  ENT_HEADER* keep = line(0);
  ENT_HEADER* gone[3] = {line(1), line(2), line(3)};
  keep->colour = 1;
  undo_begin_step(1);
  for (ENT_HEADER* e : gone) {
    e->flags2 |= ENT2_SELECTED | ENT2_MARKER;
    remove(e);
  }
  add(line(4));
  add(line(5));
  undo_save_object_data(1, keep);
  keep->colour = 2;
  undo_cancel_step();
  EXPECT_EQ(scene(), (std::vector<double>{0, 1, 2, 3}));
  for (ENT_HEADER* e : gone) EXPECT_EQ(e->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
  EXPECT_EQ(keep->colour, 1);
  EXPECT_TRUE(undo_history_empty());
}

TEST_F(UndoTest, NotingMoreObjectsThanTheSetHoldsIsRefused) {
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  ENT_LIST one{};
  ENT_HEADER* member = line(1);
  undo_begin_step(1);
  lst_remove_in_slot(0, &scene_state.scene_objects, member);
  lst_append_in_slot(0, &one, member);
  // The noted list has one object, which fixes the size of the changed set at one. The second
  // undo_note_changed finds it full and reports 13004, and undo_note_transformed reports the same
  // because no transform was noted before it. A set of one keeps its object in the field one.
  undo_note_object_list(UNDO_MAIN_MOVED_OUT, &one, group);
  undo_note_changed(member);
  undo_note_changed(member);
  undo_note_transformed(member);  // no transform noted
  EXPECT_EQ(messages(), (std::vector<int>{13004, 13004}));
  EXPECT_EQ(undo_current_record()->changed.count, 1);
  EXPECT_EQ(undo_current_record()->changed.one, member);
  lst_append_in_slot(0, &scene_state.scene_objects, member);
  undo_cancel_step();
}

TEST_F(UndoTest, AFailingReplayReportsReleasesTheStepAsItStandsAndClearsTheHistory) {
  enum Cause { kUnknownKind, kVeto, kSingularTransform };
  struct Case {
    Cause cause;
    int direction;
    std::vector<double> scene;  // a failed undo leaves the step undone, a failed redo done
  };
  const Case cases[] = {{kUnknownKind, 0, {0, 2}}, {kVeto, 0, {0, 2}}, {kVeto, 1, {0}}, {kSingularTransform, 0, {0, 2}}};
  for (const Case& c : cases) {
    ENT_HEADER* keep = line(0);
    undo_kind_add(99, 4, 0, [](std::int32_t, ENT_HEADER*, void* out, const void*) {
      if (out) std::memset(out, 0, 4);
      return 1;
    });
    step_removing(line(1));
    ENT_HEADER* gone = line(2);
    undo_begin_step(1);
    remove(gone);
    undo_save_object_data(99, keep);
    if (c.cause == kSingularTransform) {
      lst_append_in_slot(1, &scene_state.scene_selection, keep);
      MAT4 flat;
      mat4_identity(&flat);
      // A scale of 0 cannot be inverted, so undo has no way to take this transform back.
      mat4_scale_uniform(&flat, 0);
      undo_note_transform(&flat, 0);
      undo_note_transformed(keep);
      lst_init(&scene_state.scene_selection);
    }
    undo_commit_step();
    if (c.direction) {
      ASSERT_TRUE(undo_steps_back(1));
    }
    msg_reset();
    // The kind is still known when the value is saved and gone when it is replayed. Later rounds
    // run without the core kinds too, which is enough for them because they save only kind 99,
    // added again at the top of the loop.
    if (c.cause == kUnknownKind) undo_kinds_clear();
    // Installed after the preparing undo of the redo case, so that only the replay under test is
    // refused.
    if (c.cause == kVeto) hook_set<HookUndoReplayFn>(HOOK_UNDO_COMMIT, [](void*, int) { return 0; });
    EXPECT_EQ(c.direction ? undo_steps_forward(1) : undo_steps_back(1), 0);
    const std::vector<int> got = messages();
    // Stops the test before the last three ids are read; with fewer messages, got.end() - 3 would
    // point before the start of the vector.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(std::vector<int>(got.end() - 3, got.end()), (std::vector<int>{13130, 13131, 12511}));
    EXPECT_TRUE(undo_history_empty());
    EXPECT_EQ(scene(), c.scene);
    app_hooks[HOOK_UNDO_COMMIT] = nullptr;
    obj_destroy_list(&scene_state.scene_objects);
  }
}

TEST_F(UndoTest, EveryReleaseIsToldToTheHookWithItsMode) {
  static std::vector<int> modes;
  modes.clear();
  hook_set<HookUndoReleaseFn>(HOOK_UNDO_RELEASE, [](void*, int mode) { modes.push_back(mode); });
  step_removing(line(1));
  step_removing(line(2));
  ASSERT_TRUE(undo_steps_back(1));
  // Forgets the releases caused by the steps above. What follows shows the two modes: 0 for an
  // open record or an undo step, 1 for a redo step.
  modes.clear();
  step_removing(line(3));  // the begin drops the open record (0), the commit the redo step (1)
  undo_clear_history();    // two undo steps (0) and the open record (0)
  EXPECT_EQ(modes, (std::vector<int>{0, 1, 0, 0, 0}));
}

TEST_F(UndoTest, TheHistoryCountsItsObjectsWithTheirPartsAndAnInsertAsOne) {
  BLOCK_DEF def{};
  barr_append(&scene_state.block_table, &def);
  for (int i = 0; i < 3; ++i) lst_append_in_slot(0, &block_at(0)->members, obj_alloc(OT_LINE));
  ENT_HEADER* insert = obj_alloc(OT_INSERT);
  ent_data_as<INSERT_DATA>(insert)->block = 0;
  // Set by hand because this insert is built directly and not through blockdef_make_insert.
  block_at(0)->uses = 1;
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  for (int i = 0; i < 2; ++i) lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, obj_alloc(OT_LINE));
  for (ENT_HEADER* e : {insert, group}) lst_append_in_slot(0, &scene_state.scene_objects, e);
  undo_begin_step(1);
  remove(insert);
  remove(group);
  undo_commit_step();
  step_adding(1);
  ASSERT_TRUE(undo_steps_back(1));  // the added line is kept for redo
  std::int32_t top = 0, all = 0;
  undo_history_object_counts(&top, &all);
  // The first count takes only whole objects: the insert, the group and the undone line. The
  // second adds parts, so the group counts as 3 with its two members, while the insert stays at 1
  // although its block has three lines.
  EXPECT_EQ(top, 3);
  EXPECT_EQ(all, 1 + 3 + 1);
}

TEST_F(UndoTest, EachKindRedrawsByItsFlagsWhenItsValueIsRestored) {
  // Shows the contract of a handler. With out alone it saves the current value; with out and value
  // it swaps them. The current value must be copied out before the stored one is written, or the
  // opposite replay would restore the wrong colour. Kinds saved without an object pass null, so e
  // is checked too.
  const auto flip_colour = [](std::int32_t, ENT_HEADER* e, void* out, const void* value) {
    if (out && e) std::memcpy(out, &e->colour, 1);
    if (out && value && e) std::memcpy(&e->colour, value, 1);
    return 1;
  };
  undo_kind_add(50, 1, UNDO_REDRAW_ERASE, flip_colour);
  undo_kind_add(51, 1, UNDO_REDRAW_RENDERED | UNDO_REDRAW_ALL_VIEWS, flip_colour);
  undo_kind_add(52, 1, UNDO_REDRAW_RENDERED, flip_colour);
  struct Case {
    std::int32_t code;
    bool object;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {1, true, {"d"}},              // own colour: redrawn
      {2, true, {"e", "d", "u"}},    // erased before, drawn after
      {4, true, {"e", "d", "u"}},
      {7, true, {}},                 // the 16-bit flags: nothing
      {14, false, {}},
      {50, false, {"m"}},            // erase flag without an object: every view
      {51, true, {"u", "m"}},
      {52, false, {}},
  };
  watch_views();
  for (const Case& c : cases) {
    ENT_HEADER* e = c.object ? line(1) : nullptr;
    // Without a display entry in the current view there would be nothing to erase, and the rows
    // that expect "e" would fail.
    if (e) give_entry(e);
    undo_begin_step(1);
    undo_save_object_data(c.code, e);
    undo_commit_step();
    for (int direction = 0; direction < 2; ++direction) {
      seen().clear();
      // Undo and redo must redraw alike, so both directions are compared with the same list.
      ASSERT_TRUE(direction ? undo_steps_forward(1) : undo_steps_back(1));
      EXPECT_EQ(seen(), c.seen) << c.code << (direction ? " redo" : " undo");
    }
    undo_clear_history();
  }
}

TEST_F(UndoTest, CancelTakesAddedObjectsBackLastFirstAndReturnsRemovedOnesFirstFirst) {
  ENT_HEADER* gone[3] = {line(1), line(2), line(3)};
  undo_begin_step(1);
  for (ENT_HEADER* e : gone) remove(e);
  add(line(4));
  add(line(5));
  watch_events();
  undo_cancel_step();
  // Code 0 is sent when an added object is taken back and code 16 when a removed one returns.
  // Additions are undone last first, so 5 goes before 4, while removals come back in the order in
  // which they were made.
  EXPECT_EQ(seen(), (std::vector<std::string>{"c0:5", "c0:4", "c16:1", "c16:2", "c16:3"}));
}

TEST_F(UndoTest, AGroupUndoneAndRedoneIsTheSameGroupWithTheSameMembersInOrder) {
  line(0);
  ENT_HEADER* members[3] = {line(1), line(2), line(3)};
  // A command groups the three lines.
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  // This pointer is read again after undo, when the group is in no list. That works only because
  // the journal keeps the very same group object alive and does not build a new one on redo.
  auto* data = ent_data_as<GROUP_DATA>(group);
  mat4_identity(&data->placement);
  undo_begin_step(1);
  for (ENT_HEADER* e : members) {
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
    e->owner = group;
    lst_append_in_slot(0, &data->members, e);
  }
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  // Noted once the group is filled. The dissolving step below notes its group before emptying it,
  // so in both cases the group holds its members when the journal hears of it.
  undo_note_main_object(group);
  undo_commit_step();
  const auto member_list = [&] {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = data->members.first; e; e = e->links[0].next) out.push_back(e);
    return out;
  };
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(undo_steps_back(1));
    EXPECT_EQ(scene(), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_TRUE(member_list().empty());
    for (ENT_HEADER* e : members) EXPECT_EQ(e->owner, nullptr);
    ASSERT_TRUE(undo_steps_forward(1));
    ASSERT_EQ(scene_state.scene_objects.count, 2);
    EXPECT_EQ(scene_state.scene_objects.last, group);
    EXPECT_EQ(member_list(), (std::vector<ENT_HEADER*>{members[0], members[1], members[2]}));
    for (ENT_HEADER* e : members) EXPECT_EQ(e->owner, group);
  }
  // Dissolving it again in a step: undo brings it back, the release of the
  // redo side destroys the detached group.
  undo_begin_step(2);
  undo_note_attr_change(5, group);
  while (ENT_HEADER* e = data->members.first) {
    lst_remove_in_slot(0, &data->members, e);
    e->owner = nullptr;
    lst_append_in_slot(0, &scene_state.scene_objects, e);
  }
  lst_remove_in_slot(0, &scene_state.scene_objects, group);
  undo_commit_step();
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(member_list(), (std::vector<ENT_HEADER*>{members[0], members[1], members[2]}));
  ASSERT_TRUE(undo_steps_forward(1));
  // No pointer to the group is checked here. The live count in TearDown proves that the detached
  // group was destroyed with the history.
  EXPECT_EQ(scene(), (std::vector<double>{0, 1, 2, 3}));
}

TEST_F(UndoTest, MovingMembersOutOfAndIntoAGroupRecomputesItsBox) {
  struct Case {
    bool by_layer;  // else the group has drawing attributes of its own
    std::vector<std::string> into, out_of;
  };
  // The expected redraws depend on the group. If it leaves everything to the layer, moving the
  // line in shows nothing and moving it out only draws it. If it has attributes of its own, the
  // line's entry is erased on the way in, and on the way out it is drawn and the rendered view
  // updated.
  const Case cases[] = {{true, {}, {"d"}}, {false, {"e"}, {"d", "u"}}};
  watch_views();
  for (const Case& c : cases) {
    ENT_HEADER* group = obj_alloc(OT_GROUP);
    if (c.by_layer) {
      group->colour = COLOUR_BY_LAYER;
      group->layer = group->line_type = LAYER_NONE;
      group->line_scale = 0;
      group->line_width = 0;
    }
    auto* data = ent_data_as<GROUP_DATA>(group);
    mat4_identity(&data->placement);
    ENT_HEADER* near_one = obj_alloc(OT_LINE);
    ENT_HEADER* far_one = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(near_one) = {{0, 0, 0}, {1, 0, 0}};
    *ent_data_as<LINE_DATA>(far_one) = {{5, 0, 0}, {6, 0, 0}};
    give_entry(far_one);
    for (ENT_HEADER* e : {near_one, far_one}) {
      e->owner = group;
      lst_append_in_slot(0, &data->members, e);
    }
    data->box[0] = {0, 0, 0};
    data->box[1] = {6, 0, 0};
    lst_append_in_slot(0, &scene_state.scene_objects, group);
    // A command takes the far line out of the group.
    ENT_LIST moved{};
    undo_begin_step(1);
    lst_remove_in_slot(0, &data->members, far_one);
    far_one->owner = nullptr;
    lst_append_in_slot(0, &scene_state.scene_objects, far_one);
    // Listed through slot 1, because slot 0 already links the line into the scene.
    lst_append_in_slot(1, &moved, far_one);
    undo_note_object_list(UNDO_MAIN_MOVED_OUT, &moved, group);
    undo_note_changed(far_one);
    // The command shrinks the box itself. Undo must grow it back to 6 to cover the returning line,
    // and redo must work it out from the near line alone, which ends at 1.
    data->box[1] = {1, 0, 0};
    undo_commit_step();

    seen().clear();
    ASSERT_TRUE(undo_steps_back(1));  // back into the group
    EXPECT_EQ(scene_state.scene_objects.count, 1);
    EXPECT_EQ(data->members.last, far_one);
    EXPECT_EQ(far_one->owner, group);
    EXPECT_EQ(data->box[1].x, 6);
    EXPECT_EQ(seen(), c.into);
    // The replay turns the record's kind round, so it names the move that was last carried out:
    // moved in after undo, moved out after redo.
    EXPECT_EQ(undo_history_record(0)->main_kind, UNDO_MAIN_MOVED_IN);
    seen().clear();
    ASSERT_TRUE(undo_steps_forward(1));  // out again: the box of what stays
    EXPECT_EQ(scene_state.scene_objects.last, far_one);
    EXPECT_EQ(far_one->owner, nullptr);
    EXPECT_EQ(data->members.count, 1);
    EXPECT_EQ(data->box[0].x, 0);
    EXPECT_EQ(data->box[1].x, 1);
    EXPECT_EQ(seen(), c.out_of);
    EXPECT_EQ(undo_history_record(0)->main_kind, UNDO_MAIN_MOVED_OUT);
    undo_clear_history();
    obj_destroy_list(&scene_state.scene_objects);
  }
}

TEST_F(UndoTest, ATransformIsTakenBackByItsInverseAndDoneAgain) {
  ENT_HEADER* a = line(1);
  ENT_HEADER* b = line(2);
  for (ENT_HEADER* e : {a, b}) lst_append_in_slot(1, &scene_state.scene_selection, e);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{10, 0, 0};
  mat4_translate(&m, &shift);
  undo_begin_step(1);
  // Must come before undo_note_transformed, which is refused while the step has no transform.
  undo_note_transform(&m, 1);
  for (ENT_HEADER* e : {a, b}) {
    obj_transform_tree(e, &m);
    undo_note_transformed(e);
  }
  undo_commit_step();
  EXPECT_EQ(scene(), (std::vector<double>{11, 12}));
  static int filters;
  filters = 0;
  objops_seams.sel_transform_object = [](ENT_HEADER* e, const MAT4* t, int, int filter, int erased) {
    // Counts only the calls with both filter and erased set. Two objects over one undo and one
    // redo make 4. The step itself calls obj_transform_tree directly and is not counted.
    filters += filter && erased;
    return obj_transform_tree(e, t);
  };
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(scene(), (std::vector<double>{1, 2}));
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(scene(), (std::vector<double>{11, 12}));
  EXPECT_EQ(filters, 4);
  objops_seams.sel_transform_object = nullptr;
  lst_init(&scene_state.scene_selection);
}

TEST_F(UndoTest, ABlockMadeFromObjectsIsTakenApartByUndoMadeAgainByRedoAndFreedAtLast) {
  ENT_HEADER* a = line(1);
  ENT_HEADER* b = line(2);
  const MAT4 base = [] {
    MAT4 m;
    mat4_identity(&m);
    const D_POINT to_origin{-1, 0, 0};
    mat4_translate(&m, &to_origin);
    return m;
  }();
  // A command turns the two lines into a block and puts an instance in their place.
  undo_begin_step(1);
  ENT_LIST objects{};
  for (ENT_HEADER* e : {a, b}) {
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
    lst_append_in_slot(0, &objects, e);
  }
  std::int32_t index = -1;
  ASSERT_TRUE(blockdef_create(&objects, "B", &base, 0, &index));
  undo_note_block_made(index, &base);
  MAT4 at;
  mat4_identity(&at);
  ENT_HEADER* insert = blockdef_make_insert(index, &at);
  lst_append_in_slot(0, &scene_state.scene_objects, insert);
  undo_note_added(insert);
  undo_commit_step();
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(undo_steps_back(1));
    EXPECT_EQ(scene(), (std::vector<double>{1, 2}));  // back where they were
    EXPECT_EQ(block_at(index)->state, BLOCK_HIDDEN);
    EXPECT_EQ(block_at(index)->members.count, 0);
    std::int32_t found = 0;
    // A hidden block keeps its place in the table but cannot be found by name, so the name does
    // not count as taken while the step is undone.
    EXPECT_FALSE(blockdef_find("B", &found));
    ASSERT_TRUE(undo_steps_forward(1));
    EXPECT_EQ(block_at(index)->state, BLOCK_IN_USE);
    EXPECT_EQ(block_at(index)->members.count, 2);
    EXPECT_EQ(block_at(index)->uses, 1);
    EXPECT_EQ(ent_data_as<LINE_DATA>(block_at(index)->members.first)->start.x, 0);
    EXPECT_EQ(scene_state.scene_objects.count, 1);
    EXPECT_EQ(scene_state.scene_objects.first, insert);
  }
  ASSERT_TRUE(undo_steps_back(1));
  ENT_LIST later{};
  lst_append_in_slot(0, &later, obj_alloc(OT_LINE));
  std::int32_t other = -1;
  ASSERT_TRUE(blockdef_create(&later, "C", &at, 0, &other));
  // Dropping the redo step releases the hidden block. Block C was created after it, so the entry
  // is only marked free and not cut from the table, and the index held in other still points to C.
  step_adding(3);  // the undone step can no longer be redone
  EXPECT_EQ(block_at(index)->state, BLOCK_FREE);
  EXPECT_EQ(block_at(other)->state, BLOCK_IN_USE);
  EXPECT_EQ(scene(), (std::vector<double>{1, 2, 3}));
}

TEST_F(UndoTest, AppendedBlocksAreHiddenByUndoShownByRedoAndFreedWithTheirMembers) {
  ENT_LIST kept{};
  lst_append_in_slot(0, &kept, obj_alloc(OT_LINE));
  MAT4 at;
  mat4_identity(&at);
  std::int32_t first = -1;
  ASSERT_TRUE(blockdef_create(&kept, "kept", &at, 0, &first));
  // A command inserts two files as blocks.
  undo_begin_step(1);
  // Noted before any block exists and without an index. The record counts the blocks appended
  // after this point, 2 here, so the block called kept, made earlier, is left alone by undo and
  // release.
  undo_note_blocks_added();
  for (const char* name : {"one", "two"}) {
    ENT_LIST members{};
    for (int i = 0; i < 3; ++i) lst_append_in_slot(0, &members, obj_alloc(OT_LINE));
    std::int32_t index = -1;
    ASSERT_TRUE(blockdef_create(&members, name, &at, BLOCK_FROM_FILE, &index));
    ENT_HEADER* insert = blockdef_make_insert(index, &at);
    lst_append_in_slot(0, &scene_state.scene_objects, insert);
    undo_note_added(insert);
  }
  undo_commit_step();
  EXPECT_EQ(undo_history_record(0)->block_count, 2);
  const auto states = [] {
    std::vector<int> out;
    for (std::int32_t i = 0; i < scene_state.block_table.count; ++i) out.push_back(block_at(i)->state);
    return out;
  };
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(states(), (std::vector<int>{BLOCK_IN_USE, BLOCK_HIDDEN, BLOCK_HIDDEN}));
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(states(), (std::vector<int>{BLOCK_IN_USE, BLOCK_IN_USE, BLOCK_IN_USE}));
  EXPECT_EQ(scene_state.scene_objects.count, 2);
  ASSERT_TRUE(undo_steps_back(1));
  const std::int32_t before = scene_state.obj_live_count;
  undo_begin_step(2);
  undo_commit_step();  // drops the undone step: its blocks and instances go
  // Two blocks of three lines and their two inserts make eight objects. Even an empty commit drops
  // the redo step. The released blocks stood at the end of the table, so their entries disappear
  // and only the first block remains.
  EXPECT_EQ(scene_state.obj_live_count, before - 2 * 3 - 2);
  EXPECT_EQ(states(), (std::vector<int>{BLOCK_IN_USE}));
}

}  // namespace

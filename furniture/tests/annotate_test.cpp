// The annotation commands typed at the prompt, the note editor's answers, the
// pick resolvers and the tooltips' texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/app_state.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/registration/ui_register.h"
#include "core/msg/tmpl_lookup.h"
#include "furniture/elements/project_links.h"
#include "furniture/elements/seams.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/panels/annotate.h"
#include "furniture/tests/position_fixture.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_table.h"

namespace {

using furn_test::PositionTest;
using macro_test::Feed;

// What the stand-in editor was given and answers.
std::string g_given;
bool g_editor_called = false;
// With 2 EditNote deletes the note, with 3 it stores g_new_note.
int g_answer = 2;
std::string g_new_note;

int stand_in_editor(const char* given, char** value, std::int32_t* length) {
  g_editor_called = true;
  // This word stays when no list of lines comes in, so a test can tell a missing note from an
  // empty one.
  g_given = "<none>";
  if (given && given[0] == '\x01') {
    // Starts behind the opening mark and hops over each text with its zero until a text position
    // holds the closing mark. For "first" and "second" n goes 1, 7, 14, and 15 bytes are kept.
    std::size_t n = 1;
    while (given[n] != '\x01') n += std::strlen(given + n) + 1;
    g_given.assign(given, n + 1);
  }
  if (g_answer == 3) {
    *length = static_cast<std::int32_t>(g_new_note.size());
    *value = static_cast<char*>(std::malloc(g_new_note.size()));
    // The note has zeros inside, so it is copied by size and no terminator is added; the length
    // tells where it ends.
    std::memcpy(*value, g_new_note.data(), g_new_note.size());
  }
  return g_answer;
}

// A note in the stored form of a list of lines.
std::string lines_value(std::initializer_list<std::string> lines) {
  std::string v = "\x01";
  // Adding the character '\0' really stores a zero; a "\0" literal would count as an empty string
  // and add nothing.
  for (const std::string& l : lines) v += l + '\0';
  return v + "\x01";
}

// Adds to the position fixture the command words, a fresh annotation state and empty note hooks,
// so that commands can be typed by name and a test sets an editor only if it needs one.
class AnnotateTest : public PositionTest {
 protected:
  void SetUp() override {
    PositionTest::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so it has to be checked here
    // before going on with an unfinished scene.
    if (HasFatalFailure()) return;
    // The module's words beside the core's, indexed together as at start-up.
    cmdreg_free();
    // Both vocabularies are registered while this flag is up; the three indexes are built after it
    // is down, when all the words are in.
    ui_registration_open = 1;
    vocab_register_core();
    furn_register_tables();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
    ASSERT_TRUE(cmdreg_build_function_index());
    annotate_install();
    annotate_state = AnnotateState{};
    furn_elem_seams.notes = FURN_ELEM_NOTE_SEAMS{};
    app_state.scene_changed = 0;
    g_editor_called = false;
    g_answer = 2;
  }
  void TearDown() override {
    furn_elem_seams.notes = FURN_ELEM_NOTE_SEAMS{};
    app_state.scene_changed = 0;
    PositionTest::TearDown();
  }
  // The object in the macro variable of that name.
  static ENT_HEADER* named(ENT_HEADER* e, const char* name) {
    // The variable is made the output target first, then the object is stored into it; after that
    // its name can be typed where a command asks for an object. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  // No length goes along with the value, so it must carry its own closing mark, as lines_value()
  // gives it.
  static void set_note(ENT_HEADER* e, const std::string& value) {
    ASSERT_TRUE(obj_set_attr(furn_attrs[FA_PrimM], e, value.c_str()));
  }
  static double number_of(ENT_HEADER* e, FurnAttr a) {
    // Stays -1 when the object has no such number, which is how a missing count shows in the
    // tests.
    double v = -1;
    furn_attr_number(e, a, &v);
    return v;
  }
};

TEST_F(AnnotateTest, PositionsAndCountsAreTypedForPickedObjects) {
  named(furniture({0, 0, 0}, {600, 500, 800}, 0, 0, 2), "a");
  ENT_HEADER* a = scene_state.scene_objects.first;
  ENT_HEADER* b = named(furniture({1000, 0, 0}, {1600, 500, 800}, 4), "b");
  // Objects and numbers alternate until ";" ends the command. Only b is given a count, so a must
  // still read -1.
  type({"ordposition", "a", "5", "b", "6", ";", "ordcount", "b", "3", ";"});
  EXPECT_EQ(GetPositionAttr(a), 5);
  EXPECT_EQ(GetPositionAttr(b), 6);
  EXPECT_EQ(number_of(a, FA_ZUDCount), -1);
  EXPECT_EQ(number_of(b, FA_ZUDCount), 3);
  // The fix option's answer is kept; the check mark goes when the command ends.
  type({"ordposition", "FixPosition", "yes", ";"});
  // An empty answer ends the picking as done.
  {
    // The command is called directly because type() does not give back its result: 3 when an empty
    // answer ends the picking, 0 after the escape below.
    Feed feed{"a", "8", ""};
    EXPECT_EQ(CmdOrdPosition(), 3);
  }
  EXPECT_EQ(GetPositionAttr(a), 8);
  {
    Feed feed{"<esc>"};
    EXPECT_EQ(CmdOrdCount(), 0);
  }
  EXPECT_EQ(annotate_state.fix_position, 1);
  // Bit 0 of the keyword's state is the check mark. The answer itself is in annotate_state, so it
  // outlasts the command.
  EXPECT_EQ(keyword_find(28659)->state & 1, 0);
}

TEST_F(AnnotateTest, TheNoteEditorsAnswersStoreOrDeleteTheNote) {
  ENT_HEADER* e = furniture({0, 0, 0}, {1, 1, 1}, 0, 0);
  // The state tells what became of the note: 1 added, 2 replaced, 0 removed. Starting at -1 shows
  // whether EditNote wrote it at all.
  int state = -1;
  // No editor: said, nothing changes.
  EXPECT_EQ(EditNote(&state, e), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{txt_load(5367)});
  furn_elem_seams.notes.edit_note = &stand_in_editor;
  g_answer = 3;
  g_new_note = lines_value({"first", "second"});
  EXPECT_EQ(EditNote(&state, e), 3);
  EXPECT_EQ(g_given, "<none>");
  EXPECT_EQ(state, 1);
  EXPECT_EQ(HasNote(e), 1);
  g_new_note = lines_value({"changed"});
  EXPECT_EQ(EditNote(&state, e), 3);
  // The editor now gets the text stored by the call before, which shows that the whole list
  // survived, zeros included.
  EXPECT_EQ(g_given, lines_value({"first", "second"}));
  EXPECT_EQ(state, 2);
  // Deleting: the attribute goes and the scene is changed.
  app_state.scene_changed = 0;
  g_answer = 2;
  EXPECT_EQ(EditNote(&state, e), 3);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(HasNote(e), 0);
  EXPECT_EQ(app_state.scene_changed, 1);
  // Deleting no note changes nothing.
  app_state.scene_changed = 0;
  // With no note to delete the editor's own 2 comes back instead of 3, and the scene stays
  // unchanged.
  EXPECT_EQ(EditNote(&state, e), 2);
  EXPECT_EQ(app_state.scene_changed, 0);
}

TEST_F(AnnotateTest, ANoteStoredAsANumberIsRefused) {
  ENT_HEADER* e = furniture({0, 0, 0}, {1, 1, 1}, 0, 0);
  furn_elem_seams.notes.edit_note = &stand_in_editor;
  // The type belongs to the attribute's definition and not to this one object, so it is put back
  // at the end of the test.
  blk_at(furn_attrs[FA_PrimM])->type = ATTR_NUMBER;
  const double number = 4;
  char bytes[sizeof number];
  std::memcpy(bytes, &number, sizeof number);
  ASSERT_TRUE(obj_set_attr(furn_attrs[FA_PrimM], e, bytes));
  int state = -1;
  EXPECT_EQ(EditNote(&state, e), 0);
  // The refusal comes before the editor is opened, and the state keeps its -1.
  EXPECT_FALSE(g_editor_called);
  const std::string kind = txt_res_field(5851, 3);
  EXPECT_EQ(shown(), std::vector<std::string>{text_format_strings(txt_res_field(5933, 3), {"PrimM", kind})});
  EXPECT_EQ(state, -1);
  blk_at(furn_attrs[FA_PrimM])->type = ATTR_LINES;
}

TEST_F(AnnotateTest, TooltipsAddTheNoteOrACountAboveZero) {
  ENT_HEADER* e = furniture({0, 0, 0}, {1, 1, 1}, 0, 0);
  const std::string bare = CountTooltipText(e);
  ASSERT_GE(bare.size(), 2u);
  EXPECT_EQ(bare.substr(bare.size() - 2), "\r\n");
  EXPECT_EQ(NoteTooltipText(e), bare);
  furn_attr_set_number(e, FA_ZUDCount, 0);
  EXPECT_EQ(CountTooltipText(e), bare);
  furn_attr_set_number(e, FA_ZUDCount, 2.5);
  // The closing line break is cut off because the added part follows the summary directly and
  // brings its own line ends.
  const std::string summary = bare.substr(0, bare.size() - 2);
  EXPECT_EQ(CountTooltipText(e), summary + std::string(txt_load(29048)) + ": 2.500\r\n");
  set_note(e, lines_value({"one", "two"}));
  EXPECT_EQ(NoteTooltipText(e), summary + "-----------------------\r\none\r\ntwo\r\n");
  // A long note is cut to the tooltip's size.
  set_note(e, lines_value({std::string(4000, 'x')}));
  // The limit covers the whole text, summary included; the 4000 letters alone are already beyond
  // it.
  EXPECT_EQ(NoteTooltipText(e).size(), 3001u);
}

TEST_F(AnnotateTest, ResolversTakeTheFurnitureObjectOfThePick) {
  ENT_HEADER* standing = furniture({0, 0, 0}, {1, 1, 1}, 0, 0);
  ENT_HEADER* built_in = furniture({0, 0, 0}, {1, 1, 1}, 0, 3);
  ENT_HEADER* product = furniture({0, 0, 0}, {1, 1, 1}, 4);
  ENT_HEADER* set = group();
  furn_attr_set_number(set, FA_ObjType, 2);
  lst_append_in_slot(0, &scene_state.scene_objects, set);
  ENT_HEADER* worktop = member(set, furniture({0, 0, 0}, {1, 1, 1}, 1, 0, -1, false));
  ENT_HEADER* plain = group();
  lst_append_in_slot(0, &scene_state.scene_objects, plain);
  ENT_HEADER* plain_part = member(plain, diagonal({0, 0, 0}, {1, 1, 1}));
  // The resolvers are given a member of the object, not the object itself, and have to find their
  // way up to it.
  auto part = [](ENT_HEADER* e) { return omod_member_list(e)->first; };
  struct Case {
    ENT_HEADER* picked;
    ENT_HEADER *unit, *unit_or_set, *any;
  };
  // The expected objects stand in the order unit, unit or set, any. For the worktop inside the set
  // the first resolver gives the worktop, the second nothing and the third the set; a part of a
  // plain group gives null from all three.
  for (const Case& c : {Case{part(standing), standing, standing, standing},
                        Case{part(built_in), nullptr, built_in, built_in},
                        Case{part(product), product, product, product},
                        Case{part(worktop), worktop, nullptr, set},
                        Case{plain_part, nullptr, nullptr, nullptr}}) {
    EXPECT_EQ(PickUnitResolver(c.picked), c.unit);
    EXPECT_EQ(PickUnitOrSetResolver(c.picked), c.unit_or_set);
    EXPECT_EQ(PickAnyResolver(c.picked), c.any);
  }
}

TEST_F(AnnotateTest, CommandsWithoutTheirDialogsSaySo) {
  named(furniture({0, 0, 0}, {1, 1, 1}, 0, 0), "a");
  type({"ordcomment", "a"});
  type({"ObInfo"});
  type({"mobjdisplay"});
  // The messages come in the order of the commands: two for the absent dialogs, then the fixed
  // text of mobjdisplay.
  EXPECT_EQ(shown(), (std::vector<std::string>{txt_load(5367), txt_load(5367), "Не реализовано"}));
}

// The text editor as the note editor: a saved line is kept as a list of
// texts, leaving unsaved keeps the note, saving it empty removes it.
TEST_F(AnnotateTest, TheTextEditorEditsTheNote) {
  using Step = plat::HeadlessUi::DialogStep;
  auto step = [](Step::Kind kind, int id = 0, std::string text = {}) {
    Step s;
    s.kind = kind, s.id = id, s.text = std::move(text);
    return s;
  };
  // The finder lets the dialog's template be found. It is process-wide, so the last line of the
  // test takes it away again.
  tmpl_language_finder_install();
  annotation_dialogs_install();
  ENT_HEADER* e = furniture({0, 0, 0}, {1, 1, 1}, 0, 0);
  int state = -1;
  // Steps are queued before EditNote because the dialog runs inside that call. Field 1000 holds
  // the text and command 1411 saves it.
  plat::headless_ui().push_dialog_steps({step(Step::SetText, 1000, "one line"), step(Step::Command, 1411)});
  ASSERT_EQ(EditNote(&state, e), 3);
  EXPECT_EQ(state, 1);
  // Left without a change: the note as it was, nothing refused.
  app_state.scene_changed = 0;
  plat::headless_ui().push_dialog_steps({step(Step::Esc)});
  EXPECT_EQ(EditNote(&state, e), 0);
  EXPECT_EQ(HasNote(e), 1);
  EXPECT_EQ(app_state.scene_changed, 0);
  EXPECT_TRUE(shown().empty());
  // Changed, then left answering "no" to saving: kept too.
  plat::headless_ui().push_dialog_steps({step(Step::SetText, 1000, "other"), step(Step::Esc)});
  // Only a changed text brings up the question about saving, so the unchanged exit above queues no
  // button.
  plat::headless_ui().push_button_choices({1});
  EXPECT_EQ(EditNote(&state, e), 0);
  EXPECT_EQ(HasNote(e), 1);
  // Two lines replace it; saved empty it goes.
  plat::headless_ui().push_dialog_steps({step(Step::SetText, 1000, "a\r\nb"), step(Step::Command, 1411)});
  ASSERT_EQ(EditNote(&state, e), 3);
  EXPECT_EQ(state, 2);
  plat::headless_ui().push_dialog_steps({step(Step::SetText, 1000, ""), step(Step::Command, 1411)});
  // Saving an empty text counts as a deletion: the result is 3 as for any change, but the state is
  // 0.
  ASSERT_EQ(EditNote(&state, e), 3);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(HasNote(e), 0);
  EXPECT_EQ(app_state.scene_changed, 1);
  plat::tmpl_set_finder(nullptr);
}

}  // namespace

// The material organiser's entries on a database made in the test: the tables
// made on first use, the organiser's transaction, the working copies the
// companion dialogs get and the settings they keep.
#include "materials/organiser/organiser_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/filelib/strlib.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/params/mapset.h"
#include "core/settings/opt.h"
#include "core/tests/db_fixture.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "geom/model/o_ext.h"
#include "platform/files/paths.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using Rows = std::vector<std::string>;

// Filled by the message window hook that SetUp installs. A message may reach the window or a box,
// so the tests add the size of this list to the number of boxes shown.
std::vector<std::string> g_lines;
int g_dialog_runs = 0;

// Each test gets its own fixture object, and so its own database. The message state and hooks are
// global: SetUp copies them before changing them and TearDown puts them back, so nothing leaks
// into the next test.
class OrganiserEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    msg_saved_ = msg_state;
    msg_state.msg_collect = 0;
    msg_state.msg_mute = 0;
    seams_ = msg_seams;
    msg_seams.msg_window_add_line = [](const char* text, int) { g_lines.push_back(text); };
    g_lines.clear();
    g_dialog_runs = 0;
    app_state.app_db_connection = db_.get();
    matorg_seams = {};
  }
  void TearDown() override {
    matorg_seams = {};
    app_state.app_db_connection = nullptr;
    msg_seams = seams_;
    msg_state = msg_saved_;
  }
  Rows rows(const char* statement) { return db_.rows(statement); }
  // Expected texts are read by resource number, so the comparisons follow the language library
  // loaded in SetUp instead of repeating its wording.
  static std::string field(int id, int n) { return txt_res_field(id, n); }

  ordel_test::HeadlessBoxes boxes_;
  test_db::Database db_;
  MSG_STATE msg_saved_{};
  MSG_SEAMS seams_{};
};

TEST_F(OrganiserEntryTest, TablesAreMadeOnceAndSaidSo) {
  // The expected results fit one plus the number of tables made: four new tables give 5, a
  // complete database gives 1, and a single table made again gives 2. Without a connection the
  // result is 0.
  EXPECT_EQ(EnsureOrganizerTables(), 5);
  ASSERT_EQ(g_lines.size() + boxes_.count(), 1u);
  EXPECT_EQ(g_lines.empty() ? boxes_.last_text() : g_lines.back(), field(13953, 1));
  EXPECT_EQ(EnsureOrganizerTables(), 1);
  EXPECT_EQ(g_lines.size() + boxes_.count(), 1u);
  for (const char* t : {MATORG_TABLE_RECORDS, MATORG_TABLE_LIBRARY, MATORG_TABLE_NUM, MATORG_TABLE_STR})
    EXPECT_EQ(rows((std::string("SELECT COUNT(*) FROM ") + t).c_str()), Rows{"0"}) << t;
  // The parameter tables take the parameter set's columns; a value is required.
  EXPECT_EQ(db_execute(db_.get(), "INSERT INTO RivEdedaduzoNum (Key0, Key1, Key2, Key3, ParCode, ParValue) "
                                  "VALUES (-1, 2, 0, 0, 7, 1.5)", {}), 1);
  // The same row without ParValue must be refused, which db_execute reports as 0 where an accepted
  // row gives 1.
  EXPECT_EQ(db_execute(db_.get(), "INSERT INTO RivEdedaduzoStr (Key0, Key1, Key2, Key3, ParCode) "
                                  "VALUES (-1, 2, 0, 0, 7)", {}), 0);
  // One table gone: only it is made again, silently without verbose messages.
  ASSERT_EQ(db_execute(db_.get(), "DROP TABLE RivEdedaduzoStr", {}), 1);
  // TearDown does not restore reg_settings, so the test must put the flag back itself.
  const std::int32_t verbose = reg_settings.reg_screen_verbose;
  reg_settings.reg_screen_verbose = 0;
  EXPECT_EQ(EnsureOrganizerTables(), 2);
  reg_settings.reg_screen_verbose = verbose;
  EXPECT_EQ(g_lines.size() + boxes_.count(), 1u);
  // The row inserted earlier is still there, so making the dropped table again left its
  // neighbour's data alone.
  EXPECT_EQ(rows("SELECT ParValue FROM RivEdedaduzoNum"), Rows{"1.5"});
}

TEST_F(OrganiserEntryTest, WithoutTheDatabaseNothingOpens) {
  app_state.app_db_connection = nullptr;
  // Each test dialog counts its run and returns a nonzero number, so one opened by mistake shows
  // in the counter.
  matorg_seams.organizer_dialog = [](CAnyStrLibVrt*, std::string*, int, int, const char*) { return ++g_dialog_runs; };
  matorg_seams.sets_dialog = [](CAnyStrLibVrt*, EXT_WORK*, void*, int, void*) { return ++g_dialog_runs; };
  matorg_seams.mappers_dialog = [](CAnyStrLibVrt*, MAPSET*, int, std::string*, std::string*) { return ++g_dialog_runs; };
  matorg_seams.textures_dialog = [](CAnyStrLibVrt*, MAPSET*, int, std::string*, std::string*) { return ++g_dialog_runs; };
  EXPECT_EQ(EnsureOrganizerTables(), 0);
  std::string path = "a|b";
  EXPECT_EQ(RunMaterialOrganizer(&path, 0, 0, nullptr), 0);
  EXPECT_EQ(path, "a|b");
  EXT_WORK work{};
  // A record with no elements is refused as well; one element makes sure the missing database is
  // what stops this call.
  work.part_count = 1;
  MAPSET set{};
  mapset_init(&set, 1);
  mapset_reserve(&set, 2);
  EXPECT_EQ(RunMaterialSets(&work, nullptr, 0, nullptr), 0);
  EXPECT_EQ(RunMaterialMappers(&path, 1, &set), 0);
  EXPECT_EQ(RunMaterialTextures(&path, &set, 0), 0);
  mapset_free(&set);
  EXPECT_EQ(g_dialog_runs, 0);
  const std::string said = field(13953, 0);
  int messages = 0;
  // Each comparison adds 0 or 1, so other texts in the window or the boxes do not disturb the
  // count.
  for (const std::string& l : g_lines) messages += l == said;
  for (const auto& b : boxes_.shown()) messages += b.text == said;
  EXPECT_EQ(messages, 3);
}

// The organiser's dialog stand-in adds a folder and an item, renames and
// deletes, and ends as the test says.
int g_organiser_answer = 1;
// The edits go through the real library object, so they reach the database before the answer is
// known. That lets the test see whether the entry keeps or undoes them.
int organiser_edits(CAnyStrLibVrt* lib, std::string* path, int, int, const char* extension) {
  ++g_dialog_runs;
  EXPECT_STREQ(extension, "j7");
  EXPECT_EQ(lib->GetLibraryRoot()->data.name, txt_res_field(13954, 1));
  VRT_NODE* folder = lib->NewFolder(lib->GetLibraryRoot(), "Дуб", 1);
  VRT_NODE* gone = lib->NewItem(folder, "Светлый", 1);
  VRT_NODE* kept = lib->NewItem(folder, "Тёмный", 1);
  EXPECT_TRUE(folder && gone && kept);
  EXPECT_EQ(lib->RenameNode(kept, "Морёный"), 1);
  EXPECT_EQ(lib->DeleteNode(gone, 1), 1);
  *path = "Дуб|Морёный";
  return g_organiser_answer;
}

TEST_F(OrganiserEntryTest, OkCommitsAndCancelRollsBack) {
  matorg_seams.organizer_dialog = organiser_edits;
  std::string path = "start";
  // Cancel comes first, while the table is still empty: a count of 0 afterwards proves that the
  // folder went too, not just the items. The path stays "start" although the dialog overwrote the
  // string it was given.
  g_organiser_answer = 2;
  EXPECT_EQ(RunMaterialOrganizer(&path, 1, 0, "j7"), 0);
  EXPECT_EQ(path, "start");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RivEdedaduzo"), Rows{"0"});
  g_organiser_answer = 1;
  EXPECT_EQ(RunMaterialOrganizer(&path, 1, 0, "j7"), 1);
  EXPECT_EQ(path, "Дуб|Морёный");
  // Two rows remain of the three nodes made. The folder's path ends with the separator, the
  // renamed item carries its new name after the folder's, and the deleted item has left no row.
  EXPECT_EQ(rows("SELECT Path FROM RivEdedaduzo WHERE Id > 0 ORDER BY Id"), (Rows{"Дуб|", "Дуб|Морёный"}));
  EXPECT_EQ(g_dialog_runs, 2);
  // The frame's slot hands the branch through, cut to its room.
  const auto saved = frame_seams.matlib.run_organizer;
  matorg_install();
  matorg_seams.organizer_dialog = [](CAnyStrLibVrt*, std::string* p, int, int, const char* extension) {
    EXPECT_STREQ(extension, "");
    *p += "|Морёный";
    return 1;
  };
  char out[8] = "";
  // The dialog's branch is longer than the buffer, so 7 bytes and the terminator fit in the 8. The
  // limit counts bytes, not letters.
  EXPECT_EQ(frame_seams.matlib.run_organizer("x", out, sizeof out), 1);
  EXPECT_EQ(std::string(out), std::string("x|Морёный").substr(0, 7));
  // The fixture does not save frame_seams, so the slot is put back here.
  frame_seams.matlib.run_organizer = saved;
}

TEST_F(OrganiserEntryTest, CancelledSetsLeaveTheRecordAsItWas) {
  EXT_WORK work{};
  EXPECT_EQ(RunMaterialSets(&work, nullptr, 0, nullptr), 0);  // no elements
  work.part_count = 2;
  work.material[0] = 5;
  work.mapping[1].shift_u = 30;
  // A byte copy of the whole record catches a change in any field, not just in the two the dialog
  // edits.
  std::vector<unsigned char> before(sizeof work);
  std::memcpy(before.data(), &work, sizeof work);
  // Static, so that the dialog lambda can read it without a capture and the test can change the
  // answer between runs.
  static int answer;
  matorg_seams.sets_dialog = [](CAnyStrLibVrt*, EXT_WORK* w, void*, int, void*) {
    ++g_dialog_runs;
    w->material[0] = 9;
    w->mapping[1].shift_u = 45;
    return answer;
  };
  answer = 2;
  // Unlike the organiser's entry, this one returns 1 after Cancel too; only the record shows
  // whether the edits were kept.
  EXPECT_EQ(RunMaterialSets(&work, nullptr, 0, nullptr), 1);
  EXPECT_EQ(std::memcmp(before.data(), &work, sizeof work), 0);
  answer = 1;
  EXPECT_EQ(RunMaterialSets(&work, nullptr, 0, nullptr), 1);
  EXPECT_EQ(work.material[0], 9);
  EXPECT_EQ(g_dialog_runs, 2);
}

TEST_F(OrganiserEntryTest, MappersAndTexturesKeepTheirPaths) {
  opt_set_text("RivEdedaduzo.Mappers", "Дуб");
  opt_set_text("RivEdedaduzo.MappersPrev", "Бук");
  // Settings outlive a single test, so these two are emptied to give the texture entry a known
  // start.
  opt_set_text("RivEdedaduzo.Ts", "");
  opt_set_text("RivEdedaduzo.TsPrev", "");
  MAPSET sets[2]{};
  for (MAPSET& s : sets) {
    mapset_init(&s, 1);
    mapset_reserve(&s, 2);
  }
  static int answer;
  matorg_seams.mappers_dialog = [](CAnyStrLibVrt*, MAPSET* s, int n, std::string* path, std::string* previous) {
    EXPECT_EQ(n, 2);
    // Checked in both runs: the second still finds the old paths, which shows that the cancelled
    // run stored nothing.
    EXPECT_EQ(*path, "Дуб");
    EXPECT_EQ(*previous, "Бук");
    // The edit is made in the second set, so the test covers the whole array and not just its
    // first element.
    s[1].entries[0].material = 77;
    *previous = *path;
    *path = "Ясень";
    return answer;
  };
  matorg_seams.textures_dialog = [](CAnyStrLibVrt*, MAPSET* s, int index, std::string* path, std::string*) {
    ++g_dialog_runs;
    s->entries[index].material = 55;
    *path = "Клён";
    return answer;
  };
  std::string path;
  answer = 2;
  EXPECT_EQ(RunMaterialMappers(&path, 2, sets), 0);
  EXPECT_EQ(sets[1].entries[0].material, 0);
  // With no sets the dialog must not open; if it did, its own check for two sets would fail.
  EXPECT_EQ(RunMaterialMappers(&path, 0, sets), 0);
  answer = 1;
  EXPECT_EQ(RunMaterialMappers(&path, 2, sets), 1);
  EXPECT_EQ(sets[1].entries[0].material, 77);
  EXPECT_EQ(path, "Ясень");
  std::string kept;
  EXPECT_EQ(*opt_get_string(&kept, "RivEdedaduzo.Mappers", ""), "Ясень");
  EXPECT_EQ(*opt_get_string(&kept, "RivEdedaduzo.MappersPrev", ""), "Дуб");
  // An element past the set opens nothing.
  const int elements = sets[0].variant_count;
  // The indexes just outside both ends, -1 and the element count, are refused; the last valid one,
  // count - 1, is used further down.
  for (int index : {-1, elements}) EXPECT_EQ(RunMaterialTextures(&path, &sets[0], index), 0) << index;
  // Only the texture dialog counts its runs in this test, so the mapper runs above do not show
  // here.
  EXPECT_EQ(g_dialog_runs, 0);
  path.clear();
  EXPECT_EQ(RunMaterialTextures(&path, &sets[0], elements - 1), 1);
  EXPECT_EQ(sets[0].entries[elements - 1].material, 55);
  EXPECT_EQ(*opt_get_string(&kept, "RivEdedaduzo.Ts", ""), "Клён");
  for (MAPSET& s : sets) mapset_free(&s);
}

}  // namespace

namespace {

TEST_F(OrganiserEntryTest, TheFolderChooserEndsItsFolderWithASeparator) {
  ordel_test::TempFolder folder{"matorg_folder"};
  auto& ui = ordel_test::HeadlessBoxes::ui();
  std::string out = "before/";
  ASSERT_TRUE(ui.load_answer_script("folder cancel\n").empty());
  EXPECT_EQ(RunFolderDialog(&out, nullptr), 0);
  EXPECT_EQ(out, "before/");
  // Trailing separators are stripped first, so the expected result, root plus "/", ends with
  // exactly one.
  std::string root = folder.path().string();
  while (!root.empty() && root.back() == '/') root.pop_back();
  ASSERT_TRUE(ui.load_answer_script("folder " + root + "\n").empty());
  EXPECT_EQ(RunFolderDialog(&out, "Папка сцен"), 1);
  EXPECT_EQ(out, root + "/");
}

}  // namespace

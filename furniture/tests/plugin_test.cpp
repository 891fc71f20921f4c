// The event-hook plug-in over real shared objects in the program's plug-in
// folder, named by rows of the options tables: which slots it takes, when its
// events are called, what its exceptions give, where it is loaded from, what
// it writes back, and the program's exports it calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/catalogue/binding.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/options/options_db.h"
#include "furniture/plugins/event_dll.h"
#include "furniture/protocol/protocol.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"
#include "macro/dll_builtins.h"
#include "platform/files/paths.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

// Follows the event plug-in from its option rows to the calls that go through the catalogue's slot
// table. A test writes the rows with name; bind then creates the EventDll, loads it and puts its
// forwarders into OBdbFunc, after which calls through that table or the DbBridge functions can
// reach the library. SetUp first fills the table with the in-memory catalogue, and tests compare
// slots with it to see what the plug-in has not taken. The plug-in, the table and the module state
// are global, so TearDown clears them.
class PluginTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    furn_module_state.furn_state = &state_;
    CatalogueFillTable(0);
  }
  void TearDown() override {
    // The plug-in is freed first, before the base class is taken down and before the table that
    // may hold its forwarders is cleared.
    EventDllFree();
    MainDbCopy::TearDown();
    OBdbFunc = OBDB_FUNCS{};
    // state_ ends with the test object, so the global pointer to it must be dropped here.
    furn_module_state.furn_state = nullptr;
    protocol_seams.furn_run_mapping_dialog = nullptr;
    furn_module_state.db_protocol = DB_PROTOCOL_OPTIONS{};
  }
  void row(int key2, int code, const char* text) {
    ASSERT_EQ(db_execute(furn_options_db(),
                         "INSERT INTO DefsStrArray (Key1, Key2, Key3, ParCode, ParValue) VALUES (4, ?, 0, ?, ?)",
                         {key2, code, text}),
              1);
  }
  // The plug-in and its six event functions (empty: none named).
  void name(const char* library, std::vector<const char*> functions) {
    // The library stands under Key2 1, the functions under Key2 2 with the event number as
    // ParCode. The place in the list picks the number: the third entry is event 4 and the sixth is
    // event 20. A null entry writes no row.
    row(1, 1, library);
    const int codes[] = {0, 1, 4, 15, 19, 20};
    for (std::size_t i = 0; i < functions.size(); ++i)
      if (functions[i]) row(2, codes[i], functions[i]);
  }
  void bind() {
    furn_module_state.furn_event_dll = EventDll::Create();
    // Load answers 1 even when no library ends up loaded, as the refused libraries in a later test
    // show; lib.loaded() tells the two apart.
    ASSERT_EQ(furn_module_state.furn_event_dll->Load(), 1);
    furn_module_state.furn_event_dll->BindEvents();
  }
  int str_rows() { return static_cast<int>(test_db_rows("SELECT * FROM DefsStrArray WHERE Key1 = 4")); }
  std::size_t test_db_rows(const char* sql) {
    CADORecordset* rs = furn_options_rs();
    // A query that can't be opened counts as 0 rows, the same as an empty result.
    if (!db_open_rows(rs, furn_options_db(), sql, {})) return 0;
    const int n = rs->GetRecordCount();
    rs->Close();
    return static_cast<std::size_t>(n);
  }

  ModuleState state_{};
};

// EvOpen and EvClose are found while Missing4 and Missing15 are not. Pick and material keep the
// in-memory functions, but order, article export and engine come out null. Set-connected is taken
// as well, although no row names it.
TEST_F(PluginTest, OpenAndCloseOnlyTakeTheirSlotsAndEmptyTheRest) {
  name("OrdelEventTest.dll", {"EvOpen", "EvClose", "Missing4", "Missing15", nullptr, nullptr});
  bind();
  const OBDB_FUNCS memory = catmem_table();
  EXPECT_EQ(OBdbFunc.pOpen, &EventForward0);
  EXPECT_EQ(OBdbFunc.pClose, &EventForward1);
  EXPECT_EQ(OBdbFunc.pSetConnected, &EventSetConnected);
  EXPECT_EQ(OBdbFunc.pPickFiles, memory.pPickFiles);
  EXPECT_EQ(OBdbFunc.pOrder, nullptr);
  EXPECT_EQ(OBdbFunc.pArtExport, nullptr);
  EXPECT_EQ(OBdbFunc.pEngine, nullptr);
  EXPECT_EQ(OBdbFunc.pMaterial, memory.pMaterial);
  for (int slot = 0; slot < DB_SLOT_COUNT; ++slot)
    EXPECT_EQ(state_.served[slot], slot == DB_OPEN || slot == DB_CLOSE || slot == DB_SET_CONNECTED) << slot;
  EXPECT_EQ(CatalogueCheckModule(0), 1);

  // The plug-in's connect answer comes from the task allocator and goes back to it.
  const TASK_MEM_COUNTS before = task_mem_counts();
  std::uint32_t handle = 0;
  ASSERT_EQ(DbBridgeSessionBegin(&handle), 1);
  EXPECT_EQ(handle, 4242u);
  EXPECT_EQ(furn_module_state.furn_event_dll->connected, 1);
  const TASK_MEM_COUNTS after = task_mem_counts();
  EXPECT_EQ(after.allocs - before.allocs, 1);
  EXPECT_EQ(after.frees - before.frees, 1);
  // Ending the session with the handle that was given out sets the connected flag back to 0.
  EXPECT_EQ(DbBridgeSessionEnd(handle), 1);
  EXPECT_EQ(furn_module_state.furn_event_dll->connected, 0);
}

TEST_F(PluginTest, WithoutCloseTheBindingIsUndone) {
  ordel_test::HeadlessBoxes boxes;
  name("OrdelEventNoClose.dll", {"EvOpen", "EvClose", "EvPick", nullptr, nullptr, nullptr});
  bind();
  // Has to be looked at before CatalogueCheckModule: the check answers 0, and afterwards the close
  // slot holds the in-memory function again.
  EXPECT_EQ(OBdbFunc.pClose, nullptr);
  EXPECT_EQ(CatalogueCheckModule(0), 0);
  const OBDB_FUNCS memory = catmem_table();
  EXPECT_EQ(OBdbFunc.pOpen, memory.pOpen);
  EXPECT_EQ(OBdbFunc.pClose, memory.pClose);
  EXPECT_EQ(OBdbFunc.pPickFiles, memory.pPickFiles);
  EXPECT_EQ(OBdbFunc.pSetConnected, memory.pSetConnected);
  // The served flags are cleared along with the slots, including those for open and set-connected.
  for (int slot = 0; slot < DB_SLOT_COUNT; ++slot) EXPECT_EQ(state_.served[slot], 0) << slot;
}

TEST_F(PluginTest, PickIsCalledOnlyOnceConnected) {
  name("OrdelEventTest.dll", {"EvOpen", "EvClose", "EvPick", nullptr, nullptr, nullptr});
  bind();
  using CountFn = int (*)();
  // The library's own counter shows whether a call got through. Its start value is read first,
  // since it need not be 0 when the test begins.
  const auto calls = furn_module_state.furn_event_dll->lib.function<CountFn>("EvPickCalls");
  ASSERT_NE(calls, nullptr);
  const int start = calls();
  DB_PARAM_BLOCK b{};
  // The slot is called before the connection is made: it answers 0 and EvPick is not reached.
  EXPECT_EQ(OBdbFunc.pPickFiles(&b), 0);
  EXPECT_EQ(calls(), start);
  EXPECT_EQ(OBdbFunc.pSetConnected(1), 0);
  EXPECT_EQ(OBdbFunc.pPickFiles(&b), 1);
  EXPECT_EQ(calls(), start + 1);
  DbBridgeBlockFree(&b, DB_PICK_FILES);
}

TEST_F(PluginTest, AThrowingFunctionGivesTheBoxAndMinusOne) {
  ordel_test::HeadlessBoxes boxes;
  const std::int32_t muted = msg_state.msg_mute;
  // The box is part of what is tested, so messages are unmuted for the call and the old setting is
  // put back at the end.
  msg_state.msg_mute = 0;
  name("OrdelEventTest.dll", {"EvOpen", "EvClose", nullptr, nullptr, nullptr, "EvEngine"});
  bind();
  OBdbFunc.pSetConnected(1);
  DB_PARAM_BLOCK b{};
  // The exception does not pass the forwarder: the caller gets -1, and the one box names both the
  // function and the library.
  EXPECT_EQ(OBdbFunc.pEngine(&b), -1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.last_text().find("EvEngine"), std::string::npos) << boxes.last_text();
  EXPECT_NE(boxes.last_text().find("OrdelEventTest.dll"), std::string::npos);
  msg_state.msg_mute = muted;
}

TEST_F(PluginTest, StoredFoldersAreNeverFollowed) {
  const std::string folder = mac_plugin_folder();
  struct Case {
    const char* stored;
    std::string path;
  } cases[] = {{"../x/evil.dll", folder + "libevil.so"},
               {"C:\\Ordel\\OrdelEventTest.dll", folder + "libOrdelEventTest.so"},
               {"/usr/lib/OrdelEventTest.dll", folder + "libOrdelEventTest.so"},
               {"..", ""},
               {"", ""}};
  // Just the last part of the stored name counts, split at either kind of slash.
  // C:\Ordel\OrdelEventTest.dll leaves OrdelEventTest, which gets the lib prefix and the .so
  // ending in the plug-in folder. The name .. and the empty one give an empty path.
  for (const Case& c : cases) EXPECT_EQ(plugin_path_of(c.stored), c.path) << c.stored;

  // A library of that name outside the plug-in folder stays unloaded.
  const std::string outside = folder_.str() + "x/";
  std::filesystem::create_directories(outside);
  // A real library is put at the stored place, so a missing file there can't be the reason that
  // nothing is loaded.
  std::filesystem::copy_file(folder + "libOrdelEventTest.so", outside + "libevil.so");
  name((folder_.str() + "x/evil.dll").c_str(), {"EvOpen", "EvClose", nullptr, nullptr, nullptr, nullptr});
  bind();
  EXPECT_FALSE(furn_module_state.furn_event_dll->lib.loaded());
  // Binding again with nothing loaded answers 0, and the open slot still has its in-memory
  // function.
  EXPECT_EQ(furn_module_state.furn_event_dll->BindEvents(), 0);
  EXPECT_EQ(OBdbFunc.pOpen, catmem_table().pOpen);

  // A library without the version mark is refused too.
  EventDllFree();
  // The earlier rows are removed first, or the new names would be added beside them under the same
  // keys.
  ASSERT_EQ(db_execute(furn_options_db(), "DELETE FROM DefsStrArray WHERE Key1 = 4", {}), 1);
  name("OrdelEventNoMark.dll", {"EvOpen", "EvClose", nullptr, nullptr, nullptr, nullptr});
  bind();
  EXPECT_FALSE(furn_module_state.furn_event_dll->lib.loaded());
}

TEST_F(PluginTest, SaveWritesEmptyNamesOnlyWhenAskedForAll) {
  name("OrdelEventTest.dll", {"EvOpen", "EvClose", nullptr, nullptr, nullptr, nullptr});
  bind();
  EXPECT_EQ(furn_module_state.furn_event_dll->Save(0), 1);
  EXPECT_EQ(str_rows(), 3);  // the path and two functions
  // Asked for all, Save also writes the four unnamed events, so one path and six functions make 7
  // rows. The count of 3 after the first Save shows that rows are replaced and not added again.
  EXPECT_EQ(furn_module_state.furn_event_dll->Save(1), 1);
  EXPECT_EQ(str_rows(), 7);
  EventDllFree();
  // A new plug-in object reads the saved rows back, and the name that was written empty comes back
  // empty.
  bind();
  EXPECT_EQ(furn_module_state.furn_event_dll->items[1].name, "EvClose");
  EXPECT_EQ(furn_module_state.furn_event_dll->items[2].name, "");
}

TEST_F(PluginTest, OptionRowsCaptionEachEventWithWhetherItWasFound) {
  name("OrdelEventTest.dll", {"EvOpen", "Nothing", nullptr, nullptr, nullptr, nullptr});
  bind();
  PROP_DESC* rows = nullptr;
  int count = 0;
  // One row is for the library and six are for the events. An event row's first is the event
  // number times two, plus 1 if the function was found: event 0 found gives 1, event 1 not found
  // gives 2, event 20 not found gives 40.
  furn_module_state.furn_event_dll->DescribeRows(&count, &rows);
  ASSERT_EQ(count, 7);
  EXPECT_EQ(rows[0].caption_id, 13981);
  EXPECT_EQ(rows[1].first, 0 * 2 + 1);  // event 0, found
  EXPECT_EQ(rows[2].first, 1 * 2 + 0);  // event 1, not found
  EXPECT_EQ(rows[6].first, 20 * 2);
  char caption[300];
  // The packed number is enough for the caption: 2 stands for event 1, not found, so the text
  // names the close event and ends with the missing wording.
  EventRowCaption(caption, sizeof caption, rows[2].first);
  const std::string what = txt_res_field(29345, 4), close = txt_res_field(28754, 1);
  const std::string found = txt_res_field(29345, 5), missing = txt_res_field(29345, 6);
  EXPECT_EQ(std::string(caption), what + " '" + close + "'" + missing);
  EventRowCaption(caption, sizeof caption, rows[1].first);
  const std::string open_found = caption;
  EXPECT_EQ(open_found.substr(open_found.size() - found.size()), found);
  // DescribeRows leaves the array to its caller, who has to free it.
  VFree(rows);
}

// The mapping dialog confirms with the first number doubled.
int confirm_doubled(int caption, int mode, std::vector<_NumUniPar>* nums, std::vector<_StrUniPar>*) {
  EXPECT_EQ(caption, 29222);
  EXPECT_EQ(mode, 1);
  // The vector is changed in place, which is how the new number gets back to the plug-in.
  if (!nums->empty()) (*nums)[0].Value *= 2;
  return 1;
}

TEST_F(PluginTest, APluginCallsTheProgramsExports) {
  const std::string log = folder_.str() + "cat.log";
  std::snprintf(furn_module_state.db_protocol.path, sizeof furn_module_state.db_protocol.path, "%s", log.c_str());
  furn_module_state.db_protocol.to_file = furn_module_state.db_protocol.on = 1;
  // The path and both switches are set before the log is begun.
  ProtLogBegin();
  protocol_seams.furn_run_mapping_dialog = &confirm_doubled;
  name("OrdelEventTest.dll", {"EvOpen", "EvClose", nullptr, nullptr, "EvArticles", nullptr});
  bind();
  OBdbFunc.pSetConnected(1);
  DB_PARAM_BLOCK b{};
  DbBridgeBlockInit(&b, 1, 1, 0);
  unipar_num_init(&b.nums[0], 1020, 1, 0, 1, 21);
  unipar_str_init(&b.strs[0], 1020, 1, 0, 2, "t", 0);
  // The plug-in's log line and its mapping dialog both happen inside this call. The 21 in the
  // block is doubled by confirm_doubled and comes out as 42 in the answer.
  EXPECT_EQ(OBdbFunc.pArtExport(&b), 1);  // the line's number
  double v = 0;
  ASSERT_TRUE(answer_num(&b, 1, &v));
  EXPECT_EQ(v, 42);
  EXPECT_EQ(b.ans_nums[0].Key1, 2001);
  EXPECT_EQ(b.ans_nums[0].Key2, 1009);
  EXPECT_EQ(b.ans_oid_count, 0);
  const TASK_MEM_COUNTS before = task_mem_counts();
  // The block is freed under the slot it was used with, and two task allocations go back.
  DbBridgeBlockFree(&b, DB_ART_EXPORT);
  EXPECT_EQ(task_mem_counts().frees - before.frees, 2);
  furn_module_state.db_protocol.on = 0;
  ProtLogEnd();
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  // The loop leaves the last line of the log here. getline drops the newline but keeps the
  // carriage return, and 00001 matches the 1 that pArtExport returned.
  EXPECT_EQ(last, "* 00001 * from the plug-in\r");
}

}  // namespace

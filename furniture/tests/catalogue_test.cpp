// The catalogue function table's contract and the in-memory back end: items
// found by number, answers allocated only on success and freed by the slot's
// allocator, name lists through checked handles, the engine slot at both ends.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "furniture/catalogue/binding.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catdb.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/state/module_state.h"

namespace {

// Each test starts from a zeroed ModuleState, the in-memory function table and a closed
// connection. Tests may therefore overwrite slots of OBdbFunc or swap the whole table without
// restoring them, because SetUp assigns the complete table again.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = ModuleState{};
    furn_module_state.furn_state = &state_;
    OBdbFunc = catmem_table();
    OBdbFunc.pSetConnected(0);  // the memory back end's switch is process-wide
    furn_module_state.db_bridge_connection = 0;
  }
  void TearDown() override {
    // This call goes through whatever table the test left behind, so it must come before OBdbFunc
    // is emptied, and a test must not end with pSetConnected null.
    OBdbFunc.pSetConnected(0);
    // The state is a member of the fixture, which gtest destroys after each test, so the global
    // pointer has to be dropped here or it would dangle.
    furn_module_state.furn_state = nullptr;
    OBdbFunc = OBDB_FUNCS{};
    EXPECT_EQ(cat_handle_live(), 0);
  }
  ModuleState state_{};
};

// Fills all 16 GUID bytes with the one byte first and puts word into kind, so a test can vary the
// two parts of an id independently.
OID oid_of(std::uint8_t first, std::uint32_t word) {
  OID id{};
  std::memset(&id.guid, first, sizeof id.guid);
  id.kind = word;
  return id;
}

// A block with numeric requests (number, value).
DB_PARAM_BLOCK request(std::vector<std::pair<int, double>> nums, std::vector<OID> oids = {}) {
  // The block is returned by value together with its array pointers, so the caller owns them and
  // releases them with DbBridgeBlockFree. Ids are numbered from 1 in the order given, while
  // numeric items carry the number from their pair.
  DB_PARAM_BLOCK b{};
  DbBridgeBlockInit(&b, static_cast<int>(nums.size()), 0, static_cast<int>(oids.size()));
  for (std::size_t i = 0; i < nums.size(); ++i)
    unipar_num_init(&b.nums[i], 1006, 1, 0, nums[i].first, nums[i].second);
  for (std::size_t i = 0; i < oids.size(); ++i)
    unipar_oid_init(&b.oids[i], 1017, 1, 0, static_cast<int>(i + 1), &oids[i]);
  return b;
}

TEST_F(CatalogueTest, MemoryTableLeavesOrdersOutAndSmartAddIn) {
  EXPECT_FALSE(catalogue_order_available());
  EXPECT_TRUE(catalogue_smart_add_available());
  EXPECT_EQ(OBdbFunc.pOrder, nullptr);
  // Availability follows the table currently in OBdbFunc: the same question answered false a
  // moment ago with pOrder null and answers true once the database table is in place.
  OBdbFunc = catdb_table();
  EXPECT_TRUE(catalogue_order_available());
  for (int slot = 0; slot < DB_SLOT_COUNT; ++slot) EXPECT_TRUE(obdb_slot_set(OBdbFunc, slot)) << slot;
}

TEST_F(CatalogueTest, UnsupportedKindsAnswerZeroAndAllocateNothing) {
  struct Case {
    DbBlockFn slot;
    int kind;
  } cases[] = {{&catmem_material, 5}, {&catmem_long, 4}, {&catmem_cover, 3},
               {&catdb_material, 5},  {&catdb_long, 4},  {&catdb_cover, 3}};
  for (const Case& c : cases) {
    DB_PARAM_BLOCK b = request({{1, static_cast<double>(c.kind)}, {2, 0}, {20, 1}});
    EXPECT_EQ(c.slot(&b), 0) << c.kind;
    EXPECT_EQ(b.ans_nums, nullptr);
    EXPECT_EQ(b.ans_strs, nullptr);
    EXPECT_EQ(b.ans_oids, nullptr);
    EXPECT_EQ(b.ans_num_count + b.ans_str_count + b.ans_oid_count, 0);
    // The slot number passed here selects the allocator through the served flags. They are all
    // zero in this test, so DB_MATERIAL also does for the long and cover slots.
    DbBridgeBlockFree(&b, DB_MATERIAL);
  }
}

TEST_F(CatalogueTest, FirstItemOfARepeatedNumberWins) {
  DB_PARAM_BLOCK b = request({{3, 7}, {3, 9}});
  // The block now holds number 3 on both sides: 7 and 9 in the request, 1 and 0 in the answer.
  // block_int searches the request and answer_int the answer, and each must stop at its first
  // match, giving 7 and 1.
  DbAnswer a(1017);
  a.num(3, 1);
  a.num(3, 0);
  a.commit(&b);
  std::int32_t v = 0;
  ASSERT_TRUE(block_int(&b, 3, &v));
  EXPECT_EQ(v, 7);
  ASSERT_TRUE(answer_int(&b, 3, &v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(answer_int(&b, 4, &v));
  DbBridgeBlockFree(&b, DB_COMPARE_OID);
}

TEST_F(CatalogueTest, ObjectIdsCompareByWordInMemoryAndByGuidInTheDatabase) {
  struct Case {
    OID a, b;
    int memory, database;
  } cases[] = {
      {oid_of(0x11, 5), oid_of(0x11, 6), 0, 1},  // same GUID, other word
      {oid_of(0x11, 5), oid_of(0x22, 5), 1, 0},  // other GUID, same word
      {oid_of(0x11, 5), oid_of(0x11, 5), 1, 1},
  };
  for (const Case& c : cases) {
    // DbBridgeCompareOid goes through the pCompareOid slot, so the table has to be switched before
    // each comparison. For the first row memory sees words 5 and 6 and answers 0, while the
    // database sees equal GUIDs and answers 1.
    OBdbFunc = catmem_table();
    EXPECT_EQ(DbBridgeCompareOid(&c.a, &c.b), c.memory);
    OBdbFunc = catdb_table();
    EXPECT_EQ(DbBridgeCompareOid(&c.a, &c.b), c.database);
  }
  EXPECT_EQ(DbBridgeIsNullOid(nullptr), 1);
  const OID zero{};
  EXPECT_EQ(DbBridgeIsNullOid(&zero), 1);
  // With the slot missing the bridge answers 0, so even an id compared with itself counts as
  // different.
  OBdbFunc.pCompareOid = nullptr;
  EXPECT_EQ(DbBridgeCompareOid(&zero, &zero), 0);
}

// Counts and actions that are no 32-bit integers are refused as unknown or
// short, never converted.
TEST_F(CatalogueTest, MemoryEngineRefusesNumbersThatAreNoCounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The statuses show the order of checking: -11 for the action, -12 for the count of numbers, -13
  // for the count of texts. The last row has acceptable values in all three places and gives 0,
  // which proves that the others fail for their values and not for the shape of the block.
  const struct {
    double action, n, m;
    int status;
  } cases[] = {{nan, 3, 1, -11}, {1e12, 3, 1, -11}, {1, nan, 1, -12}, {1, 1e12, 1, -12}, {1, 3, -1e12, -13},
               {2, 3, 1, 0}};
  for (const auto& c : cases) {
    DB_PARAM_BLOCK b{};
    DbBridgeBlockInit(&b, 3, 0, 0);
    // The three header items all have number 0 and are told apart by the argument before it: 1 for
    // the action, 2 for the count of numbers, 3 for the count of texts.
    unipar_num_init(&b.nums[0], 1021, 1, 1, 0, c.action);
    unipar_num_init(&b.nums[1], 1021, 1, 2, 0, c.n);
    unipar_num_init(&b.nums[2], 1021, 1, 3, 0, c.m);
    EXPECT_EQ(catmem_engine(&b), c.status) << c.action << " " << c.n << " " << c.m;
    DbBridgeBlockFree(&b, DB_ENGINE);
  }
}

TEST_F(CatalogueTest, MemoryEngineActions) {
  // Actions 1 and 2 write their result into the third number and replace the first text: 20 + 2.5
  // = 22.5 and 30 - 12 = 18. So two numbers give -12 and no text gives -13. A first number of 20
  // is accepted where 19.5 gives -111, and a refused call leaves both lists as they were.
  struct Case {
    int action;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    int result;
    std::vector<double> numbers_after;
    std::string text_after;
  } cases[] = {
      {2, {30, 12, 0}, {""}, 0, {30, 12, 18}, "Разность"},
      {1, {20, 2.5, 0}, {"x"}, 0, {20, 2.5, 22.5}, "Сумма"},
      {1, {19.5, 1, 0}, {"x"}, -111, {19.5, 1, 0}, "x"},
      {2, {30, 12}, {"x"}, -12, {30, 12}, "x"},
      {2, {30, 12, 0}, {}, -13, {30, 12, 0}, ""},
      {3, {30, 12, 0}, {"x"}, -11, {30, 12, 0}, "x"},
  };
  for (const Case& c : cases) {
    // The call writes its results into the vectors it is given, so it works on copies and the
    // table keeps the inputs.
    std::vector<double> numbers = c.numbers;
    std::vector<std::string> texts = c.texts;
    EXPECT_EQ(DbBridgeEngineCall(c.action, &numbers, &texts), c.result) << c.action;
    EXPECT_EQ(numbers, c.numbers_after);
    if (!texts.empty()) {
      EXPECT_EQ(texts[0], c.text_after);
    }
  }
}

// Slot 20 stand-ins: one number short, one text short.
int engine_short_numbers(DB_PARAM_BLOCK* b) {
  DbAnswer a(1021);
  // The third argument marks the item as a result for the caller's lists, 4 for numbers and 5 for
  // texts, the same marks that plugin_engine sets by hand.
  a.num(1, 5, 4);
  a.text(1, "t", 255, 5);
  // The engine slot reports success as 0 whereas commit reports it as 1, hence the subtraction.
  return a.commit(b) - 1;
}
int engine_short_texts(DB_PARAM_BLOCK* b) {
  DbAnswer a(1021);
  a.num(1, 5, 4);
  a.num(2, 6, 4);
  return a.commit(b) - 1;
}

// Stand-ins whose answer has the right counts but numbers an item outside
// the list, or one item twice: the numbers of its two number items and its
// text item.
template <int First, int Second, int Text>
int engine_numbered(DB_PARAM_BLOCK* b) {
  DbAnswer a(1021);
  a.num(First, 5, 4);
  a.num(Second, 6, 4);
  a.text(Text, "t", 255, 5);
  return a.commit(b) - 1;
}
// The caller passes two numbers, so an item numbered 3 has no place to go.
constexpr auto engine_number_beyond = &engine_numbered<1, 3, 1>;
// The count of two is right, but number 1 would stay without an answer.
constexpr auto engine_number_twice = &engine_numbered<2, 2, 1>;
// Items are numbered from 1, so text 0 lies below the list.
constexpr auto engine_text_beyond = &engine_numbered<1, 2, 0>;

TEST_F(CatalogueTest, EngineCallerChecksTheAnswersCounts) {
  struct Case {
    DbBlockFn slot;
    int result;
  } cases[] = {{&engine_short_numbers, -21}, {&engine_short_texts, -22}, {engine_number_beyond, -21},
               {engine_number_twice, -21},  {engine_text_beyond, -22},  {nullptr, -1}};
  for (const Case& c : cases) {
    OBdbFunc.pEngine = c.slot;
    std::vector<double> numbers{1, 2};
    std::vector<std::string> texts{"a"};
    EXPECT_EQ(DbBridgeEngineCall(1, &numbers, &texts), c.result);
    // An answer has to be checked completely before anything is copied. engine_text_beyond shows
    // this best: its numbers 5 and 6 are valid, yet the bad text number must keep them out of the
    // caller's list.
    EXPECT_EQ(numbers, (std::vector<double>{1, 2}));
  }
  OBdbFunc = catdb_table();
  std::vector<double> numbers{1};
  std::vector<std::string> texts;
  EXPECT_EQ(DbBridgeEngineCall(1, &numbers, &texts), -100);  // an error code, with no answer
}

// A plug-in's slot: answers from the task allocator.
int plugin_engine(DB_PARAM_BLOCK* b) {
  // Both arrays come from the task allocator, which makes two allocations, and the test below
  // expects exactly two matching frees.
  b->ans_nums = static_cast<_NumUniPar*>(OrdelTaskMemAlloc(2 * sizeof(_NumUniPar)));
  b->ans_strs = static_cast<_StrUniPar*>(OrdelTaskMemAlloc(sizeof(_StrUniPar)));
  unipar_num_init(&b->ans_nums[0], 1021, 2, 4, 1, 41);
  // This item carries mark 1 instead of 4, so it is no result. The caller has a single number and
  // still accepts the answer, taking only the 41 from the item before.
  unipar_num_init(&b->ans_nums[1], 1021, 2, 1, 0, 0);
  unipar_str_init(&b->ans_strs[0], 1021, 2, 5, 1, "ok", 0);
  b->ans_num_count = 2;
  b->ans_str_count = 1;
  return 7;
}

TEST_F(CatalogueTest, AnswersAreFreedByTheAllocatorOfTheSlot) {
  const TASK_MEM_COUNTS before = task_mem_counts();
  OBdbFunc.pEngine = &plugin_engine;
  // A served flag of 1 says that the slot belongs to a plug-in, which sends its answer arrays back
  // to the task allocator. Flag and slot must change together, or an array would be freed by the
  // wrong allocator.
  state_.served[DB_ENGINE] = 1;
  std::vector<double> numbers{1};
  std::vector<std::string> texts{"a"};
  EXPECT_EQ(DbBridgeEngineCall(5, &numbers, &texts), 7);
  EXPECT_EQ(numbers[0], 41);
  EXPECT_EQ(texts[0], "ok");
  const TASK_MEM_COUNTS after = task_mem_counts();
  EXPECT_EQ(after.allocs - before.allocs, 2);
  EXPECT_EQ(after.frees - before.frees, 2);

  // A back end's answer goes back to the module allocator.
  state_.served[DB_ENGINE] = 0;
  OBdbFunc = catmem_table();
  EXPECT_EQ(DbBridgeEngineCall(2, &numbers, &texts), -12);
  // The counter has to stand still here: the flag is 0 again, so this call must not reach the task
  // allocator. Its -12 comes from the list still holding one number where action 2 needs three.
  EXPECT_EQ(task_mem_counts().frees, after.frees);
}

TEST_F(CatalogueTest, NameListsTravelAsCheckedHandles) {
  DB_PARAM_BLOCK b{};
  DbAnswer a(1006);
  a.name_list({"Дуб (A1)", "", "Бук"}, {2, 0});
  a.commit(&b);
  // A name list travels as three separately allocated arrays, each registered under its own
  // handle, so the count goes from 0 to 3 and back to 0 once the list is taken.
  EXPECT_EQ(cat_handle_live(), 3);
  DB_NAME_LIST list{};
  ASSERT_EQ(DbBridgeTakeNameList(&b, DB_MATERIAL, &list), 1);
  EXPECT_EQ(list.names, (std::vector<std::string>{"Дуб (A1)", "", "Бук"}));
  EXPECT_EQ(list.marks[0], 2);
  EXPECT_EQ(list.marks[1], 0);
  EXPECT_EQ(cat_handle_live(), 0);
  // Taken once: the same handles are no longer valid.
  EXPECT_EQ(DbBridgeTakeNameList(&b, DB_MATERIAL, &list), 0);
  DbBridgeBlockFree(&b, DB_MATERIAL);

  // A count beyond the arrays is refused and the arrays are still freed.
  DB_PARAM_BLOCK c{};
  DbAnswer d(1006);
  d.name_list({"a", "b"}, {0});
  d.commit(&c);
  // The list holds two names but now claims 1000. Taking it must fail before any array is read
  // that far, and must still use up all three handles.
  c.ans_nums[0].Value = 1000;  // 2002
  EXPECT_EQ(DbBridgeTakeNameList(&c, DB_MATERIAL, &list), 0);
  EXPECT_EQ(cat_handle_live(), 0);
  DbBridgeBlockFree(&c, DB_MATERIAL);

  // One handle given for two arrays is refused; the arrays it names are freed
  // once, and the array whose handle it replaced stays for its owner.
  for (int replaced : {2005, 2006}) {
    DB_PARAM_BLOCK g{};
    DbAnswer h(1006);
    h.name_list({"a", "bb"}, {0});
    h.commit(&g);
    _NumUniPar* offsets = nullptr;
    _NumUniPar* other = nullptr;
    for (int i = 0; i < g.ans_num_count; ++i) {
      if (g.ans_nums[i].ParCode == 2004) offsets = &g.ans_nums[i];
      if (g.ans_nums[i].ParCode == replaced) other = &g.ans_nums[i];
    }
    ASSERT_TRUE(offsets && other);
    // The handle is saved before it is overwritten, since the test must free that array itself
    // afterwards. Otherwise TearDown would report it as still live.
    const auto orphan = static_cast<std::uint32_t>(other->Value);
    other->Value = offsets->Value;
    EXPECT_EQ(DbBridgeTakeNameList(&g, DB_MATERIAL, &list), 0) << replaced;
    EXPECT_EQ(cat_handle_live(), 1) << replaced;
    VFree(cat_handle_take(orphan, CAT_H_ARRAY));
    EXPECT_EQ(cat_handle_live(), 0);
    DbBridgeBlockFree(&g, DB_MATERIAL);
  }

  DB_PARAM_BLOCK e{};
  DbAnswer f(1010);
  f.name_list({"x"}, {1});
  f.commit(&e);
  DB_LIST_ANSWER* kept = DbBridgeTakeListAnswer(&e, DB_LONG);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->count, 1);
  // The answer taken is owned by the caller. Freeing goes through the address of the pointer and
  // sets it to null, which is why the second call finds nothing and answers 0.
  EXPECT_EQ(DbBridgeFreeAnswer(&kept, DB_LONG), 1);
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(DbBridgeFreeAnswer(&kept, DB_LONG), 0);
  DbBridgeBlockFree(&e, DB_LONG);
}

TEST_F(CatalogueTest, MemorySlotsItAnswersItself) {
  // Slot 3: saving answers 1, loading fails without a catalogue.
  std::uint32_t record[16] = {};
  EXPECT_EQ(DbBridgeConfigIo(record, sizeof record, 1), 1);
  EXPECT_EQ(DbBridgeConfigIo(record, sizeof record, 0), 0);
  // Slot 2 answers 1 and nothing; slots 8, 11 and 19.
  DB_PARAM_BLOCK b{};
  EXPECT_EQ(OBdbFunc.pGetAccount(&b), 1);
  EXPECT_EQ(b.ans_str_count + b.ans_num_count, 0);
  EXPECT_EQ(OBdbFunc.pSpare8(&b), 0);
  EXPECT_EQ(OBdbFunc.pAction(&b), 1);
  EXPECT_EQ(OBdbFunc.pArtExport(&b), 1);
  // Starts non-empty so that the check proves answer_text wrote an empty text rather than leaving
  // the variable alone.
  std::string text = "x";
  EXPECT_TRUE(answer_text(&b, 2, &text));
  EXPECT_EQ(text, "");
  DbBridgeBlockFree(&b, DB_ART_EXPORT);
  // Slot 18 keeps the value.
  EXPECT_EQ(OBdbFunc.pSetConnected(1), 0);
  EXPECT_EQ(OBdbFunc.pSetConnected(0), 1);
  // Without catalogue objects the catalogue slots answer 0.
  DB_PARAM_BLOCK m = request({{1, 0}}, {oid_of(0, 3)});
  EXPECT_EQ(OBdbFunc.pMaterial(&m), 0);
  EXPECT_EQ(OBdbFunc.pColor(&m), 0);
  DbBridgeBlockFree(&m, DB_MATERIAL);
}

// Reports success but answers only number 2, so the bridge finds no handle and must yield 0, not
// the 55.
int open_without_handle(DB_PARAM_BLOCK* b) {
  DbAnswer a(1001);
  a.num(2, 55);
  return a.commit(b);
}

// Slot 17 stand-in: counts its calls and answers no rows.
int g_arrays_calls = 0;
int arrays_counted(DEFS_ARRAYS_REQ* q) {
  ++g_arrays_calls;
  q->num_count = q->str_count = 0;
  return 1;
}

TEST_F(CatalogueTest, RoomDefaultsGoThroughSlot17) {
  g_arrays_calls = 0;
  OBdbFunc.pArrays = &arrays_counted;
  ROOM_DEFAULTS d;
  // The slot itself returned 1, but with both counts 0 nothing was read, so loading reports 0 and
  // d is left with its defaults.
  EXPECT_EQ(RoomDefaultsLoad(&d), 0);  // no rows: the defaults
  EXPECT_EQ(g_arrays_calls, 1);
  EXPECT_EQ(RoomDefaultsSave(d), 1);
  EXPECT_EQ(g_arrays_calls, 2);
  OBdbFunc.pArrays = nullptr;
  EXPECT_EQ(RoomDefaultsSave(d), 0);
  EXPECT_EQ(d.set2.value, 5);
}

TEST_F(CatalogueTest, SessionOpensWithHandleZeroOrFailsOnAMissingAnswer) {
  std::uint32_t handle = 99;
  EXPECT_EQ(DbBridgeSessionBegin(&handle), 1);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(OBdbFunc.pSetConnected(1), 1);  // told 1 by the bridge
  EXPECT_EQ(DbBridgeSessionEnd(handle), 1);

  OBdbFunc.pOpen = &open_without_handle;
  // A leftover value shows that a session without a handle resets the stored connection to 0
  // instead of keeping the old one.
  furn_module_state.db_bridge_connection = 77;
  EXPECT_EQ(DbBridgeSessionBegin(&handle), 1);  // start-up goes on
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(furn_module_state.db_bridge_connection, 0u);
  EXPECT_EQ(OBdbFunc.pSetConnected(0), 0);  // told 0
  OBdbFunc.pClose = nullptr;
  EXPECT_EQ(DbBridgeSessionEnd(handle), 0);
}

TEST_F(CatalogueTest, CheckPutsTheBackEndBackWhenOpenOrCloseIsMissing) {
  OBdbFunc.pClose = nullptr;
  OBdbFunc.pEngine = &plugin_engine;
  OBdbFunc.pOrder = &catdb_order;
  // Marks three slots as plug-in slots. When the check puts the memory table back, these flags
  // must return to 0 too, or answers from the back end would go to the task allocator.
  state_.served[DB_ENGINE] = state_.served[DB_ORDER] = state_.served[DB_OPEN] = 1;
  EXPECT_EQ(CatalogueCheckModule(0), 0);
  const OBDB_FUNCS memory = catmem_table();
  EXPECT_EQ(OBdbFunc.pClose, memory.pClose);
  EXPECT_EQ(OBdbFunc.pEngine, memory.pEngine);
  EXPECT_EQ(OBdbFunc.pOrder, nullptr);
  for (int slot : {DB_OPEN, DB_ORDER, DB_ENGINE}) EXPECT_EQ(state_.served[slot], 0);
  // The restored table is complete, so a second check passes.
  EXPECT_EQ(CatalogueCheckModule(0), 1);
}

}  // namespace

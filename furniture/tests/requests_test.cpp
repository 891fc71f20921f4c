// The bridge's typed requests over slots answered in the test: what each
// sends, how the answers land in the records, the standard records of null
// ids, and the protocol lines (shown in the message window).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/requests.h"
#include "furniture/state/module_state.h"

namespace {

// What the last slot call received.
DB_PARAM_BLOCK g_seen{};
// g_seen copies the block with its pointers only. These two vectors copy the elements, so a test
// can read them after the bridge call has returned.
std::vector<_NumUniPar> g_nums;
std::vector<_OidUniPar> g_oids;

// A slot calls this first, before its answer is committed into the same block.
void keep(const DB_PARAM_BLOCK* b) {
  g_seen = *b;
  g_nums.assign(b->nums, b->nums + b->num_count);
  g_oids.assign(b->oids, b->oids + b->oid_count);
}
// -999 stands for a number that was not sent, which keeps it apart from one sent as 0.
double sent(int n) {
  for (const _NumUniPar& p : g_nums)
    if (p.ParCode == n) return p.Value;
  return -999;
}

// Puts the bridge's process-wide state into a known form for each test: an empty slot table, and
// the protocol on for every kind of request and shown in the window, where the capture picks its
// lines up. A test fills in just the slots it needs; the old table and options come back in
// TearDown.
class Requests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    saved_ = OBdbFunc;
    protocol_ = furn_module_state.db_protocol;
    // With every slot empty, a request is answered by the bridge itself until the test sets a
    // slot.
    OBdbFunc = OBDB_FUNCS{};
    furn_module_state.db_protocol.to_window = 1;
    furn_module_state.db_protocol.on = 1;
    for (std::int32_t& l : furn_module_state.db_protocol.logged) l = 1;
    g_nums.clear();
    g_oids.clear();
  }
  void TearDown() override {
    OBdbFunc = saved_;
    furn_module_state.db_protocol = protocol_;
    catalogue_seams.painter_known = nullptr;
  }
  static std::vector<std::string> lines() { return test_capture::lines(); }
  test_capture::Capture capture_;
  OBDB_FUNCS saved_{};
  DB_PROTOCOL_OPTIONS protocol_{};
};

TEST_F(Requests, NullIdsAnswerTheStandardRecords) {
  DB_MATERIAL_INFO m{};
  // The kind asked for is not always the kind answered: 3 gives the sheet record, whose own kind
  // is 1.
  const struct {
    int kind;
    const char* name;
    const char* code;
    int answered_kind;
  } kinds[] = {{2, "Профильный Стд", "ПРФстд", 2}, {4, "Балюстрада Стд", "БЛСТРстд", 4}, {3, "Листовой Стд", "ЛСТстд", 1}};
  for (const auto& k : kinds) {
    ASSERT_EQ(DbBridgeGetMaterial(&m, nullptr, k.kind), 1);
    EXPECT_STREQ(m.name, k.name);
    EXPECT_STREQ(m.code, k.code);
    EXPECT_EQ(m.kind, k.answered_kind);
    EXPECT_EQ(m.factor, 1.0);
  }
  // An all-zero id counts as no id, just like the null pointer above.
  const OID zero{};
  DB_SHEET_DETAILS s{};
  ASSERT_EQ(DbBridgeGetSheetMaterial(&s, &zero), 1);
  EXPECT_EQ(s.d1, 1200.0);
  DB_PROFILE_DETAILS p{};
  ASSERT_EQ(DbBridgeGetProfile(&p, &zero), 1);
  EXPECT_EQ(p.type, 103);
  EXPECT_EQ(p.sizes[1], 50.0);
  DB_BALUSTER_DETAILS b{};
  ASSERT_EQ(DbBridgeGetBalusterMaterial(&b, &zero), 1);
  EXPECT_EQ(b.values[7], 600.0);
  DB_COLOR_INFO c{};
  ASSERT_EQ(DbBridgeGetColor(&c, &zero, 5), 1);
  EXPECT_STREQ(c.name, "сосна");
  EXPECT_EQ(c.painter, 1009);
  EXPECT_TRUE(lines().empty());  // no slot, no protocol
}

TEST_F(Requests, MaterialAnswersAreUnpackedAndCut) {
  OBdbFunc.pMaterial = [](DB_PARAM_BLOCK* b) {
    keep(b);
    DbAnswer a(1006);
    a.oid(1001, db_oid_of(7));
    a.text(1004, "Дуб");
    // The code field holds 32 characters, so of these 40 the last 8 are cut.
    a.text(1005, std::string(40, 'K').c_str());
    a.num(1008, 2);
    a.num(1012, 1.25);
    return a.commit(b);
  };
  const OID id = db_oid_of(7);
  DB_MATERIAL_INFO m{};
  ASSERT_EQ(DbBridgeGetMaterial(&m, &id, 1), 1);
  EXPECT_EQ(sent(1), 0);
  ASSERT_EQ(g_oids.size(), 1u);
  EXPECT_EQ(g_oids[0].ParCode, 40);
  EXPECT_STREQ(m.name, "Дуб");
  EXPECT_EQ(std::string(m.code), std::string(32, 'K'));
  EXPECT_EQ(m.kind, 2);
  EXPECT_EQ(m.factor, 1.25);
  // One request makes two lines, the second with its result.
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_NE(lines()[1].find("-> OK"), std::string::npos);

  // A command outside 1..4 never reaches the slot.
  DB_REQUEST r{};
  r.command = 9;
  // Cleared so that the emptiness below proves the slot was not called for command 9.
  g_nums.clear();
  EXPECT_EQ(DbBridgeCommand(&m, &r), 0);
  EXPECT_TRUE(g_nums.empty());
}

TEST_F(Requests, LongRequestsNameTheirTypeAndTakeLists) {
  OBdbFunc.pLong = [](DB_PARAM_BLOCK* b) {
    keep(b);
    DbAnswer a(1006);
    a.name_list({"Карниз", "Цоколь"}, {2});
    a.oid(40, db_oid_of(5));
    return a.commit(b);
  };
  // Type 1 is named by field 1 of text 29310; 12 and -1, outside the named types, both fall to
  // field 10.
  const struct {
    double type;
    int item;
  } types[] = {{12.0, 10}, {-1.0, 10}, {1.0, 1}};
  for (const auto& t : types) {
    DB_REQUEST r{};
    r.command = 1;
    r.number_a = t.type;
    DB_LONG_INFO l{};
    // Emptied on each pass, so that lines()[0] is this request's own first line.
    test_capture::lines().clear();
    ASSERT_EQ(DbBridgeRequestLong(&l, &r), 1);
    ASSERT_FALSE(lines().empty());
    EXPECT_NE(lines()[0].find(std::string("'") + txt_res_field(29310, t.item) + "'"), std::string::npos) << t.type;
    ASSERT_NE(r.list, nullptr);
    EXPECT_EQ(r.list->count, 2);
    EXPECT_EQ(r.list->marks[0], 2);
    EXPECT_EQ(db_oid_number(r.ids[0]), 5);
    // The caller owns the list it was given. Each pass frees its own, and the live count after the
    // loop shows that none is left.
    EXPECT_EQ(DbBridgeFreeAnswer(&r.list, DB_LONG), 1);
  }
  EXPECT_EQ(cat_handle_live(), 0);
  DB_REQUEST r{};
  // The slot is still set here, so the 0 comes from the command being refused.
  r.command = 7;
  DB_LONG_INFO l{};
  EXPECT_EQ(DbBridgeRequestLong(&l, &r), 0);
}

TEST_F(Requests, ColourPainterFallsBackTo1009) {
  OBdbFunc.pColor = [](DB_PARAM_BLOCK* b) {
    DbAnswer a(1008);
    a.text(2, "Орех", 64);
    a.text(3, "ОР", 32);
    return a.commit(b);
  };
  catalogue_seams.painter_known = [](int painter) { return painter == 1003 ? 1 : 0; };
  const OID id = db_oid_of(3);
  // The painter asked for is kept if painter_known accepts it, as with 1003; -5 and 77 become
  // 1009. The answer carries neither painter nor id, so the record's id is the one asked for.
  const int painters[][2] = {{-5, 1009}, {77, 1009}, {1003, 1003}};
  for (const auto& p : painters) {
    DB_COLOR_INFO c{};
    ASSERT_EQ(DbBridgeGetColor(&c, &id, p[0]), 1);
    EXPECT_EQ(c.painter, p[1]) << p[0];
    EXPECT_STREQ(c.name, "Орех");
    EXPECT_EQ(db_oid_number(c.id), 3);
  }
}

TEST_F(Requests, ActionCountsAndClampedElements) {
  std::vector<_NumUniPar> numbers(3);
  std::vector<_StrUniPar> texts(1);
  // Without the slot: -1.
  EXPECT_EQ(DbBridgeAction(5, &numbers, &texts), -1);
  OBdbFunc.pEngine = [](DB_PARAM_BLOCK* b) {
    DbAnswer a(1021);
    a.num(0, 7, 4);   // Key3 0: element 1
    a.num(99, 9, 4);  // Key3 99: element 3 of 3
    a.text(0, "T", 255, 5);
    return a.commit(b);
  };
  // Keys count from 0 and are held to the last element: key 99 lands in numbers[2], and
  // numbers[1], which was not answered, stays 0.
  ASSERT_EQ(DbBridgeAction(5, &numbers, &texts), 1);
  EXPECT_EQ(numbers[0].Value, 7);
  EXPECT_EQ(numbers[1].Value, 0);
  EXPECT_EQ(numbers[2].Value, 9);
  EXPECT_STREQ(texts[0].Text, "T");

  // Three numbers answered for two sent: -21, nothing changed.
  OBdbFunc.pEngine = [](DB_PARAM_BLOCK* b) {
    // The 3 under key 0 is more than the two numbers sent, so the whole answer is refused and the
    // 42 is not stored.
    DbAnswer a(1021);
    a.num(0, 3, 2);
    a.num(1, 42, 4);
    return a.commit(b);
  };
  std::vector<_NumUniPar> two(2);
  EXPECT_EQ(DbBridgeAction(5, &two, &texts), -21);
  EXPECT_EQ(two[0].Value, 0);
}

TEST_F(Requests, NotifyAsk3AndPanelNames) {
  EXPECT_EQ(DbBridgeNotify(17), 17);  // no slot: the value itself
  OBdbFunc.pEditItem = [](DB_PARAM_BLOCK* b) {
    keep(b);
    DbAnswer a(1013);
    a.num(4, 123);
    return a.commit(b);
  };
  OID out{};
  ASSERT_EQ(DbBridgeAsk3(&out, 1, 2, 3), 1);
  EXPECT_EQ(db_oid_number(out), 123);
  // The first two arguments change places on the way: 1, 2 goes out as number 1 = 2 and number 2 =
  // 1.
  EXPECT_EQ(sent(1), 2);
  EXPECT_EQ(sent(2), 1);
  g_nums.clear();
  // A second argument of 3 is refused before the slot, which is why g_nums stays empty.
  EXPECT_EQ(DbBridgeAsk3(&out, 1, 3, 3), 0);
  EXPECT_TRUE(g_nums.empty());

  // Starts non-empty to show that a failed search clears the name.
  char name[256] = "x";
  EXPECT_EQ(PanelListNameByKey(name, 4), 0);
  EXPECT_STREQ(name, "");
  catalogue_seams.panel_list = [](std::int32_t* count) {
    // Static, as the caller reads the entries after the lambda has returned. Key 4 occurs twice
    // and the first entry wins; key 0 is refused although an entry has it.
    static const CAT_PANEL_ENTRY items[] = {{0, "none"}, {4, "Фасад"}, {4, "second"}};
    *count = 3;
    return items;
  };
  EXPECT_EQ(PanelListNameByKey(name, 4), 1);
  EXPECT_STREQ(name, "Фасад");
  EXPECT_EQ(PanelListNameByKey(name, 0), 0);
  catalogue_seams.panel_list = nullptr;
}

}  // namespace

// The module's utility routines: parameter flags, value copies, the engine's
// text list and orders, table columns and GUID fields over a SQLite file, and
// the name check of library entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "furniture/model/modeldb_schema.h"
#include "furniture/tests/modeldb_fixture.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/util/db_columns.h"
#include "furniture/util/engine_tables.h"
#include "furniture/util/module_utils.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"

namespace {

TEST(ModuleUtils, ParamFlagsStopAtTheFirstOtherCharacter) {
  // `end` is the index where parsing stopped. In ";LAx" one leading semicolon is skipped, L gives
  // 1 and A gives 2, and x stops the parse at index 3 with flags 3. In ";;L" the second semicolon
  // already stops it, so L is not read and the flags stay 0. Case does not matter: D and d both
  // give 32.
  const struct {
    const char* text;
    int flags, end;
  } cases[] = {{";LAx", 3, 3}, {"AD", 34, 2}, {";;L", 0, 1}, {"spd", 4 | 16 | 32, 3}, {"", 0, 0}};
  for (const auto& c : cases) {
    // Starts at -1 so that a parser which leaves the output unwritten fails, even for the empty
    // text, where 0 is expected.
    int flags = -1;
    EXPECT_EQ(ParseParamFlags(c.text, &flags), c.end) << c.text;
    EXPECT_EQ(flags, c.flags) << c.text;
  }
}

TEST(ModuleUtils, TypedValuesAreCopiedAsTheirTypeSays) {
  double number = 2.5;
  char text[] = "abc", empty[] = "";
  void* values[] = {text, empty, &number, nullptr, &number};
  // Types 4 and 5 carry text, 1 and 3 a number. The arrays are parallel, so entry 3 is a null
  // text, which must stay null.
  const std::int32_t types[] = {4, 5, 1, 4, 3};
  void* out[5];
  CopyTypedValues(out, values, types, 5);
  ASSERT_NE(out[0], nullptr);
  EXPECT_STREQ(static_cast<char*>(out[0]), "abc");
  // The copy has its own memory, which the caller releases with free; the null results may pass
  // through the same loop.
  EXPECT_NE(out[0], values[0]);
  EXPECT_EQ(out[1], nullptr) << "an empty text of type 5 gives null";
  ASSERT_NE(out[2], nullptr);
  EXPECT_EQ(*static_cast<double*>(out[2]), 2.5);
  EXPECT_EQ(out[3], nullptr);
  EXPECT_NE(out[4], nullptr) << "type 3 is a number: the bytes are copied";
  for (void* p : out) std::free(p);

  char* texts[] = {text, empty, nullptr};
  char* copies[3];
  CopyStringArray(copies, texts, 3);
  EXPECT_STREQ(copies[0], "abc");
  EXPECT_EQ(copies[1], nullptr);
  EXPECT_EQ(copies[2], nullptr);
  // Empty and null texts both came back as null, so this is the only copy to release.
  std::free(copies[0]);
}

TEST(ModuleUtils, TextListLooksForTheNumberCutTowardZero) {
  EXPECT_EQ(TObjTextListContains(30, 2), 0) << "no list";
  // Entries are added between begin and finish, and lookups follow only after finish.
  tobj_stored_begin();
  tobj_stored_add(30, 2, "two", 1);
  tobj_stored_add(30, -2, "minus two", 2);
  tobj_stored_add(31, 3, "three", 1);
  tobj_stored_finish();
  // The value is cut toward zero before the comparison: 2.9 finds 2, and -2.9 finds -2, where
  // rounding down would give -3 and miss. 2.0 is absent from group 31 although group 30 has it, so
  // the group must match too. 1e300 fits no integer and must simply not be found.
  const struct {
    int group;
    double value;
    int found;
  } cases[] = {{30, 2.9, 1}, {30, -2.9, 1}, {30, 3.0, 0}, {31, 3.5, 1}, {31, 2.0, 0}, {30, 1e300, 0}, {32, 2, 0}};
  for (const auto& c : cases) EXPECT_EQ(TObjTextListContains(c.group, c.value), c.found) << c.group << " " << c.value;
  TObjTextListFree(0);
  EXPECT_EQ(TObjTextListContains(30, 2), 0);
  TObjTextListFree(1);
}

TEST(ModuleUtils, TableOrdersCompareWithoutOverflow) {
  // The lowest and highest 32-bit values expose an order made by subtraction: the difference,
  // -4294967295, wraps to 1 and puts a after b. Entry c has the smaller second number but still
  // sorts after b, because the first number decides.
  const TOBJ_TEXT_ENTRY a{1, -2147483647 - 1, nullptr}, b{1, 2147483647, nullptr}, c{2, 0, nullptr};
  EXPECT_LT(TObjCompareTextEntries(&a, &b), 0);
  EXPECT_GT(TObjCompareTextEntries(&c, &b), 0);
  EXPECT_EQ(TObjCompareTextEntries(&a, &a), 0);
  // The first words are equal, and the second and third would put x after y. The expected order
  // therefore comes from the fourth words, 1 before 2.
  const TOBJ_COMPOSITION_ENTRY x{{5, 9, 9, 1}}, y{{5, 0, 0, 2}};
  EXPECT_LT(TObjCompareComposition(&x, &y), 0) << "the fourth word orders within the first";
  char lower[] = "shelf", upper[] = "SHELF";
  const TOBJ_KEY_NAME_ENTRY k1{lower, 0}, k2{upper, 1};
  EXPECT_EQ(TObjCompareKeyNames(&k1, &k2), 0);

  // Frees leave an empty table or none.
  tobj_tables.favourites = new BARR{};
  barr_init(tobj_tables.favourites, sizeof(TOBJ_FAVOURITE_ENTRY));
  // The entry's parts come from malloc and calloc because the table's free routine takes them
  // over. Only the first of the two keys is set, so the routine also meets a null key.
  TOBJ_FAVOURITE_ENTRY f{2, std::malloc(4), static_cast<char**>(std::calloc(2, sizeof(char*))), nullptr};
  f.keys[0] = static_cast<char*>(std::malloc(3));
  barr_append(tobj_tables.favourites, &f);
  // With 0 the contents go but the table object stays; with 1 the object goes as well and the
  // global pointer becomes null.
  TObjFavouritesFree(0);
  ASSERT_NE(tobj_tables.favourites, nullptr);
  EXPECT_EQ(tobj_tables.favourites->count, 0);
  TObjFavouritesFree(1);
  EXPECT_EQ(tobj_tables.favourites, nullptr);
  TObjInParamsFree();  // none: nothing
}

using furn_test::ModelDbFiles;

TEST_F(ModelDbFiles, ColumnsStopAtAnUnsupportedTypeAndKeepTheEarlierOnes) {
  const std::string path = file("columns.mdb");
  plat::Owned<CADOXCatalog> catalog(dbb.NewADOX_Catalog());
  ASSERT_TRUE(catalog);
  ASSERT_EQ(catalog->CreateDatabase(ModelDbConnection(path.c_str()).c_str()), 1);
  {
    plat::Owned<CADOXTable> fresh(dbb.NewADOX_TableI(catalog.get(), -1));
    ASSERT_EQ(fresh->Create("T"), 1);
    ASSERT_EQ(CreateTableColumn(catalog.get(), fresh.get(), "Id", 3, 0, 1), 1);
    ASSERT_EQ(catalog->AddTable(fresh.get()), 1);
  }
  plat::Owned<CADOXTable> table(dbb.NewADOX_TableS(catalog.get(), "T"));
  ASSERT_TRUE(table);
  // Names are items 0, 1, 3 and 4 of the mapper texts.
  const TABLE_COLUMN_DESC columns[] = {
      {0, 3, 0, 0x80, 0, 0}, {1, 202, 20, 0, 0, 0}, {2, 4, 0, 0, 0, 0}, {3, 5, 0, 0, 0, 0}};
  // The third row's type, 4, is the unsupported one, so the call returns 0 there. The first two
  // columns are already in the table and stay, and the fourth row is not reached although it comes
  // after a valid start.
  EXPECT_EQ(CreateTableColumns(catalog.get(), table.get(), 29225, columns, 4), 0);
  // The file keeps its names in UTF-8.
  const std::string first = plat::cp1251_to_utf8(txt_res_field(29225, 0));
  const std::string second = plat::cp1251_to_utf8(txt_res_field(29225, 1));
  EXPECT_EQ(rows(path, "SELECT name, \"notnull\" FROM pragma_table_info('T')"),
            (std::vector<std::string>{"Id|1", first + "|0", second + "|0"}));
  EXPECT_EQ(rows(path, "SELECT name FROM pragma_index_list('T')").size(), 1u);
}

TEST_F(ModelDbFiles, GuidFieldsReadTheNullPatternAsTheNullId) {
  const std::string path = file("guids.mdb");
  {
    plat::Owned<CADOXCatalog> catalog(dbb.NewADOX_Catalog());
    ASSERT_EQ(catalog->CreateDatabase(ModelDbConnection(path.c_str()).c_str()), 1);
    plat::Owned<CADOXTable> fresh(dbb.NewADOX_TableI(catalog.get(), -1));
    ASSERT_EQ(fresh->Create("G"), 1);
    // N numbers the records so that the later query can return them in a known order.
    ASSERT_EQ(CreateTableColumn(catalog.get(), fresh.get(), "N", 3, 0, 0), 1);
    ASSERT_EQ(CreateTableColumn(catalog.get(), fresh.get(), "Id", 202, 38, 0), 1);
    ASSERT_EQ(catalog->AddTable(fresh.get()), 1);
  }
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  ASSERT_EQ(db->Open(ModelDbConnection(path.c_str()).c_str(), "", ""), 1);
  OID pattern{}, real{};
  std::memset(&pattern.guid, 0xCC, sizeof pattern.guid);
  ASSERT_EQ(guid_from_text(&real.guid, "{0123ABCD-4567-89EF-0123-456789ABCDEF}"), 16);
  {
    plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
    rs->SetCursorLocation(2);
    ASSERT_EQ(rs->Open(db.get(), "G", 2), 1);
    // Record 0 leaves Id null, record 1 stores the 0xCC pattern and record 2 a real id; the checks
    // at the end index the results in this order.
    for (int n = 0; n < 3; ++n) {
      ASSERT_EQ(rs->AddNew(), 1);
      rs->SetFieldValue("N", n);
      if (n > 0) {
        EXPECT_EQ(SetGuidField(rs.get(), "Id", n == 1 ? &pattern : &real), 1);
      }
      ASSERT_EQ(rs->Update(), 1);
    }
  }
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  ASSERT_EQ(rs->Open(db.get(), "SELECT Id FROM G ORDER BY N", 1), 1);
  const OID zero{};
  std::vector<OID> plain, with_pattern;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    OID a{}, b{};
    // The kind starts at a value that no expected id has. Since the checks compare whole OID
    // structures, they fail unless GetGuidField resets the kind as well as the id.
    a.kind = b.kind = 7;
    EXPECT_EQ(GetGuidField(rs.get(), "Id", &a, 0), 1);
    // The last argument decides how the stored pattern is read: 0 returns it as it is, 1 turns it
    // into the zero id. A real id reads the same both ways.
    EXPECT_EQ(GetGuidField(rs.get(), "Id", &b, 1), 1);
    plain.push_back(a);
    with_pattern.push_back(b);
  }
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(std::memcmp(&plain[0], &zero, sizeof zero), 0) << "null reads as the zero id";
  EXPECT_EQ(std::memcmp(&plain[1], &pattern, sizeof pattern), 0);
  EXPECT_EQ(std::memcmp(&with_pattern[1], &zero, sizeof zero), 0);
  EXPECT_EQ(std::memcmp(&plain[2], &real, sizeof real), 0);
  EXPECT_EQ(std::memcmp(&with_pattern[2], &real, sizeof real), 0);
}

class LibraryNameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    text_init_tables();
    ASSERT_TRUE(test_env::load_language());
  }
  // A library with a root and, below it, a folder "Doors" holding "Oak" and the caret item.
  class Lib : public CFileLibVRT {
   public:
    // The storage operations are stubs that return 0; the tests use only the node tree kept by the
    // base class.
    int Create(const char*, const char*, const char*, char) override { return 0; }
    int Open(const char*, const char*, const char*, char) override { return 0; }
    int Close() override { return 0; }
    int AddFolder(const char*, int) override { return 0; }
    int AddFile(const char*, int) override { return 0; }
    int OpenItem(const char*) override { return 0; }
    int CloseItem() override { return 0; }
    std::int32_t Read(void*, std::int32_t) override { return 0; }
    std::int32_t Write(const void*, std::int32_t) override { return 0; }
    std::int32_t GetLength() override { return 0; }
    std::int64_t Seek(std::int32_t, int) override { return 0; }
    int Delete(const char*, int) override { return 0; }
  };
  VRT_NODE* node(VRT_NODE* parent, const char* name, bool folder) {
    CFileNodeVRT data;
    data.SetName(name);
    return folder ? lib_.AddNode(parent, data, 1, 1) : lib_.AddNode(parent, data, 0, 1);
  }
  void SetUp() override {
    CFileNodeVRT root;
    root.SetName("Lib");
    // The library root has to be added first, since GetLibraryRoot supplies the parent for
    // "Doors".
    lib_.AddFolderNode(lib_.GetRoot(), root, 1);
    doors_ = node(lib_.GetLibraryRoot(), "Doors", true);
    node(doors_, "Oak", false);
    caret_ = node(doors_, "New", false);
  }
  Lib lib_;
  VRT_NODE* doors_ = nullptr;
  VRT_NODE* caret_ = nullptr;
};

TEST_F(LibraryNameTest, NamesAreCorrectedOrRefused) {
  // Result 0 means the name stands, 1 that it was corrected and 2 that it is refused. "OAK" is
  // refused because its sibling "Oak" matches regardless of case, and blanks alone are trimmed to
  // nothing and refused. " oak|" becomes "oak_" first and then clashes with nothing, so it is only
  // corrected.
  const struct {
    const char* in;
    const char* out;
    int result;
  } cases[] = {{"Pine", "Pine", 0},   {"  Pine ", "Pine", 1}, {"a|b", "a_b", 1},
               {"OAK", "OAK", 2},     {"   ", "", 2},         {" oak|", "oak_", 1},
               {"new", "new", 0}};  // the caret item's own name
  for (const auto& c : cases) {
    std::string name = c.in;
    EXPECT_EQ(CheckLibraryEntryName(&lib_, caret_, &name, 0, 0), c.result) << c.in;
    EXPECT_EQ(name, c.out) << c.in;
  }
  std::string long_name(300, 'x');
  EXPECT_EQ(CheckLibraryEntryName(&lib_, caret_, &long_name, 0, 0), 1);
  std::string path;
  lib_.GetNodePath(doors_, path);
  // The limit covers the folder's path and the name together: with a path of 10 characters, the
  // 300 would be cut to 242.
  EXPECT_EQ(long_name.size(), 252 - path.size());
  // With children scope the caret item's children are compared.
  std::string oak = "Oak";
  EXPECT_EQ(CheckLibraryEntryName(&lib_, doors_, &oak, 1, 0), 2) << "Oak is a child of Doors";
}

}  // namespace

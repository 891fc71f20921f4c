// The article tree written from parametric objects' descriptions into a copy
// of the main database (the demo catalogue), read back with the SQLite C API.
#include "furniture/catalogue/article_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/tests/furn_fixture.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/sqlite_file.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_support.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_table.h"

namespace {

using Rows = std::vector<std::string>;

// The demo catalogue's shelf: article code 2, kind 5 (no set).
const char kShelf[] = "Полка 'Люкс'";

// Gives every test its own copy of the main database at path_, an ATTR_LINES attribute and a
// started parametric engine. Tests build objects, describe them, write the tree and then compare
// table rows and message lines.
class ArticleTreeTest : public furn_test::MainDbCopyOver<furn_test::FurnTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    // A fatal assertion in the base set-up returns from that function alone, so without this check
    // the steps below would run on a half-made fixture.
    if (HasFatalFailure()) return;
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
    // Messages produced during set-up are dropped, so that a test reading lines() sees what its
    // own calls reported.
    lines().clear();
  }
  void TearDown() override {
    // The list names top-level objects; parts hang under them and are not destroyed separately.
    // This comes before the engine reset and the base clean-up.
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    TObjEngineReset();
    MainDbCopyOver::TearDown();
  }
  // A described object: line 1 the product, line 2 the path, then the parameter lines.
  static void describe(ENT_HEADER* e, int product, const std::string& path, const std::vector<std::string>& params) {
    // The zero byte needs std::string(1, '\0') because appending "\0" as a C string would add
    // nothing. Product 15 with path "15" and no parameters gives 01, "15", 00, "15", 00, 01, 00.
    std::string bytes = "\x01" + std::to_string(product) + std::string(1, '\0') + path + std::string(1, '\0');
    for (const std::string& p : params) bytes += p + std::string(1, '\0');
    bytes += "\x01";
    bytes.push_back('\0');
    // A failure here ends describe but not the test that called it.
    ASSERT_TRUE(obj_set_attr(tobj_descr_definition(), e, bytes.data()));
  }
  ENT_HEADER* top(const char* article, int unic) {
    ENT_HEADER* e = composite(OT_GROUP);
    made_.push_back(e);
    set_text(e, FA_Article, article);
    set_number(e, FA_UnicID, unic);
    return e;
  }
  // Columns are joined by "|", and "-" stands where a column has no value, as for the SetCode of
  // the shelf. The query goes through the code page conversion because SQLite takes UTF-8 text.
  Rows rows(const std::string& sql) { return sqlite_file::rows(path_, plat::cp1251_to_utf8(sql), "-"); }
  static std::string u(const std::string& cp1251) { return plat::cp1251_to_utf8(cp1251); }
  // In these tests the result is 3 for a written tree, 0 for a failed one and 2 for an object
  // without an article.
  int write(ENT_HEADER* e, int params = 1, int attrs = 0) {
    ArticleTreeContext c;
    c.write_params = params;
    c.write_attrs = attrs;
    return WriteArticleTree(e, &c);
  }

  std::vector<ENT_HEADER*> made_;
};

TEST_F(ArticleTreeTest, PathsGiveParentLevelAndChild) {
  ENT_HEADER* cabinet = top(kShelf, 12);
  describe(cabinet, 15, "15", {});
  ENT_HEADER* part = add(cabinet, composite(OT_GROUP));
  // Path entries are split by ";", and the last one describes the object itself: 77 is its product
  // and 3 its child number. The entry before gives parent 41, and two entries before the last make
  // level 2.
  describe(part, 77, "15;41,2(1);77,3(0)", {});
  ASSERT_EQ(write(cabinet), 3);
  EXPECT_EQ(rows("select UnicID, ArticleCode, SetCode, ProductCode, ParentCode, DLevel, ChildNumber, Path "
                 "from TTreeArticles order by ID"),
            (Rows{"12|2|-|15|-|0|-|15", "12|2|-|77|41|2|3|15;41,2(1);77,3(0)"}));

  // Product 78 contradicts the 77 that ends the path, so the write must fail at this part, after
  // the cabinet's own row has gone in.
  describe(part, 78, "15;41,2(1);77,3(0)", {});
  lines().clear();
  EXPECT_EQ(write(cabinet), 0);
  // The earlier row for 77 is gone too, which shows that the old rows are deleted before the new
  // walk starts.
  EXPECT_EQ(rows("select ProductCode from TTreeArticles"), Rows{"15"}) << "the rows before the bad path stay";
  ASSERT_FALSE(lines().empty());
  // rfind with position 0 tests for a prefix: it gives 0 when the line begins with the text.
  EXPECT_EQ(lines().back().rfind(txt_res_field(5819, 3), 0), 0u) << lines().back();
}

TEST_F(ArticleTreeTest, ParameterLinesAndAttributes) {
  ENT_HEADER* shelf = top(kShelf, 5);
  // A line reads type, name=value, then an optional mode. The ";" inside the quotes must not split
  // the value, and the apostrophe in "it's" must survive being put into the database.
  describe(shelf, 102, "102", {"5;Color=\"oak;dark\";LP", "1;W=600", "5;Note=\"it's\""});
  ASSERT_EQ(write(shelf, 1, 1), 3);
  EXPECT_EQ(rows("select ParamTypeID, ParamName, ParamMode, ParamValue from TTreeArticleParams order by rowid"),
            (Rows{"5|Color|LP|oak;dark", "1|W|-|600", "5|Note|-|it's"}));
  // SQLite sorts NULL before other values, so the UnicID row, which has a name and type but no
  // code, comes ahead of the Article row with code 5.
  EXPECT_EQ(rows("select AttrCode, AttrValue, AttrName, AttrType from TTreeArticleAttrs order by AttrCode"),
            (Rows{"-|5|UnicID|1", "5|" + u(kShelf) + "|-|-"}));
  // A second write of the same object replaces its rows.
  ASSERT_EQ(write(shelf, 1, 1), 3);
  EXPECT_EQ(rows("select count(*) from TTreeArticles"), Rows{"1"});
  EXPECT_EQ(rows("select count(*) from TTreeArticleParams"), Rows{"3"});
  EXPECT_EQ(rows("select count(*) from TTreeArticleAttrs"), Rows{"2"});

  lines().clear();
  ASSERT_EQ(ClearArticleTree(), 3);
  // Counts can't be negative, so a sum of 0 proves that the three tables are empty.
  EXPECT_EQ(rows("select (select count(*) from TTreeArticles) + (select count(*) from TTreeArticleParams) + "
                 "(select count(*) from TTreeArticleAttrs)"),
            Rows{"0"});
  ASSERT_EQ(lines().size(), 1u);
  // The numbers are the deleted rows by table: 1 article, 3 parameters and 2 attributes.
  EXPECT_EQ(lines()[0], plat::c_format(txt_res_field(29471, 3), 1, 3, 2));
}

TEST_F(ArticleTreeTest, ALongNameStopsTheWalkKeepingEarlierRows) {
  ENT_HEADER* shelf = top(kShelf, 6);
  // The 13-letter name stands between two good lines: W is already stored when it is met, and D
  // must never be reached.
  describe(shelf, 102, "102", {"1;W=600", "1;ABCDEFGHIJKLM=5", "1;D=300"});
  EXPECT_EQ(write(shelf), 0);
  EXPECT_EQ(rows("select ParamName from TTreeArticleParams"), Rows{"W"});
  ASSERT_GE(lines().size(), 2u);
  EXPECT_EQ(lines()[lines().size() - 2].rfind(txt_load(5811), 0), 0u);
  EXPECT_EQ(lines().back(), txt_res_field(29471, 1));
}

TEST_F(ArticleTreeTest, SetCodeFromCatIdAndMissingAttributes) {
  ENT_HEADER* bare = composite(OT_GROUP);
  made_.push_back(bare);
  EXPECT_EQ(write(bare), 2);

  ENT_HEADER* cabinet = top("ШК600", 9);
  describe(cabinet, 100, "100", {});
  EXPECT_EQ(write(cabinet), 0) << "an article of kind 0 needs CatID";
  EXPECT_EQ(lines().back(), plat::c_format(txt_res_field(29463, 2), "CatID"));
  // CatID is defined only after the failing write, which needs the definition to be absent.
  ASSERT_GT(blk_create("CatID", "", ATTR_NUMBER, 10, 0, 2, nullptr), 0);
  const double set = 7;
  // A numeric attribute is passed as the bytes of a double, hence the cast; the 7 must come back
  // as SetCode.
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("CatID"), cabinet, reinterpret_cast<const char*>(&set)));
  ASSERT_EQ(write(cabinet), 3);
  EXPECT_EQ(rows("select ArticleCode, SetCode from TTreeArticles"), Rows{"1|7"});
}

// A pick on the room (no article) resolves to nothing, so picking "all" leaves
// only the article objects for the write loop; a part resolves to its cabinet.
TEST_F(ArticleTreeTest, ThePickResolverTakesOnlyArticleObjects) {
  ENT_HEADER* room = composite(OT_GROUP);
  made_.push_back(room);
  ENT_HEADER* wall = add(room, composite(OT_GROUP));
  ENT_HEADER* cabinet = top(kShelf, 3);
  ENT_HEADER* part = add(cabinet, composite(OT_GROUP));
  // Two levels below the cabinet, so a resolver that looked at the direct owner alone would miss
  // the article.
  ENT_HEADER* inner = add(part, composite(OT_GROUP));
  struct Case { const char* name; ENT_HEADER* picked; ENT_HEADER* want; } cases[] = {
      {"room", room, nullptr}, {"wall", wall, nullptr}, {"cabinet", cabinet, cabinet},
      {"part", part, cabinet}, {"inner", inner, cabinet}};
  for (const Case& c : cases) EXPECT_EQ(ArticleTreePickRoot(c.picked), c.want) << c.name;
}

TEST_F(ArticleTreeTest, ChosenObjectsAloneOrWithTheirTrees) {
  ENT_HEADER* cabinet = top(kShelf, 3);
  describe(cabinet, 15, "15", {});
  ENT_HEADER* part = add(cabinet, composite(OT_GROUP));
  describe(part, 77, "15;41,2(1);77,3(0)", {});
  ENT_HEADER* inner = add(part, composite(OT_GROUP));
  describe(inner, 80, "15;41,2(1);77,3(0);80,1(0)", {});
  ENT_HEADER* other = add(cabinet, composite(OT_GROUP));
  describe(other, 90, "15;90,4(0)", {});
  // Mode 1 writes the chosen part alone, mode 2 the part with what is under it. Neither may write
  // the cabinet or the unchosen part 90. The second round also relies on the first round's 77
  // being replaced, or it would appear twice.
  for (int mode : {1, 2}) {
    ArticleTreeContext c;
    c.mode = mode;
    c.chosen = {part};
    ASSERT_EQ(WriteArticleTree(cabinet, &c), 3) << mode;
    EXPECT_EQ(rows("select ProductCode from TTreeArticles order by ID"), mode == 1 ? Rows{"77"} : (Rows{"77", "80"}))
        << mode;
  }
}

TEST_F(ArticleTreeTest, RemovedPartsLeaveACopyWithoutThem) {
  ENT_HEADER* root = composite(OT_GROUP);
  add(root, composite(OT_GROUP));
  ENT_HEADER* chosen = add(root, composite(OT_GROUP));
  add(root, composite(OT_GROUP));
  obj_add_to_scene(root);
  ENT_HEADER* lone = composite(OT_GROUP);
  obj_add_to_scene(lone);
  ArticleTreeContext c;
  // One choice is a member inside a group, the other a whole scene object: the group is replaced
  // by a copy lacking the member, and the lone object leaves the scene, so one object remains.
  c.chosen = {chosen, lone};
  ASSERT_EQ(RemoveChosenParts(&c), 3);
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* copy = scene_state.scene_objects.first;
  EXPECT_NE(copy, root);
  int members = 0;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(copy)->members.first; m; m = m->links[0].next) ++members;
  EXPECT_EQ(members, 2);
}

}  // namespace

/*
 * Saves, loads, checks and deletes cutting and incut records in a copy of the database. One record
 * is spread over many rows keyed by owner and item number, numbers in one table and texts in
 * another. The tests write through CCollectionRecords and then look at the rows through the
 * fixture's second connection, so a matching mistake in saving and loading would still show. The
 * checks also read a picture library, which has to be built under the program folder before they
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filelib/compound.h"
#include "furniture/model/collection_records.h"
#include "furniture/tests/collection_fixture.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

using Rows = std::vector<std::string>;

class CollectionRecordsTest : public furn_test::CollectionDb {
 protected:
  // The program folder is set outside the fixture and would outlast the test, so it is reset here
  // for whichever test runs next.
  void TearDown() override {
    plat::set_program_folder("");
    CollectionDb::TearDown();
  }
  // A picture library in a program folder of the test's own, with a picture
  // "Cuts|a" and an empty item "Cuts|empty".
  void picture_library() {
    const std::string folder = folder_.str() + "program/";
    std::filesystem::create_directories(folder);
    plat::set_program_folder(folder);
    CCompoundLibVrt lib;
    // The library's path follows the program folder, so it is asked for only after that folder has
    // been set.
    const std::string file = CCollectionRecords::PictureLibrary();
    ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
    ASSERT_EQ(lib.AddFolder("Cuts", 1), 1);
    ASSERT_EQ(lib.AddFile("Cuts|a", 1), 1);
    // The bytes go to the item added last, so call order matters: "Cuts|a" gets 4 bytes and the
    // item added after it gets none.
    ASSERT_EQ(lib.Write("BM..", 4), 1);
    ASSERT_EQ(lib.AddFile("Cuts|empty", 1), 1);
    ASSERT_EQ(lib.Close(), 1);
  }
  // Sorted by ParCode, so the expected lists have a fixed order. SQLite gives a real number as
  // text with a decimal point, hence "6.0" for a kind of 6.
  Rows nums(const char* table, int who, int id) {
    return rows(std::string("SELECT Key3, ParCode, ParValue FROM ") + table + " WHERE Key1 = " + std::to_string(who) +
                " AND Key2 = " + std::to_string(id) + " ORDER BY ParCode");
  }
};

TEST_F(CollectionRecordsTest, CuttingIsStoredAsOneRowPerFieldAndLoadsBack) {
  CUT_RECORD r;
  r.Title = "Фаска";
  r.Note = "it's 5%";
  r.Name = std::string(300, 'n');
  r.Picture = "Cuts|a";
  r.Kind = 6;  // not offered, but kept
  r.Values[0] = 2.5;
  r.Values[3] = -1;
  ASSERT_EQ(CCollectionRecords::SaveCutting(r, 1, 4), 1);
  // Code 4 holds the kind and codes 5 to 8 the four values: Values[0] is under 5 and Values[3]
  // under 8. Values left alone are stored as 0 rather than skipped.
  EXPECT_EQ(nums("CutCollectionNum", 1, 4), Rows({"0;4;6.0", "0;5;2.5", "0;6;0.0", "0;7;0.0", "0;8;-1.0"}));
  const Rows texts = rows("SELECT ParCode, ParValue FROM CutCollectionStr WHERE Key1 = 1 AND Key2 = 4 ORDER BY ParCode");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "0;Фаска");
  EXPECT_EQ(texts[1], "1;it's 5%");
  // The name of 300 characters is cut to 255 on saving, and loading gives back the cut one.
  EXPECT_EQ(texts[2], "2;" + std::string(255, 'n'));
  CUT_RECORD back;
  // A value that was never saved, so the later 6 must come from the load.
  back.Kind = 99;
  ASSERT_EQ(CCollectionRecords::LoadCutting(back, 1, 4), 1);
  EXPECT_EQ(back.Title, r.Title);
  EXPECT_EQ(back.Note, r.Note);
  EXPECT_EQ(back.Name, std::string(255, 'n'));
  EXPECT_EQ(back.Picture, r.Picture);
  EXPECT_EQ(back.Kind, 6);
  EXPECT_EQ(back.Values[0], 2.5);
  EXPECT_EQ(back.Values[3], -1);
  // Saving again rewrites the same rows; another item's rows are not touched.
  ASSERT_EQ(CCollectionRecords::SaveCutting(CUT_RECORD{}, 2, 4), 1);
  r.Kind = 3;
  ASSERT_EQ(CCollectionRecords::SaveCutting(r, 1, 4), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM CutCollectionNum WHERE Key1 = 1 AND Key2 = 4"), Rows({"5"}));
  // One call clears both the number and the text table. Owner 2 has an item with the same number
  // 4, and its 5 and 4 rows stay, so both keys take part in the match.
  ASSERT_EQ(CCollectionRecords::DeleteRows(CC_TEXT_CUTTINGS, 1, 4), 1);
  EXPECT_EQ(rows("SELECT Key1, COUNT(*) FROM CutCollectionNum GROUP BY Key1"), Rows({"2;5"}));
  EXPECT_EQ(rows("SELECT Key1, COUNT(*) FROM CutCollectionStr GROUP BY Key1"), Rows({"2;4"}));
  // Loading an item without rows still answers 1. The record held the earlier values, so the empty
  // title and kind 0 show that loading resets fields.
  ASSERT_EQ(CCollectionRecords::LoadCutting(back, 1, 4), 1);
  EXPECT_TRUE(back.Title.empty());
  EXPECT_EQ(back.Kind, 0);
}

TEST_F(CollectionRecordsTest, IncutDefaultsAndFlagsAsSixteenBits) {
  INCUT_RECORD none;
  // Differs from the default of 8, so the check below sees the default being written.
  none.Kind = 0;
  ASSERT_EQ(CCollectionRecords::LoadIncut(none, CC_WHO_INCUTS, 9), 1);
  EXPECT_EQ(none.Kind, 8);
  EXPECT_EQ(none.Shape, 500);
  EXPECT_EQ(none.ParamCount, 0);
  for (int f : none.Flags) EXPECT_EQ(f, 1);
  INCUT_RECORD r;
  r.Title = "Паз";
  r.Kind = 1;
  r.Shape = 3;
  r.Params[11] = 7.25;
  // Flags keep their low sixteen bits: 65537 is 0x10001 and becomes 1, -1 becomes 65535, and 0
  // stays 0. Flags[3] is left at its default of 1.
  r.Flags[0] = 65537;
  r.Flags[1] = -1;
  r.Flags[2] = 0;
  ASSERT_EQ(CCollectionRecords::SaveIncut(r, CC_WHO_INCUTS, 9), 1);
  const Rows stored = nums("IncutCollectionNum", CC_WHO_INCUTS, 9);
  ASSERT_EQ(stored.size(), 18u);
  // Params[11] is row 13 under code 15, and the four flags follow under codes 16 to 19.
  EXPECT_EQ(stored[13], "0;15;7.25");
  EXPECT_EQ(Rows(stored.begin() + 14, stored.end()), Rows({"0;16;1.0", "0;17;65535.0", "0;18;0.0", "0;19;1.0"}));
  INCUT_RECORD back;
  ASSERT_EQ(CCollectionRecords::LoadIncut(back, CC_WHO_INCUTS, 9), 1);
  EXPECT_EQ(back.Title, "Паз");
  EXPECT_EQ(back.Kind, 1);
  EXPECT_EQ(back.Shape, 3);
  EXPECT_EQ(back.Params[11], 7.25);
  EXPECT_EQ(back.Flags[0], 1);
  // The stored 65535 is not turned back into -1 on loading.
  EXPECT_EQ(back.Flags[1], 65535);
  EXPECT_EQ(CCollectionRecords::IncutShapeIndex(back.Shape), 2);
  EXPECT_EQ(CCollectionRecords::IncutShapeIndex(500), 0);
  EXPECT_EQ(CCollectionRecords::IncutKindIndex(8), 1);
  EXPECT_EQ(CCollectionRecords::IncutKindIndex(5), 0);
}

TEST_F(CollectionRecordsTest, ChecksAnswerTheSumOfTheirProblems) {
  picture_library();
  // An empty title adds 1, an empty name 2, and a picture that is unnamed, absent or without
  // content 4. The first case gives 1 + 2 + 4 = 7 for a cutting; the name does not count for an
  // incut, so there it is 1 + 4 = 5.
  struct Case {
    const char* title;
    const char* name;
    const char* picture;
    int cutting, incut;
  } cases[] = {
      {"", "", "Cuts|missing", 7, 5},
      {"t", "", "Cuts|a", 2, 0},
      {"t", "n", "Cuts|empty", 4, 4},
      {"t", "n", "cuts|A", 0, 0},  // names ignore letter case
      {"", "n", "", 5, 5},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string("/") + c.name + "/" + c.picture);
    // Raised before use, so the cases are items 1 to 5 and the one without problems is item 4.
    ++id;
    CUT_RECORD cut;
    cut.Title = c.title;
    cut.Name = c.name;
    cut.Picture = c.picture;
    ASSERT_EQ(CCollectionRecords::SaveCutting(cut, 0, id), 1);
    EXPECT_EQ(CCollectionRecords::CheckCutting(0, id), c.cutting);
    INCUT_RECORD incut;
    incut.Title = c.title;
    incut.Picture = c.picture;
    ASSERT_EQ(CCollectionRecords::SaveIncut(incut, CC_WHO_INCUTS, id), 1);
    EXPECT_EQ(CCollectionRecords::CheckIncut(CC_WHO_INCUTS, id), c.incut);
  }
  // Without the library file every picture is missing.
  plat::set_program_folder(folder_.str());
  // Item 4 answered 0 in the loop and its rows are unchanged, so this 4 comes from the picture
  // alone.
  EXPECT_EQ(CCollectionRecords::CheckCutting(0, 4), 4);
}

TEST_F(CollectionRecordsTest, KindTablesComeFromTheTexts) {
  // Kind codes and list positions differ: code 7 is at position 6. Code 6 has no position and
  // gives -1, although a record may hold it.
  EXPECT_EQ(CCollectionRecords::CutKindIndex(7), 6);
  EXPECT_EQ(CCollectionRecords::CutKindIndex(6), -1);
  EXPECT_EQ(CCollectionRecords::CutKindValueCount(0), 0);
  EXPECT_EQ(CCollectionRecords::CutKindValueCount(1), 2);
  EXPECT_FALSE(CCollectionRecords::CutKindName(7).empty());
  EXPECT_FALSE(CCollectionRecords::CutKindCaption(1, 1).empty());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CCollectionRecords::IncutShapeIndex(CCollectionRecords::IncutShapeCode(i)), i);
    // The last caption is read at n - 1, so the count has to be above 0 for that index to be
    // valid.
    const int n = CCollectionRecords::IncutShapeParamCount(i);
    EXPECT_GT(n, 0);
    EXPECT_FALSE(CCollectionRecords::IncutShapeCaption(i, n - 1).empty());
  }
  EXPECT_EQ(CCollectionRecords::TableName(CC_TEXT_CUTTINGS, 2), "CutCollection");
  EXPECT_EQ(CCollectionRecords::TableName(CC_TEXT_INCUTS, 4), "IncutCollectionStr");
}

}  // namespace

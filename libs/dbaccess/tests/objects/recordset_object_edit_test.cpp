// The recordset object's editing, search, bookmarks, clones, XML files and the
// re-reading of rows, through libDabrix.so.
#include <functional>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/tests/support/object_fixture.h"

namespace {

using namespace dabrix_test;

// Drives recordset objects through editing, searching, filtering, bookmarks and re-reading, and
// checks three things: the return value, the last report line, and what the table then holds. The
// starting table T has three rows, IDs 1 to 3 with the names A, Б and null, and the expected IDs,
// counts and strings follow from that. Order matters in the checks: last_line() belongs right
// after the call that failed, and reports().empty() can only hold before a test provokes its first
// reported failure.
class RecordsetEditingTest : public RecordsetFixture {
 protected:
  // The N values of T in ID order, "-" for null, as a fresh recordset reads them.
  std::string names() {
    // Ordering by ID ties each character to its row, so a test can see which row changed: "AБ-"
    // becomes "AЖ-" when row 2 is edited.
    RsPtr rs = open("SELECT N FROM T ORDER BY ID");
    std::string out;
    for (; !rs->IsEof(); rs->MoveNext()) out += rs->IsFieldNull(0) ? std::string("-") : text_of(rs->GetFieldAsStr(0));
    return out;
  }
  static int id_of(CADORecordset* rs) {
    // The result of GetFieldValue is not checked here; if it leaves id alone, the 0 matches none
    // of the IDs the tests expect.
    int id = 0;
    rs->GetFieldValue("ID", id);
    return id;
  }
};

TEST_F(RecordsetEditingTest, AddNewAndUpdateShowTheCounter) {
  RsPtr rs = open("SELECT * FROM T");
  EXPECT_EQ(rs->Update(), 1);  // nothing pending: nothing to do
  ASSERT_EQ(rs->AddNew(), 1);
  EXPECT_EQ(rs->SetFieldValue("N", "Г"), 1);
  // Field indexes count from zero, and a field can be addressed by index or by name within the
  // same change.
  EXPECT_EQ(rs->SetFieldValue(2, short{9}), 1);
  ASSERT_EQ(rs->Update(), 1);
  // The added row stays current after Update and already shows its counter: three rows existed, so
  // it is 4, with no Requery needed.
  EXPECT_EQ(id_of(rs.get()), 4);
  EXPECT_EQ(rs->GetRecordCount(), 4);
  // The change is over: setters refuse quietly until the next AddNew or Edit.
  EXPECT_EQ(rs->SetFieldValue("N", "Д"), 0);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(names(), "AБ-Г");

  // The counter is the database's to fill.
  ASSERT_EQ(rs->AddNew(), 1);
  // Unlike the setter outside a change, this refusal is reported. It does not end the change, so
  // CancelUpdate is still needed; that call succeeds with S_OK, which is 0, not with 1.
  EXPECT_EQ(rs->SetFieldValue("ID", 99), 0);
  EXPECT_EQ(last_line(), "RS Method: SetFieldValue(ID,...)");
  EXPECT_EQ(rs->CancelUpdate(), S_OK);
  EXPECT_EQ(rs->SetFieldValue("N", "Д"), 0);
}

TEST_F(RecordsetEditingTest, TypedSettersWriteTheirVariantTypes) {
  // K takes index 0, so the indexes used in the cases are 1 for I, 2 for S, 4 for F, 6 for DT and
  // 8 for TX. Inserting a column means renumbering them.
  execute({"CREATE TABLE A (K COUNTER, I LONG, S SHORT, D DOUBLE, F SINGLE, C CURRENCY, DT DATETIME, Y YESNO,"
           " TX TEXT(10))"});
  // Currency is an integer scaled by 10,000, so 123456 reads as 12.3456. A date counts days from
  // 30 December 1899, so 36526.5 is noon on 1 January 2000. The kOleInvalid and kOleNull given
  // beside these two values do not make the field null. A true YESNO reads as -1.
  const struct {
    const char* field;
    std::function<int(CADORecordset*)> set;
    const char* expected;  // GetFieldAsStr after the update; "null" for a null value
  } cases[] = {
      {"I", [](CADORecordset* rs) { return rs->SetFieldValue("I", plat::Variant::from_utf8("12")); }, "12"},
      {"I", [](CADORecordset* rs) { return rs->SetFieldValue(1, plat::Variant::null()); }, "null"},
      {"I", [](CADORecordset* rs) { return rs->SetFieldValue("I", 70000L); }, "70000"},
      {"I", [](CADORecordset* rs) { return rs->SetFieldValue(1, -3); }, "-3"},
      {"I", [](CADORecordset* rs) { return rs->SetFieldValue("I", std::uint32_t{5}); }, "5"},
      {"S", [](CADORecordset* rs) { return rs->SetFieldValue(2, short{-7}); }, "-7"},
      {"D", [](CADORecordset* rs) { return rs->SetFieldValue("D", 2.25); }, "2.25"},
      {"F", [](CADORecordset* rs) { return rs->SetFieldValue(4, 1.5f); }, "1.5"},
      {"C", [](CADORecordset* rs) { return rs->SetFieldValue("C", OleCurrency{123456, kOleInvalid}); }, "12.3456"},
      {"DT", [](CADORecordset* rs) { return rs->SetFieldValue(6, OleDateTime{36526.5, kOleNull}); }, "01.01.2000 12:00:00"},
      {"Y", [](CADORecordset* rs) { return rs->SetFieldValue("Y", true); }, "-1"},
      {"TX", [](CADORecordset* rs) { return rs->SetFieldValue(8, "текст"); }, "текст"},
      {"TX", [](CADORecordset* rs) { return rs->SetFieldValue("TX", ""); }, "null"},
      {"TX", [](CADORecordset* rs) { return rs->SetFieldValue(8, static_cast<const char*>(nullptr)); }, "null"},
      {"TX", [](CADORecordset* rs) { return rs->SetFieldEmpty("TX"); }, "null"},
  };
  RsPtr rs = open("SELECT * FROM A");
  for (const auto& c : cases) {
    // Each case gets a row of its own, so no value from an earlier case can pass for the expected
    // one.
    ASSERT_EQ(rs->AddNew(), 1);
    EXPECT_EQ(c.set(rs.get()), 1) << c.field << " " << c.expected;
    ASSERT_EQ(rs->Update(), 1) << c.field << " " << c.expected;
    const std::string got = rs->IsFieldNull(c.field) ? "null" : text_of(rs->GetFieldAsStr(c.field));
    EXPECT_EQ(got, c.expected) << c.field;
  }
  // This has to stay ahead of the refused values below, which do leave reports.
  EXPECT_TRUE(reports().empty());

  // A value that the field cannot hold fails at once and is reported.
  ASSERT_EQ(rs->AddNew(), 1);
  // 4000000000 fits an unsigned 32-bit integer but is above 2147483647, the largest value a LONG
  // holds.
  EXPECT_EQ(rs->SetFieldValue("I", std::uint32_t{4000000000u}), 0);
  EXPECT_EQ(last_line(), "RS Method: SetFieldValue(I,...)");
  EXPECT_EQ(rs->SetFieldValue(1, "abc"), 0);
  EXPECT_EQ(last_line(), "RS Method: SetFieldValue(1,...)");
  // The refused setters left the new row pending; this drops it.
  rs->CancelUpdate();
}

// A text set into a Date/Time field is the date CDate reads in it; one that
// reads as no date is refused at once.
TEST_F(RecordsetEditingTest, TextsSetIntoDateFieldsBecomeDates) {
  execute({"CREATE TABLE Versions (K COUNTER, ID LONG, UpgradeDate DATETIME)"});
  RsPtr rs = open("SELECT * FROM Versions");
  ASSERT_EQ(rs->AddNew(), 1);
  EXPECT_EQ(rs->SetFieldValue("ID", 3), 1);
  // The text is read day first and without leading zeros: 5 March, 9:07.
  EXPECT_EQ(rs->SetFieldValue("UpgradeDate", "5.3.2025 9:7"), 1);
  ASSERT_EQ(rs->Update(), 1);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("UpgradeDate")), "05.03.2025 9:07:00");
  rs->Edit();
  EXPECT_EQ(rs->SetFieldValue(2, "вчера"), 0);
  EXPECT_EQ(last_line(), "RS Method: SetFieldValue(2,...)");
  // The refused setter also sets the object's last error code, so a caller can tell a failed
  // conversion from other failures.
  EXPECT_EQ(rs->GetLastErrorCode(), static_cast<std::uint32_t>(dbx::kErrDataConversion));
  rs->CancelUpdate();
  // Searching with a date literal shows that a real date was stored and not the text. Had day and
  // month been swapped, the value would be 3 May and no row would match.
  RsPtr found = open("SELECT ID FROM Versions WHERE UpgradeDate = #2025-03-05 09:07#");
  ASSERT_FALSE(found->IsEof());
  EXPECT_EQ(text_of(found->GetFieldAsStr(0)), "3");
}

TEST_F(RecordsetEditingTest, AFailedUpdateIsCancelled) {
  RsPtr rs = open("SELECT * FROM T");
  ASSERT_EQ(rs->AddNew(), 1);
  // The setter accepts all 29 characters; the length is only checked when Update writes the row.
  // Compare the conversion errors, which the setter itself refuses.
  EXPECT_EQ(rs->SetFieldValue("N", "longer than twenty characters"), 1);
  EXPECT_EQ(rs->Update(), 0);
  EXPECT_EQ(last_line(), "RS Method: Update()");
  EXPECT_EQ(rs->GetLastErrorCode(), static_cast<std::uint32_t>(dbx::kDbDataOverflow));
  EXPECT_EQ(rs->SetFieldValue("N", "x"), 0);  // edit mode is over
  // The failed row is gone from the object's own rows too, not just from the table.
  EXPECT_EQ(rs->GetRecordCount(), 3);
  EXPECT_EQ(names(), "AБ-");
}

TEST_F(RecordsetEditingTest, EditCancelAndDelete) {
  RsPtr rs = open("SELECT * FROM T ORDER BY ID");
  rs->MoveNext();
  rs->Edit();
  EXPECT_EQ(rs->SetFieldValue("N", "Ж"), 1);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("N")), "Ж");  // the pending value
  EXPECT_EQ(rs->CancelUpdate(), S_OK);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("N")), "Б");
  // CancelUpdate ended the first change, so the same edit needs a new Edit before its setter.
  rs->Edit();
  rs->SetFieldValue("N", "Ж");
  ASSERT_EQ(rs->Update(), 1);
  EXPECT_EQ(names(), "AЖ-");

  // Close cancels a pending change.
  ASSERT_EQ(rs->AddNew(), 1);
  rs->SetFieldValue("N", "З");
  rs->Close();
  EXPECT_EQ(names(), "AЖ-");

  ASSERT_EQ(rs->Open("", 1), 1);
  rs->MoveNext();
  EXPECT_EQ(rs->Delete(), 1);
  EXPECT_EQ(names(), "A-");
  // Delete does not move to another row. From the deleted row 2 this step reaches row 3, and the
  // next MoveNext reaches the end.
  rs->MoveNext();
  EXPECT_EQ(id_of(rs.get()), 3);
  rs->MoveNext();
  EXPECT_EQ(rs->Delete(), 0);  // at EOF nothing is current
  EXPECT_EQ(last_line(), "RS Method: Delete()");
  EXPECT_EQ(rs->SetFieldValue("N", "x"), 0);
}

TEST_F(RecordsetEditingTest, LongBinaryValuesAreWrittenInChunks) {
  execute({"CREATE TABLE P (K COUNTER, PIC LONGBINARY, M MEMO)"});
  RsPtr rs = open("SELECT * FROM P");
  ASSERT_EQ(rs->AddNew(), 1);
  // Chunks given within one change are joined in call order, whether the field is named or
  // indexed: "ab" and "cd" are stored as "abcd".
  EXPECT_EQ(rs->AppendChunk("PIC", "ab", 2), 1);
  EXPECT_EQ(rs->AppendChunk(1, "cd", 2), 1);
  // The length counts letters here: "текст" and a space make 6, "целиком" makes 7.
  EXPECT_EQ(rs->AppendChunk("M", "текст ", 6), 1);
  EXPECT_EQ(rs->AppendChunk("M", "целиком", 7), 1);
  ASSERT_EQ(rs->Update(), 1);
  char buffer[8] = {};
  EXPECT_EQ(rs->GetChunk("PIC", buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  plat::Variant memo;
  rs->GetMemo("M", &memo);
  EXPECT_EQ(text_of(memo), "текст целиком");

  rs->Edit();  // a new change starts the value over
  EXPECT_EQ(rs->AppendChunk("PIC", "x", 1), 1);
  ASSERT_EQ(rs->Update(), 1);
  RsFieldInfo info;
  rs->GetFieldInfo("PIC", &info);
  // A size of 1 proves that the new chunk replaced the four earlier bytes; appending would have
  // given 5.
  EXPECT_EQ(info.actual_size, 1);
  EXPECT_TRUE(reports().empty());
  // An unknown field throws here, while the setters above answer a refusal with 0.
  EXPECT_THROW(rs->AppendChunk("nope", "x", 1), plat::ComError);
}

TEST_F(RecordsetEditingTest, FindSearchesOnFromTheFoundRow) {
  // Gives T a second 'A', as row 4, so that FindNext has something to find.
  execute({"INSERT INTO T (N, B) VALUES ('A', 4)"});
  RsPtr rs = open("SELECT * FROM T ORDER BY ID");
  // Find tests the current row first, so it stops on row 1 where it stands. FindNext starts beyond
  // the current row, and a search that finds nothing leaves the object at the end.
  EXPECT_EQ(rs->Find("N = 'A'", 1), 1);
  EXPECT_EQ(id_of(rs.get()), 1);
  EXPECT_EQ(rs->FindNext(), 1);
  EXPECT_EQ(id_of(rs.get()), 4);
  EXPECT_EQ(rs->FindNext(), 0);
  EXPECT_EQ(rs->IsEof(), 1);

  // FindFirst starts from the first row wherever the object stands, here at the end. Rows 3 and 4
  // both match, and row 3 comes first.
  EXPECT_EQ(rs->FindFirst("B > 3"), 1);
  EXPECT_EQ(id_of(rs.get()), 3);
  rs->MoveLast();
  EXPECT_EQ(rs->Find("N = 'A'", -1), 1);
  EXPECT_EQ(id_of(rs.get()), 4);
  EXPECT_EQ(rs->FindNext(), 1);  // backward, as the last Find went
  EXPECT_EQ(id_of(rs.get()), 1);

  // Any other direction searches nothing, and FindNext goes forward again.
  EXPECT_EQ(rs->Find("N = 'Б'", 0), 0);
  EXPECT_EQ(id_of(rs.get()), 1);
  EXPECT_EQ(rs->FindNext(), 1);
  EXPECT_EQ(id_of(rs.get()), 2);
  EXPECT_TRUE(reports().empty());

  // A search without a match is not reported, but a criterion that cannot be read is.
  EXPECT_EQ(rs->Find("N ~ 1", 1), 0);
  EXPECT_EQ(last_line(), "RS Method: Find(N ~ 1,...)");
  RsPtr empty = open("SELECT * FROM T WHERE ID = 0");
  EXPECT_EQ(empty->Find("N = 'A'", 1), 0);
  EXPECT_EQ(empty->FindFirst("N = 'A'"), 0);
  EXPECT_EQ(empty->FindNext(), 0);
  RsPtr fresh = open("SELECT * FROM T");
  EXPECT_EQ(fresh->FindNext(), 0);  // no criteria yet
  EXPECT_EQ(last_line(), "RS Method: FindNext()");
}

TEST_F(RecordsetEditingTest, FilterAndSortShapeTheRows) {
  RsPtr rs = open("SELECT * FROM T");
  // Row 2 has a null B, which does not satisfy the comparison, so rows 1 and 3 remain.
  EXPECT_EQ(rs->SetFilter("B > 2"), 1);
  EXPECT_EQ(rs->GetRecordCount(), 2);
  EXPECT_EQ(rs->SetSort("B DESC"), 1);
  // Sorting makes the first row in the new order current: row 3, whose B is 255.
  EXPECT_EQ(id_of(rs.get()), 3);
  EXPECT_EQ(rs->SetFilter(""), 1);
  EXPECT_EQ(rs->GetRecordCount(), 3);
  EXPECT_EQ(rs->SetFilter("Nope = 1"), 0);
  EXPECT_EQ(last_line(), "RS Method: SetFilter(Nope = 1)");
  EXPECT_EQ(rs->SetSort("Nope"), 0);
  EXPECT_EQ(last_line(), "RS Method: SetSort(Nope)");
  // Closing drops the sort; opening again reads the rows in their own order.
  rs->SetSort("ID DESC");
  rs->Close();
  ASSERT_EQ(rs->Open("", 1), 1);
  EXPECT_EQ(id_of(rs.get()), 1);
}

TEST_F(RecordsetEditingTest, XmlFilesRoundTrip) {
  const std::string file = folder_.str() + "rows.xml";
  RsPtr rs = open("SELECT * FROM T ORDER BY ID");
  // The filter decides what is saved: only rows 2 and 3 go into the file, which is why the loaded
  // objects count two rows and start at ID 2.
  rs->SetFilter("ID > 1");
  ASSERT_EQ(rs->SaveAsXML(file.c_str()), 1);

  // On a bound object the file's rows count as open.
  RsPtr bound = new_recordset(db_.get());
  ASSERT_EQ(bound->OpenXML(file.c_str()), 1);
  EXPECT_EQ(bound->IsOpen(), 1);
  EXPECT_EQ(bound->GetRecordCount(), 2);
  EXPECT_EQ(text_of(bound->GetFieldAsStr("N")), "Б");
  EXPECT_EQ(bound->IsFieldNull("B"), 1);
  bound->MoveNext();
  int b = 0;
  bound->GetFieldValue("B", b);
  EXPECT_EQ(b, 255);

  // Without a connection the object does not count its rows as open.
  RsPtr loose = new_recordset();
  ASSERT_EQ(loose->OpenXML(file.c_str()), 1);
  EXPECT_EQ(loose->IsOpen(), 0);
  EXPECT_EQ(id_of(loose.get()), 2);
  loose->Close();  // so closing leaves the rows open
  EXPECT_EQ(loose->OpenXML(file.c_str()), 0);
  EXPECT_EQ(last_line(), "RS Method: OpenXML(" + file + ")");

  EXPECT_EQ(rs->SaveAsXML((folder_.str() + "no/such/folder.xml").c_str()), 0);
  EXPECT_EQ(bound->OpenXML((folder_.str() + "missing.xml").c_str()), 0);
}

TEST_F(RecordsetEditingTest, BookmarksAndClones) {
  RsPtr rs = open("SELECT * FROM T ORDER BY ID");
  EXPECT_EQ(rs->SetBookmark(), 0);  // none kept yet
  rs->MoveNext();
  // GetBookmark returns a value and also keeps the position inside the object; SetBookmark takes
  // no argument and goes back to that one.
  const int mark = rs->GetBookmark();
  EXPECT_NE(mark, 0);
  rs->MoveLast();
  EXPECT_EQ(rs->SetBookmark(), 1);
  EXPECT_EQ(id_of(rs.get()), 2);
  rs->MoveLast();
  // Steps past the last row, where there is no row to mark and GetBookmark throws. The clone below
  // is made from this position.
  rs->MoveNext();
  EXPECT_THROW(rs->GetBookmark(), plat::ComError);

  RsPtr copy = new_recordset(db_.get());
  ASSERT_EQ(rs->Clone(copy.get()), 1);
  EXPECT_EQ(copy->IsOpen(), 1);
  EXPECT_EQ(id_of(copy.get()), 1);  // its own position
  EXPECT_EQ(rs->IsEof(), 1);
  EXPECT_EQ(rs->Clone(nullptr), 0);
  EXPECT_EQ(last_line(), "RS Method: Clone()");

  RsPtr forward = open("SELECT * FROM T", ado::adOpenForwardOnly);
  EXPECT_THROW(forward->GetBookmark(), plat::ComError);
}

// Each caller keeps as many bookmark values as it likes; they find their rows
// through sorting and deletions of other rows, and a deleted row is refused.
TEST_F(RecordsetEditingTest, BookmarkValuesOutliveSortingAndDeletions) {
  RsPtr rs = open("SELECT * FROM T ORDER BY ID");
  std::vector<int> marks;
  // The loop also leaves the object past the end, which the check for 0 below depends on.
  for (; !rs->IsEof(); rs->MoveNext()) marks.push_back(rs->GetBookmarkValue());
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(rs->GetBookmarkValue(), 0);  // past the end
  ASSERT_EQ(rs->SetSort("ID DESC"), 1);
  ASSERT_EQ(rs->GoToBookmark(marks[0]), 1);
  EXPECT_EQ(id_of(rs.get()), 1);
  // In descending order the rows run 3, 2, 1, so row 1 is now at position 3; the bookmark followed
  // the row and not its place.
  EXPECT_EQ(rs->GetAbsolutePosition(), 3);
  ASSERT_EQ(rs->GoToBookmark(marks[1]), 1);
  ASSERT_EQ(rs->Delete(), 1);
  EXPECT_EQ(rs->GoToBookmark(marks[1]), 0);
  ASSERT_EQ(rs->GoToBookmark(marks[2]), 1);
  EXPECT_EQ(id_of(rs.get()), 3);
  // 0 is what GetBookmarkValue returns when there is no row to mark, so it must not lead anywhere.
  // 999 was not handed out.
  EXPECT_EQ(rs->GoToBookmark(0), 0);
  EXPECT_EQ(rs->GoToBookmark(999), 0);
  EXPECT_TRUE(reports().empty());
  RsPtr forward = open("SELECT * FROM T", ado::adOpenForwardOnly);
  // GetBookmarkValue answers 0 on a forward-only recordset, where GetBookmark throws.
  EXPECT_EQ(forward->GetBookmarkValue(), 0);
}

TEST_F(RecordsetEditingTest, RowsAreReadAgain) {
  RsPtr rs = open("SELECT * FROM T ORDER BY ID");
  rs->MoveNext();
  // The table changes behind the open recordset, which stays on row 2 and still holds the old
  // name.
  execute({"UPDATE T SET N = 'Е' WHERE ID = 2", "INSERT INTO T (N) VALUES ('Ё')"});
  auto first_text = [](IDbxVariantArray* values, int index) {
    std::string out = values && values->GetCount() > index ? text_of(values->GetData()[index]) : "<none>";
    if (values) values->Release();
    return out;
  };
  EXPECT_EQ(first_text(rs->RequeryOneRow(-1), 1), "Е");
  // Column names match regardless of case: "id" finds ID.
  EXPECT_EQ(first_text(rs->RequeryOneRow("id"), 1), "Е");
  EXPECT_EQ(first_text(rs->RequeryOneRow(""), 1), "Е");
  EXPECT_EQ(rs->RequeryOneRow("nope"), nullptr);
  EXPECT_EQ(rs->RequeryOneRow(1), nullptr);  // N is not a key column
  EXPECT_EQ(rs->RequeryOneRow(7), nullptr);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("N")), "Б");  // the row itself is not changed
  EXPECT_TRUE(reports().empty());

  // Resync refreshes the values of the rows already held, so the inserted row stays out and the
  // count is 3. Requery runs the query again and brings in the fourth.
  EXPECT_EQ(rs->Resync(), 1);
  EXPECT_EQ(text_of(rs->GetFieldAsStr("N")), "Е");
  EXPECT_EQ(rs->GetRecordCount(), 3);
  EXPECT_EQ(rs->Requery(), 1);
  EXPECT_EQ(rs->GetRecordCount(), 4);

  // The only column is an expression, so there is no key column by which to find the row again.
  RsPtr computed = open("SELECT ID + 1 AS E FROM T");
  EXPECT_EQ(computed->RequeryOneRow(-1), nullptr);
  RsPtr forward = open("SELECT * FROM T", ado::adOpenForwardOnly);
  EXPECT_EQ(forward->RequeryOneRow(-1), nullptr);
}

TEST_F(RecordsetEditingTest, PropertiesAndBindingsTheLibraryHasNot) {
  RsPtr rs = open("SELECT * FROM T");
  EXPECT_THROW(rs->RecordBinding(nullptr), plat::ComError);
  // The null argument selects the AddNew that takes a binding. It fails with a report and an error
  // code, while RecordBinding throws.
  EXPECT_EQ(rs->AddNew(nullptr), 0);
  EXPECT_EQ(last_line(), "RS Method: AddNew(pAdoRecordBinding)");
  EXPECT_EQ(rs->GetLastErrorCode(), static_cast<std::uint32_t>(E_NOINTERFACE));
}

}  // namespace

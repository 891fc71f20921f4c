// The grid kit's cell store without a window: cell classes, navigation,
// editing, notifications, clipboard, sizes and a drawn picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/build_paths.h"
#include "platform/gridkit/adocells.h"
#include "platform/gridkit/gridctrl.h"
#include "platform/ui/png_write.h"
#include "platform/text/codepage.h"
#include "platform/ui/raster.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"

namespace gk = gridkit;

namespace {

// The cells hold CP1251, one byte a character, while the literals here are UTF-8; Cyrillic text
// has to pass through this on its way in and in comparisons.
std::string cp(const char* utf8) { return plat::utf8_to_cp1251(utf8); }

// A grid that records what reaches its overridable operations and answers
// validation as told.
class Recording : public gk::CGridCtrl {
 public:
  using CGridCtrl::CGridCtrl;
  // Reached when an edit is being committed, not when it is cancelled. Returning false makes the
  // grid drop the new text.
  bool ValidateEdit(int row, int col, const std::string& text) override {
    validated.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + text);
    return accept;
  }
  // One entry a call, as "row,col:text".
  std::vector<std::string> validated;
  bool accept = true;
};

// rows x cols with one fixed row and column; cell texts "r,c".
void fill(gk::CGridCtrl& g) {
  for (int r = 0; r < g.GetRowCount(); ++r)
    for (int c = 0; c < g.GetColumnCount(); ++c) g.SetItemText(r, c, std::to_string(r) + "," + std::to_string(c));
}

// Gives "code@row,col " for each notification, with a space after the last one too. The text and
// the key are left out, so tests check those on the records themselves.
std::string notes(const std::vector<gk::NM_GRIDVIEW>& seen) {
  std::string out;
  for (const auto& n : seen) out += std::to_string(n.code) + "@" + std::to_string(n.row) + "," + std::to_string(n.col) + " ";
  return out;
}

TEST(GridKit, ReplacingACellsClassKeepsTextFormatStateAndData) {
  gk::CGridCtrl g(3, 3, 1, 1);
  // A number that the numeric cell shows unchanged; a text it reformats would make the comparison
  // below fail for another reason.
  g.SetItemText(1, 1, "42");
  g.SetItemFormat(1, 1, gk::DT_CENTER);
  g.SetItemState(1, 1, gk::GVIS_READONLY | gk::GVIS_MODIFIED);
  g.SetItemData(1, 1, 77);
  g.SetItemImage(1, 1, 2);
  for (const gk::GridCellClass* cls : {&gk::CGridCellNumeric::Class(), &gk::CGridCellCheck::Class(),
                                       &gk::CGridCellCombo::Class(), &gk::CGridCellAdoCheck::Class()}) {
    // Each class takes over from the one before, so the properties have to survive four
    // replacements in a row, not just one.
    ASSERT_TRUE(g.SetCellType(1, 1, *cls)) << cls->name;
    // Fetched anew each time: an object cannot change its class, so a replacement puts another
    // object in this place and an older pointer must not be used.
    const gk::CGridCellBase* cell = g.GetCell(1, 1);
    EXPECT_STREQ(cell->GetRuntimeClass().name, cls->name);
    EXPECT_EQ(cell->GetText(), "42") << cls->name;
    EXPECT_EQ(cell->GetFormat(), gk::DT_CENTER) << cls->name;
    EXPECT_EQ(cell->GetState(), gk::GVIS_READONLY | gk::GVIS_MODIFIED) << cls->name;
    EXPECT_EQ(cell->GetData(), 77);
    EXPECT_EQ(cell->GetImage(), 2);
    EXPECT_EQ(cell->GetGrid(), &g);
  }
  // A fixed cell keeps its fixed bits through a replacement too.
  ASSERT_TRUE(g.SetCellType(0, 1, gk::CGridCellNumeric::Class()));
  // The fixed bits come from the cell's place in row 0; losing them would turn a header into a
  // data cell.
  EXPECT_TRUE(g.GetCell(0, 1)->IsFixed());
}

TEST(GridKit, NumericAndDateCellsReadTheirTexts) {
  gk::CGridCellNumeric n;
  // Style 4 cuts the fraction off (12.9 gives 12, not 13), 6 shows two decimals (3.50), and 5
  // writes the number plainly (-2e3 gives -2000). A decimal comma does not make a number: "1,5"
  // stays as typed and the cell has no value.
  struct Case {
    int style;
    const char* text;
    const char* shown;
    bool value;
  } cases[] = {{4, "12.9", "12", true}, {5, "0.1", "0.1", true}, {6, "3.5", "3.50", true},
               {5, "1,5", "1,5", false}, {4, "", "", false},     {5, "-2e3", "-2000", true}};
  for (const Case& c : cases) {
    // The style is set before the text, which is formatted by it. One cell serves all cases, so a
    // text that is no number also has to clear the value of the case before.
    n.SetStyle(c.style);
    n.SetText(c.text);
    EXPECT_EQ(n.GetText(), c.shown) << c.text;
    EXPECT_EQ(n.HasValue(), c.value) << c.text;
  }
  double d = 0;
  EXPECT_TRUE(gk::CGridCellDateTime::ParseDateTime("31.12.1999 7:05:00", d));
  // The whole part counts days, 36525 for 31.12.1999, and the fraction is the time of day: 7:05 is
  // 425 of 1440 minutes, about 0.295.
  EXPECT_NEAR(d, 36525 + (7 * 60 + 5) / 1440.0, 1e-9);
  EXPECT_TRUE(gk::CGridCellDateTime::ParseDateTime("2024-02-29", d));
  // Refused are an empty text, a day the month does not have, a word, an hour past the day's end
  // and anything left over after a valid date.
  for (const std::string& bad : {std::string(), std::string("30.02.2024"), cp("кошка"),
                                 std::string("1.1.2000 25:00"), std::string("1.1.2000x")})
    EXPECT_FALSE(gk::CGridCellDateTime::ParseDateTime(bad, d)) << bad;
  gk::CGridCellDateTime t;
  t.SetText("1.2.2003 4:05:06");
  // Day and month are filled up to two digits, the hour is not.
  EXPECT_EQ(t.GetText(), "01.02.2003 4:05:06");
}

// Rows and columns of height or width 0 are stepped over; Tab at a row's end
// goes to the next row's first data column, Shift+Tab back.
TEST(GridKit, NavigationSkipsHiddenRowsAndColumnsAndTabWraps) {
  gk::CGridCtrl g(6, 5, 1, 1);
  g.SetRowHeight(2, 0);
  g.SetColumnWidth(2, 0);
  g.SetColumnWidth(4, 0);
  g.SetViewport(0, 0, 400, 400);  // a page holds every row
  g.SetFocusCell(1, 1);
  // Every step starts where the last one left the focus. Rows 1, 3, 4, 5 and columns 1 and 3 are
  // visible, so Tab at 1,3 passes the hidden column 4, then the hidden row 2, and lands on 3,1.
  // The last Down finds no further row and stays at 5,1.
  struct Step {
    unsigned vk, mods;
    int row, col;
  } steps[] = {{gk::VK_DOWN, 0, 3, 1},         {gk::VK_UP, 0, 1, 1},  {gk::VK_RIGHT, 0, 1, 3},
               {gk::VK_TAB, 0, 3, 1},          {gk::VK_TAB, gk::MOD_SHIFT, 1, 3},
               {gk::VK_END, gk::MOD_CTRL, 5, 3}, {gk::VK_HOME, 0, 5, 1}, {gk::VK_HOME, gk::MOD_CTRL, 1, 1},
               {gk::VK_NEXT, 0, 5, 1},         {gk::VK_DOWN, 0, 5, 1}};
  for (const Step& s : steps) {
    g.OnKeyDown(s.vk, s.mods);
    EXPECT_EQ(g.GetFocusCell(), (gk::CCellID{s.row, s.col})) << "key " << s.vk;
  }
  // The mouse never lands on a hidden row: row 2 has no pixels.
  plat::UiRect r{};
  EXPECT_FALSE(g.GetCellRect(2, 1, r));
  ASSERT_TRUE(g.GetCellRect(3, 1, r));
  // Row 3 begins at the very pixel where row 2 would, so its top line is where a mistake over the
  // hidden row would show.
  EXPECT_EQ(g.GetCellFromPt({r.left + 1, r.top}).row, 3);
}

TEST(GridKit, EditingTypesValidatesAndEscapeRestoresWithoutValidation) {
  Recording g(3, 3, 1, 1);
  fill(g);
  g.SetFocusCell(1, 1);
  g.OnChar('x');  // typing starts an edit with the character
  ASSERT_NE(g.GetEditor(), nullptr);
  g.GetEditor()->Type("yz");
  // The editor holds "xyz" by now; Escape drops all of it and the cell keeps its text.
  g.GetEditor()->Key(gk::VK_ESCAPE);
  EXPECT_EQ(g.GetEditor(), nullptr);
  EXPECT_EQ(g.GetItemText(1, 1), "1,1");
  EXPECT_TRUE(g.validated.empty());

  g.OnKeyDown(gk::VK_F2, 0);  // F2 keeps the text
  ASSERT_NE(g.GetEditor(), nullptr);
  EXPECT_EQ(g.GetEditor()->Text(), "1,1");
  g.GetEditor()->Type("!");
  g.GetEditor()->Key(gk::VK_RETURN);
  EXPECT_EQ(g.GetItemText(1, 1), "1,1!");
  EXPECT_TRUE(g.GetItemState(1, 1) & gk::GVIS_MODIFIED);
  // Exactly one entry: the commit by Return was validated, the Escape before it was not.
  EXPECT_EQ(g.validated, std::vector<std::string>{"1,1:1,1!"});

  // A refused validation keeps the old text.
  g.accept = false;
  g.OnChar('q');
  // Tab commits like Return and then moves the focus, so this one key tests both the refusal and
  // the move.
  g.GetEditor()->Key(gk::VK_TAB);
  EXPECT_EQ(g.GetItemText(1, 1), "1,1!");
  EXPECT_EQ(g.GetFocusCell(), (gk::CCellID{1, 2}));  // Tab moved on all the same

  // Read-only cells and a grid that is not editable open no editor.
  g.SetItemState(1, 2, gk::GVIS_READONLY);
  g.OnChar('a');
  EXPECT_EQ(g.GetEditor(), nullptr);
  g.SetEditable(false);
  // This cell is not read-only itself, so only the setting of the whole grid can keep the editor
  // shut.
  g.SetFocusCell(2, 1);
  g.OnKeyDown(gk::VK_F2, 0);
  EXPECT_EQ(g.GetEditor(), nullptr);
}

TEST(GridKit, NotificationsComeInOrder) {
  gk::CGridCtrl g(4, 3, 1, 1);
  fill(g);
  std::vector<gk::NM_GRIDVIEW> seen;
  bool refuse_edit = false;
  // The answer matters for the start of an edit: -1 refuses it. The flag is captured by reference,
  // so the test can switch the refusal on later without setting a new owner.
  g.SetOwner([&](const gk::NM_GRIDVIEW& n) -> std::intptr_t {
    seen.push_back(n);
    return n.code == gk::GVN_BEGINLABELEDIT && refuse_edit ? -1 : 0;
  });
  g.SetFocusCell(1, 1);
  g.OnKeyDown(gk::VK_DOWN, 0);
  g.OnChar('5');
  g.GetEditor()->Key(gk::VK_RETURN);
  // Setting the focus from code sends nothing. The Down key sends -100 and -101 for the cell it
  // reaches, and the edit adds -105 at its start and -106 at its end. Return moves nowhere, so
  // nothing follows.
  EXPECT_EQ(notes(seen), "-100@2,1 -101@2,1 -105@2,1 -106@2,1 ");
  EXPECT_EQ(seen.back().text, "5");
  EXPECT_EQ(seen.back().key, gk::VK_RETURN);  // the key that ended the edit
  seen.clear();
  g.OnChar('7');
  g.GetEditor()->Key(gk::VK_TAB);
  // Only a lower bound, as Tab moves the focus after the commit; the end of the edit still comes
  // right behind its start.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[1].code, gk::GVN_ENDLABELEDIT);
  EXPECT_EQ(seen[1].key, gk::VK_TAB);
  // Brings the focus back from where Tab took it, before the record is cleared.
  g.SetFocusCell(2, 1);

  seen.clear();
  refuse_edit = true;
  g.OnChar('6');
  EXPECT_EQ(g.GetEditor(), nullptr);
  // The owner is asked, and after its refusal no end is reported, since no edit took place.
  EXPECT_EQ(notes(seen), "-105@2,1 ");

  seen.clear();
  plat::UiRect r{};
  ASSERT_TRUE(g.GetCellRect(3, 2, r));
  g.OnLButtonDblClk({r.left + 5, r.top + 5});
  // The refusal is still on, so the start of the edit has no end; the double click itself, -3, is
  // reported after it.
  EXPECT_EQ(notes(seen), "-105@3,2 -3@3,2 ");
}

TEST(GridKit, CopyAndPasteARangeThroughTheClipboard) {
  ordel_test::HeadlessBoxes boxes;
  gk::CGridCtrl g(5, 4, 1, 1);
  fill(g);
  g.SetSelectedRange(1, 1, 2, 3);
  g.OnKeyDown('C', gk::MOD_CTRL);
  // Tabs part the columns, and CR LF ends every row, the last one included.
  EXPECT_EQ(plat::ui().clipboard_text(), "1,1\t1,2\t1,3\r\n2,1\t2,2\t2,3\r\n");

  g.SetItemState(4, 2, gk::GVIS_READONLY);
  g.SetFocusCell(3, 2);
  // The copied block of 2 by 3 is laid down with its corner on the focus cell 3,2. So 1,1 goes to
  // 3,2, 1,2 to 3,3, 2,1 to 4,2 and 2,2 to 4,3, while 1,3 and 2,3 would need a column 4.
  g.OnKeyDown(gk::VK_INSERT, gk::MOD_SHIFT);
  EXPECT_EQ(g.GetItemText(3, 2), "1,1");
  EXPECT_EQ(g.GetItemText(3, 3), "1,2");  // the third column falls off the grid
  EXPECT_EQ(g.GetItemText(4, 2), "4,2");  // read-only: unchanged
  EXPECT_EQ(g.GetItemText(4, 3), "2,2");

  g.SetFocusCell(1, 1);
  g.OnKeyDown('A', gk::MOD_CTRL);
  // Select all takes the data cells only; row 0 and column 0 are fixed and stay out.
  EXPECT_EQ(g.GetSelectedCellRange(), (gk::CCellRange{1, 1, 4, 3}));
  g.SetSelectedRange(1, 1, 1, 2);
  g.OnKeyDown('X', gk::MOD_CTRL);
  EXPECT_EQ(g.GetItemText(1, 1), "");
  // Cutting copies the texts before it empties the cells.
  EXPECT_EQ(plat::ui().clipboard_text(), "1,1\t1,2\r\n");
}

// The headless backend measures 8 pixels a character and 16 a line.
TEST(GridKit, AutoSizeFollowsTheWidestTextAndKeepsHiddenColumns) {
  gk::CGridCtrl g(3, 3, 1, 1);
  g.SetItemText(1, 1, "abcdefghij");
  g.SetItemText(2, 1, "ab");
  g.SetItemText(2, 2, "x");
  // Width 0 is how a column is hidden, so giving it a fitting width would bring it back into view.
  g.SetColumnWidth(0, 0);
  g.AutoSize();
  EXPECT_EQ(g.GetColumnWidth(0), 0);
  // Ten characters of 8 pixels make 80, and 7 more are added around the text.
  EXPECT_EQ(g.GetColumnWidth(1), 80 + 7);
  EXPECT_EQ(g.GetColumnWidth(2), 8 + 7);
  // One line of 16 pixels and 4 more.
  EXPECT_EQ(g.GetRowHeight(1), 20);
  g.SetRowHeight(2, 0);
  g.SetItemText(2, 1, "a much longer text");
  g.AutoSizeColumn(1);
  // The new text has 18 characters and would need 144 + 7 = 151 pixels; the width still follows
  // "abcdefghij" in row 1.
  EXPECT_EQ(g.GetColumnWidth(1), 87);  // a hidden row does not count
}

TEST(GridKit, HeaderSortAlternatesAndRowHeaderSelectsRows) {
  gk::CGridCtrl g(4, 2, 1, 1);
  const char* names[] = {"b", "c", "a"};
  for (int r = 1; r <= 3; ++r) g.SetItemText(r, 1, names[r - 1]);
  g.SetHeaderSort(true);
  gk::CCellID header{0, 1};
  // The first click on a header sorts upwards, b, c, a into a, b, c; the next click on the same
  // header turns the order round.
  g.OnFixedRowClick(header);
  EXPECT_EQ(g.GetItemText(1, 1) + g.GetItemText(2, 1) + g.GetItemText(3, 1), "abc");
  g.OnFixedRowClick(header);
  EXPECT_EQ(g.GetItemText(1, 1) + g.GetItemText(2, 1) + g.GetItemText(3, 1), "cba");
  EXPECT_FALSE(g.GetSortAscending());
  g.SetFixedColumnSelection(true);
  gk::CCellID row_header{2, 0};
  g.OnFixedColumnClick(row_header);
  // The selection runs over the data columns of the row, here only column 1, and leaves out the
  // row header that was clicked.
  EXPECT_EQ(g.GetSelectedCellRange(), (gk::CCellRange{2, 1, 2, 1}));
}

TEST(GridKit, CheckAndComboCellsEditThroughTheirOwnWays) {
  gk::CGridCtrl g(3, 3, 1, 1);
  g.SetCellType(1, 1, gk::CGridCellCheck::Class());
  g.SetCellType(1, 2, gk::CGridCellCombo::Class());
  // Taken after the classes are set, since setting a class replaces the cell object; the casts
  // rely on the classes chosen just above.
  auto* check = static_cast<gk::CGridCellCheck*>(g.GetCell(1, 1));
  auto* combo = static_cast<gk::CGridCellCombo*>(g.GetCell(1, 2));
  combo->SetOptions({cp("один"), cp("два"), cp("три")});
  g.SetFocusCell(1, 1);
  g.OnChar(' ');
  EXPECT_TRUE(check->GetCheck());
  // A disabled check cell ignores the space bar, so the check stays as it was.
  check->SetDisabled(true);
  g.OnChar(' ');
  EXPECT_TRUE(check->GetCheck());

  g.OnKeyDown(gk::VK_RIGHT, 0);
  g.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(g.GetEditor(), nullptr);
  // Choosing commits at once, with no Return needed, and sets the text and the index together.
  g.GetEditor()->Choose(1);
  EXPECT_EQ(g.GetItemText(1, 2), cp("два"));
  EXPECT_EQ(combo->GetCurSel(), 1);
}

// An editor open while rows or columns move or go is cancelled first: its
// text never lands in the cell that took its place.
TEST(GridKit, AnOpenEditorIsCancelledWhenItsCellMovesOrGoes) {
  // Cell 2,2 is being edited. Deleting row 1 carries its text to 1,2 and inserting a row there
  // carries it to 3,2. A place of -1,-1 means the cell is gone, and no loop index below ever
  // matches it.
  const struct {
    const char* what;
    void (*change)(gk::CGridCtrl&);
    int row, col;  // where the edited cell's text is afterwards
  } cases[] = {
      {"row before deleted", [](gk::CGridCtrl& g) { g.DeleteRow(1); }, 1, 2},
      {"row before inserted", [](gk::CGridCtrl& g) { g.InsertRow("x", 1); }, 3, 2},
      {"its own row deleted", [](gk::CGridCtrl& g) { g.DeleteRow(2); }, -1, -1},
      {"its column removed", [](gk::CGridCtrl& g) { g.SetColumnCount(2); }, -1, -1},
      {"a row after it deleted", [](gk::CGridCtrl& g) { g.DeleteRow(3); }, 2, 2},
  };
  for (const auto& c : cases) {
    Recording g(4, 3, 1, 1);
    fill(g);
    g.SetFocusCell(2, 2);
    g.OnChar('z');
    ASSERT_NE(g.GetEditor(), nullptr) << c.what;
    // Only a change behind the edited cell leaves its place alone, so only there may the editor
    // stay open.
    const bool stays = std::string(c.what) == "a row after it deleted";
    c.change(g);
    EXPECT_EQ(g.GetEditor() != nullptr, stays) << c.what;
    // Commits the editor that survived; its "z" has to land in the cell where the edit began.
    if (g.GetEditor()) g.GetEditor()->Key(gk::VK_RETURN);
    // The whole grid is searched, because a misplaced "z" could turn up in any cell that moved
    // into the old place.
    for (int r = 0; r < g.GetRowCount(); ++r)
      for (int col = 0; col < g.GetColumnCount(); ++col) {
        const bool edited = r == c.row && col == c.col;
        EXPECT_EQ(g.GetItemText(r, col) == "z", edited && stays) << c.what << " " << r << "," << col;
        if (edited && !stays) {
          EXPECT_EQ(g.GetItemText(r, col), "2,2") << c.what;
        }
      }
  }
}

// The check cell's setter tells the state before; a list cell shows its
// editor as its edit part only while open with one.
TEST(GridKit, CheckSetterAnswersTheOldStateAndListsGiveTheirEditPart) {
  gk::CGridCtrl g(3, 3, 1, 1);
  g.SetCellType(1, 1, gk::CGridCellAdoCheck::Class());
  auto* check = static_cast<gk::CGridCellAdoCheck*>(g.GetCell(1, 1));
  // The three calls answer unchecked, checked, checked: each tells what was there before it, even
  // where nothing changes.
  EXPECT_FALSE(check->SetCheck(true));
  EXPECT_TRUE(check->SetCheck(true));
  EXPECT_TRUE(check->SetCheck(false));

  g.SetCellType(1, 2, gk::CGridCellAdoCombo::Class());
  auto* combo = static_cast<gk::CGridCellAdoCombo*>(g.GetCell(1, 2));
  combo->SetOptions({"a", "b"});
  g.SetFocusCell(1, 2);
  EXPECT_EQ(combo->GetEditWnd(), nullptr);
  g.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(g.GetEditor(), nullptr);
  EXPECT_EQ(combo->GetEditWnd(), nullptr);  // a drop-down list has no edit part
  g.GetEditor()->Key(gk::VK_ESCAPE);
  // The style is changed between two edits, so that the next editor is opened with an edit part.
  combo->SetStyle(gk::CGridCellCombo::DropDown);
  g.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(g.GetEditor(), nullptr);
  EXPECT_EQ(combo->GetEditWnd(), g.GetEditor());
  g.GetEditor()->Choose(1);
  // Choosing closes the editor, and the pointer to its edit part must go with it.
  EXPECT_EQ(combo->GetEditWnd(), nullptr);
  EXPECT_EQ(g.GetItemText(1, 2), "b");
}

// Check, combo and numeric cells with row markers, drawn on our raster.
TEST(GridKit, SmallGridDrawsAsTheExpectedPicture) {
  gk::CGridCtrl g(4, 4, 1, 1);
  g.SetItemText(0, 1, cp("Да"));
  g.SetItemText(0, 2, cp("Вид"));
  g.SetItemText(0, 3, cp("Цена"));
  auto images = std::make_shared<gk::GridImageList>();
  images->width = 8;
  images->height = 8;
  images->transparent = 0x00FFFFFF;
  // White is the transparent colour, so only the black pixels show. The rows are 1, 2, 3, 4, 4, 3,
  // 2 and 1 pixels wide, a triangle pointing right.
  std::vector<std::uint32_t> triangle(64, 0x00FFFFFF);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x <= (y < 4 ? y : 7 - y); ++x) triangle[static_cast<std::size_t>(y * 8 + x)] = 0x00000000;
  images->images.push_back(triangle);
  g.SetImageList(images);
  for (int r = 1; r <= 3; ++r) {
    g.SetItemText(r, 0, std::to_string(r));
    g.SetCellType(r, 1, gk::CGridCellCheck::Class());
    // Rows 1 and 3 are checked and row 2 is not; row 3 is disabled below, so the picture holds
    // three different looks.
    static_cast<gk::CGridCellCheck*>(g.GetCell(r, 1))->SetCheck(r != 2);
    g.SetCellType(r, 2, gk::CGridCellCombo::Class());
    g.SetItemText(r, 2, cp(r == 3 ? "ящик" : "дверь"));
    g.SetCellType(r, 3, gk::CGridCellNumeric::Class());
    auto* n = static_cast<gk::CGridCellNumeric*>(g.GetCell(r, 3));
    n->SetStyle(gk::CGridCellNumeric::Currency);
    // Gives 12.5, 25 and 37.5, which the currency style then formats.
    n->SetNumber(r * 12.5);
  }
  static_cast<gk::CGridCellCheck*>(g.GetCell(3, 1))->SetDisabled(true);
  g.SetItemImage(1, 0, 0);
  // Has to come after the texts and the image, as the sizes are measured from what the cells hold
  // at this moment.
  g.AutoSize();
  g.SetFocusCell(2, 3);
  plat::RasterSurface surface(g.VirtualWidth() + 4, g.VirtualHeight() + 4);
  g.OnDraw(surface);

  // The drawn picture is written out and its path named on a mismatch, so it can be laid beside
  // the expected one.
  const std::string written = ::testing::TempDir() + "gridkit_small.png";
  ASSERT_TRUE(plat::write_png(written, surface));
  std::ifstream want(ordel_test::build_path(ORDEL_GRIDKIT_DATA) + "/small_grid.png", std::ios::binary);
  std::ifstream got(written, std::ios::binary);
  std::stringstream a, b;
  a << want.rdbuf();
  b << got.rdbuf();
  // An empty text means that the two pictures agree.
  EXPECT_EQ(ordel_test::picture_mismatch(a.str(), b.str(), 0.0, 0), "") << written;
}

// The database list cell: typed letters, the list's width, a cancelled and an
// empty choice.
TEST(GridKit, DatabaseListCellSearchesByLetterAndSizesItsList) {
  gk::CGridCtrl g(3, 2, 1, 1);
  g.SetCellType(1, 1, gk::CGridCellAdoCombo::Class());
  auto* combo = static_cast<gk::CGridCellAdoCombo*>(g.GetCell(1, 1));
  combo->SetOptions({cp("Бук"), cp("дуб"), cp("бор"), cp("Дом")});
  // Both the index and the text are set, because a cancelled edit further down has to give both
  // back.
  combo->SetCurSel(1);
  combo->SetText(cp("дуб"));
  g.SetFocusCell(1, 1);
  g.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(g.GetEditor(), nullptr);
  // The dropped list: as many items of the cell's height as half the screen holds.
  const int h = g.GetRowHeight(1);
  const int items = (plat::ui().display_caps().height / 2 - 16) / h;
  EXPECT_GT(items, 1);
  // Counts one cell height for the cell itself, 16 pixels, and then the whole items that fit.
  EXPECT_EQ(g.GetEditor()->Request().list_height, h + 16 + items * h);
  // The search ignores letter case and begins behind the current option, index 1: the entry at 2
  // matches. The next letter looks from there, passes 3 without a match and goes round to 0.
  g.GetEditor()->Type(cp("б"));  // after the current one first
  EXPECT_EQ(g.GetEditor()->CurSel(), 2);
  g.GetEditor()->Type(cp("Б"));  // then from the first
  EXPECT_EQ(g.GetEditor()->CurSel(), 0);
  // No option begins with this letter, so the choice stays where it was.
  g.GetEditor()->Type(cp("ж"));
  EXPECT_EQ(g.GetEditor()->CurSel(), 0);
  g.GetEditor()->Key(gk::VK_ESCAPE);  // cancelled: index and text as before
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(g.GetItemText(1, 1), cp("дуб"));

  // An index of -1 stands for no choice at all, unlike 0, which is the first option.
  combo->SetCurSel(-1);
  g.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(g.GetEditor(), nullptr);
  EXPECT_EQ(g.GetEditor()->Text(), "?");  // nothing chosen
  g.GetEditor()->Key(gk::VK_ESCAPE);

  // Long options give 200 plus 20; a wider cell keeps its width.
  const std::vector<std::string> long_options{std::string(300, 'W'), "a"};
  EXPECT_EQ(gk::CGridCellAdoCombo::ListWidth(long_options, 50), 220);
  EXPECT_EQ(gk::CGridCellAdoCombo::ListWidth(long_options, 300), 300);
  // A short option in a narrow cell stays below the cap, so 220 is a limit and not a fixed width.
  EXPECT_LT(gk::CGridCellAdoCombo::ListWidth({"a"}, 10), 220);
}

// Database list cells with a picture per option and check cells, drawn.
TEST(GridKit, DatabaseCellsDrawAsTheExpectedPicture) {
  gk::CGridCtrl g(3, 3, 1, 1);
  g.SetItemText(0, 1, cp("Вид"));
  g.SetItemText(0, 2, cp("Да"));
  auto pictures = std::make_shared<gk::GridImageList>();
  pictures->width = 8;
  pictures->height = 8;
  pictures->transparent = 0x00FFFFFF;
  // The pictures stand in the order of the options set below, one colour for each.
  for (const std::uint32_t colour : {0x000000FFu, 0x00FF0000u}) {
    std::vector<std::uint32_t> square(64, 0x00FFFFFF);
    // Leaves a border of one transparent pixel around a square of 6 by 6.
    for (int y = 1; y < 7; ++y)
      for (int x = 1; x < 7; ++x) square[static_cast<std::size_t>(y * 8 + x)] = colour;
    pictures->images.push_back(square);
  }
  for (int r = 1; r <= 2; ++r) {
    g.SetCellType(r, 1, gk::CGridCellAdoCombo::Class());
    auto* combo = static_cast<gk::CGridCellAdoCombo*>(g.GetCell(r, 1));
    combo->SetImageList(pictures);
    combo->SetOptions({cp("красный"), cp("синий")});
    // Row 1 shows the first option and row 2 the second, so both pictures appear in the drawing.
    combo->SetText(combo->GetOptions()[static_cast<std::size_t>(r - 1)]);
    g.SetCellType(r, 2, gk::CGridCellAdoCheck::Class());
    static_cast<gk::CGridCellAdoCheck*>(g.GetCell(r, 2))->SetCheck(r == 1);
  }
  static_cast<gk::CGridCellAdoCheck*>(g.GetCell(2, 2))->SetDisabled(true);
  g.AutoSize();
  g.SetFocusCell(1, 1);
  // The extent makes room for the button, and for a picture and its gap.
  int cx = 0, cy = 0, plain_cx = 0, plain_cy = 0, text_cx = 0, text_cy = 0;
  auto* first = static_cast<gk::CGridCellAdoCombo*>(g.GetCell(1, 1));
  first->GetCellExtent(&cx, &cy);
  // Taken away only to measure the cell without a picture; it has to be set again before the grid
  // is drawn, or row 1 would lose its square.
  first->SetImageList(nullptr);
  first->GetCellExtent(&plain_cx, &plain_cy);
  first->SetImageList(pictures);
  // The qualified call goes past the list cell's own version and gives the extent of the text
  // alone.
  first->CGridCellBase::GetCellExtent(&text_cx, &text_cy);
  // The picture is 8 pixels wide and the gap beside it 5.
  EXPECT_EQ(cx - plain_cx, 8 + 5);
  EXPECT_EQ(plain_cx - text_cx, 16);
  EXPECT_EQ(cy - text_cy, 16);
  plat::RasterSurface surface(g.VirtualWidth() + 4, g.VirtualHeight() + 4);
  g.OnDraw(surface);

  // Named differently from the other drawing test's file, so that neither overwrites the other.
  const std::string written = ::testing::TempDir() + "gridkit_db_cells.png";
  ASSERT_TRUE(plat::write_png(written, surface));
  std::ifstream want(ordel_test::build_path(ORDEL_GRIDKIT_DATA) + "/db_cells.png", std::ios::binary);
  std::ifstream got(written, std::ios::binary);
  std::stringstream a, b;
  a << want.rdbuf();
  b << got.rdbuf();
  EXPECT_EQ(ordel_test::picture_mismatch(a.str(), b.str(), 0.0, 0), "") << written;
}

}  // namespace

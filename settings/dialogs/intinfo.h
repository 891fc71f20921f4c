// The internal information dialog: what the program registered at run time,
// one read-only grid a tab: the pictures of the shared image list, the
// commands, the keywords and the built-in functions of the macro language with
// their call statistics. The grids sort copies of the registry's indexes taken
// when they are made; the registry's own order is never touched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/commands/cmdreg.h"
#include "platform/ui/dlg_template.h"
#include "ui/grid/agrid.h"

// The holder names of each table ("Unknown" above the last).
const char* intinfo_command_holder(int holder);
const char* intinfo_keyword_holder(int holder);
const char* intinfo_function_holder(int holder);

// What the three record grids share: a header row and the row number column
// fixed, rows of 18 pixels, columns of 50, the row order of their own copy,
// and a click on a header from column 1 on sorting by that column (the same
// column again reverses the direction).
class INFO_RECORD_GRID : public AGRID {
 public:
  int GetFixedRowCount() override { return 1; }
  int GetFixedColumnCount() override { return 1; }
  int GetRowCount() override { return RecordCount() + 1; }
  int GetUniformRowHeight(int) override { return 18; }
  int GetDefaultColumnWidth(int) override { return 50; }
  int FillCell(AGRID_ITEM* item) override;
  int OnCellEvent(int event, int row, int column, const AGRID_POINT* point) override;

  // Sorts by a column as a header click does.
  void SortBy(int column);
  // A cell's text as the grid shows it (row 0 the header).
  std::string CellText(int row, int column);
  int SortColumn() const { return sort_column_; }
  bool Descending() const { return descending_; }

  virtual int RecordCount() = 0;

 protected:
  virtual const char* Header(int column) = 0;
  virtual std::string RecordText(int record, int column) = 0;
  // <0, 0 or >0 as record a goes before, with or after record b by the column's key.
  virtual int Compare(int a, int b, int column) = 0;
  // The records' order after sorting: place i takes record order[i].
  virtual void Reorder(const std::vector<int>& order) = 0;
  // A record row's cell beyond its text (pictures, drawing mode).
  virtual void FillRecordCell(int /*record*/, AGRID_ITEM* /*item*/) {}

  // Draws a name with its first `bold` characters in the bold font, the rest
  // in the grid's own.
  void DrawSplitName(plat::Surface2D& surface, plat::UiRect rect, const std::string& name, int bold);
  // The bold version of the grid's font, from its description.
  plat::LogFont BoldFont();

 private:
  int sort_column_ = -1;
  bool descending_ = false;
};

class CMDGRID : public INFO_RECORD_GRID {
 public:
  // The registry's commands, sorted by number.
  CMDGRID();
  int GetColumnCount() override { return 7; }
  int RecordCount() override { return static_cast<int>(rows_.size()); }
  int OwnerDrawCell(plat::Surface2D& surface, int row, int column, plat::UiRect rect, int flag) override;
  const CMD_RECORD* Record(int record) const { return rows_[static_cast<std::size_t>(record)]; }

 protected:
  const char* Header(int column) override;
  std::string RecordText(int record, int column) override;
  int Compare(int a, int b, int column) override;
  void Reorder(const std::vector<int>& order) override;
  void FillRecordCell(int record, AGRID_ITEM* item) override;

 private:
  std::vector<const CMD_RECORD*> rows_;
};

class KEYGRID : public INFO_RECORD_GRID {
 public:
  // The registry's keywords, sorted by name; pictures from the shared image list.
  KEYGRID();
  int GetColumnCount() override { return 7; }
  int RecordCount() override { return static_cast<int>(rows_.size()); }
  int OwnerDrawCell(plat::Surface2D& surface, int row, int column, plat::UiRect rect, int flag) override;
  const KEYWORD_RECORD* Record(int record) const { return rows_[static_cast<std::size_t>(record)]; }

 protected:
  const char* Header(int column) override;
  std::string RecordText(int record, int column) override;
  int Compare(int a, int b, int column) override;
  void Reorder(const std::vector<int>& order) override;
  void FillRecordCell(int record, AGRID_ITEM* item) override;

 private:
  std::vector<const KEYWORD_RECORD*> rows_;
};

class FNGRID : public INFO_RECORD_GRID {
 public:
  // The registry's built-in functions, sorted by name; the timing columns
  // while the timing of built-in functions is on.
  FNGRID();
  int GetColumnCount() override { return timing_ ? 7 : 5; }
  int RecordCount() override { return static_cast<int>(rows_.size()); }
  const BUILTIN_ROW* Record(int record) const { return &rows_[static_cast<std::size_t>(record)]; }

 protected:
  const char* Header(int column) override;
  std::string RecordText(int record, int column) override;
  int Compare(int a, int b, int column) override;
  void Reorder(const std::vector<int>& order) override;

 private:
  // Copies: the run counts and times are those of the moment the grid is made.
  std::vector<BUILTIN_ROW> rows_;
  bool timing_ = false;
};

// One row a strip of the shared image list: its name and its pictures.
class IMGGRID : public virtual AGRID {
 public:
  struct Strip {
    std::string name;
    int count = 0;
    int first = 0;  // the index of its first picture in the shared list
  };
  // The strips of the panel store; none: an empty grid.
  IMGGRID();
  int GetFixedRowCount() override { return strips_.empty() ? 0 : 1; }
  int GetFixedColumnCount() override { return strips_.empty() ? 0 : 2; }
  int GetRowCount() override { return strips_.empty() ? 0 : static_cast<int>(strips_.size()) + 1; }
  int GetColumnCount() override { return strips_.empty() ? 0 : largest_ + 2; }
  int GetUniformRowHeight(int) override { return 18; }
  int GetDefaultColumnWidth(int) override { return 19; }
  int FillCell(AGRID_ITEM* item) override;
  const std::vector<Strip>& Strips() const { return strips_; }

 private:
  std::vector<Strip> strips_;
  int largest_ = 0;
};

// The dialog: its size kept in "IntInfo.W" and "IntInfo.H" (written when it
// is destroyed), the four grids over the tab control's tabs.
class CIntInfoDlg {
 public:
  CIntInfoDlg();
  ~CIntInfoDlg();
  CIntInfoDlg(const CIntInfoDlg&) = delete;
  CIntInfoDlg& operator=(const CIntInfoDlg&) = delete;

  // Runs it modally (template 3005) over the main window.
  int DoModal();

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Tab() const { return tab_; }
  // The grid of a tab (0 pictures ... 3 functions); null before the dialog opens.
  AGRID* Grid(int tab);

  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void Open(plat::TmplDialog& d);
  void Layout(plat::TmplDialog& d);
  void ShowTab(int tab);
  void Close();

  int width_, height_;
  bool initialised_ = false;
  int tab_ = 0;
  std::unique_ptr<IMGGRID> images_;
  std::unique_ptr<CMDGRID> commands_;
  std::unique_ptr<KEYGRID> keywords_;
  std::unique_ptr<FNGRID> functions_;
};

// Menu command 1383: the dialog in one modal section.
void intinfo_show();

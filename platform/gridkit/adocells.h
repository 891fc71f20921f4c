// The field-bound cells of database grids: a check box for a boolean field and
// a drop-down list for a lookup field. They reach their grid's records through
// GridRecordOwner, which a database grid implements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gridkit/gridcell.h"
#include "platform/gridkit/gridctrl.h"

namespace gridkit {

// What a field-bound cell asks of its database grid.
class GridRecordOwner {
 public:
  // Writes the cell at the edit position into its record; non-zero on success.
  virtual int WriteCell() = 0;
  // Turns the new-record row into a record being added (when the focus is there).
  virtual void StartNewRecord() = 0;
  virtual void SetEditPos(int row, int col) = 0;
  virtual int GetCurrentRecordRow() const = 0;
  virtual void SetRowMarker(int row, int image) = 0;
  // The owner's say before a field-bound cell changes (0 refuses), and its
  // validation of the change, given what was said before (0 refuses).
  virtual int BeforeCellEdit(int row, int col) { (void)row, (void)col; return 1; }
  virtual int ValidateCellEdit(int row, int col, int accepted) { (void)row, (void)col; return accepted; }

 protected:
  ~GridRecordOwner() = default;
};

// A boolean field's check box. A toggle (space while editing, a click in the
// box) validates: the edit position becomes the focus cell, the owner may
// refuse, the current record (unless it is the last row) is marked changed,
// the owner validates and the field is written; a click then also starts a
// new record. A refused toggle stays on screen.
class CGridCellAdoCheck : public CGridCellCheck {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  void SetOwner(GridRecordOwner* owner) { owner_ = owner; }
  GridRecordOwner* GetOwner() const { return owner_; }
  void OnClick(GridPoint point) override;
  // Whether the last toggle's write succeeded.
  bool LastWriteOk() const { return last_write_ok_; }

 protected:
  void Toggled() override;

  GridRecordOwner* owner_ = nullptr;
  bool last_write_ok_ = true;
};

// A lookup field's drop-down list. Editing remembers the current item; a
// cancelled choice restores it. With an image list, option i shows picture
// i, in the cell and in its list. The list is as wide as its widest option
// (at most 200 pixels, plus 20) or the cell, whichever is wider, and a typed
// letter picks the next option beginning with it.
class CGridCellAdoCombo : public CGridCellCombo {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  void SetOwner(GridRecordOwner* owner) { owner_ = owner; }
  void RestoreSavedItem() { current_ = saved_; }
  void RestoreCurSel() { RestoreSavedItem(); }
  // Remembers the current option as the one a cancel or refusal restores.
  void SaveCurSel() { saved_ = current_; }
  int GetSavedItem() const { return saved_; }
  void SetImageList(std::shared_ptr<const GridImageList> images) { images_ = std::move(images); }
  const std::shared_ptr<const GridImageList>& GetImageList() const { return images_; }
  void GetCellExtent(int* cx, int* cy) const override;
  // The dropped list's width for these options and a cell this wide.
  static int ListWidth(const std::vector<std::string>& options, int cell_width);
  // The frame and arrow colour of the drop-down button.
  void SetButtonColor(std::uint32_t color) { button_color_ = color; }
  // The catalogue grids' button: only in the focus cell (not a fixed one, and
  // higher and wider than a scroll bar), a scroll bar wide, light grey in a
  // black frame, with an arrow of rows 5, 3 and 1 pixels wide.
  void SetFocusButton(bool on) { focus_button_ = on; }
  bool Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch) override;
  void ListChoice(int index) override;
  // The open list's edit part: the editor while this cell's list is open and
  // has one (any style but a drop-down list), else null.
  CInPlaceEditor* GetEditWnd() const;
  void Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) override;

 protected:
  EditorRequest ListRequest(int row, int col, const plat::UiRect& rect, unsigned id, unsigned ch) const override;

  GridRecordOwner* owner_ = nullptr;
  int saved_ = -1;
  std::shared_ptr<const GridImageList> images_;
  std::uint32_t button_color_ = 0x00804000;
  bool focus_button_ = false;
};

}  // namespace gridkit

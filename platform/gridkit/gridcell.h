// The cells of the grid kit. A cell keeps its text, item data, image, text
// format, state bits and colours, draws itself on a 2D surface and opens its
// in-place editor through its grid. A cell's run-time class can be replaced
// (CGridCtrl::SetCellType): the new cell takes over the old one's settings.
// Texts are Windows-1251; colours 0x00BBGGRR, CLR_DEFAULT for the grid's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types/variant.h"
#include "platform/ui/ui.h"
#include "platform/gridkit/inplace.h"

namespace gridkit {

class CGridCtrl;
class CGridCellBase;

constexpr std::uint32_t CLR_DEFAULT = 0xFF000000u;

// Text formats (the DT_ bits the cells use).
enum : unsigned {
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_SINGLELINE = 0x20,
  DT_NOPREFIX = 0x800,
  DT_END_ELLIPSIS = 0x8000,
};
constexpr unsigned kDefaultFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// Cell state bits.
enum : unsigned {
  GVIS_FOCUSED = 0x01,
  GVIS_SELECTED = 0x02,
  GVIS_DROPHILITED = 0x04,
  GVIS_READONLY = 0x08,
  GVIS_FIXED = 0x10,
  GVIS_FIXEDROW = 0x20,
  GVIS_FIXEDCOL = 0x40,
  GVIS_MODIFIED = 0x80,
};

// A run-time class of cells: its name and how to make one.
struct GridCellClass {
  const char* name;
  CGridCellBase* (*create)();
};

struct GridPoint {
  int x = -1, y = -1;
};

class CGridCellBase {
 public:
  virtual ~CGridCellBase() = default;
  virtual const GridCellClass& GetRuntimeClass() const = 0;

  // The settings a replacing cell takes over (text, data, image, format,
  // state, colours); a cell class adds its own on top where both share them.
  virtual void CopySettings(const CGridCellBase& from);

  virtual void SetText(std::string_view text) { text_.assign(text); }
  virtual std::string GetText() const { return text_; }
  void SetData(std::intptr_t data) { data_ = data; }
  std::intptr_t GetData() const { return data_; }
  void SetImage(int image) { image_ = image; }
  int GetImage() const { return image_; }
  void SetFormat(unsigned format) { format_ = format; }
  unsigned GetFormat() const { return format_; }
  void SetState(unsigned state) { state_ = state; }
  unsigned GetState() const { return state_; }
  void SetTextClr(std::uint32_t c) { text_color_ = c; }
  std::uint32_t GetTextClr() const { return text_color_; }
  void SetBackClr(std::uint32_t c) { back_color_ = c; }
  std::uint32_t GetBackClr() const { return back_color_; }
  bool IsReadOnly() const { return (state_ & GVIS_READONLY) != 0; }
  bool IsFixed() const { return (state_ & GVIS_FIXED) != 0; }
  bool IsFocused() const { return (state_ & GVIS_FOCUSED) != 0; }
  bool IsSelected() const { return (state_ & GVIS_SELECTED) != 0; }
  bool IsEditing() const { return editing_; }

  void SetGrid(CGridCtrl* grid) { grid_ = grid; }
  CGridCtrl* GetGrid() const { return grid_; }

  // Draws the cell into rect (its background, image and text).
  virtual void Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect);
  // The size the cell's content wants (text extent, image, margins).
  virtual void GetCellExtent(int* cx, int* cy) const;
  // Opens the cell's in-place editor; false when the cell does not edit.
  // ch: the character that started the edit (VK_LBUTTON for a click or F2).
  virtual bool Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch);
  // The edit is over (the editor is gone or going).
  virtual void EndEdit() { editing_ = false; }
  // Whether text may replace the cell's; the kit's cells accept anything.
  virtual bool ValidateEdit(const std::string& text) {
    (void)text;
    return true;
  }
  // Mouse actions on the cell (point in grid coordinates).
  virtual void OnClickDown(GridPoint point) { (void)point; }
  virtual void OnClick(GridPoint point) { (void)point; }
  virtual void OnDblClick(GridPoint point) { (void)point; }
  // A key while the cell has the focus and no editor; true when used.
  virtual bool OnKey(unsigned vk) {
    (void)vk;
    return false;
  }

 protected:
  // Opens the grid's editor of a kind over the cell with its text.
  bool OpenEditorOfKind(EditorKind kind, int row, int col, const plat::UiRect& rect, unsigned id, unsigned ch);
  void DrawText(plat::Surface2D& surface, const plat::UiRect& rect, const std::string& text, std::uint32_t color) const;
  void DrawBackground(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect, std::uint32_t* text_color) const;
  void DrawImage(plat::Surface2D& surface, plat::UiRect& rect) const;

  CGridCtrl* grid_ = nullptr;
  std::string text_;
  std::intptr_t data_ = 0;
  int image_ = -1;
  unsigned format_ = kDefaultFormat;
  unsigned state_ = 0;
  std::uint32_t text_color_ = CLR_DEFAULT;
  std::uint32_t back_color_ = CLR_DEFAULT;
  bool editing_ = false;
};

// The plain text cell.
class CGridCell : public CGridCellBase {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
};

// A number: whole (style 4), real (5) or currency (6), with "." as the
// decimal point whatever the user's locale. A cell without a value shows an
// empty text and keeps the Variant it was given.
class CGridCellNumeric : public CGridCell {
 public:
  enum : int { Integer = 4, Real = 5, Currency = 6 };
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  CGridCellNumeric() { format_ = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS; }

  // The kit's own styles, always with "." as the point.
  void SetStyle(int style) { style_ = style, locale_ = false; SetNumber(number_); }
  int GetStyle() const { return style_; }
  // Decimals a real number shows (0: as many as it needs).
  void SetDecimals(int decimals) { decimals_ = decimals; if (has_value_) SetNumber(number_); }
  int GetDecimals() const { return decimals_; }
  void SetNumber(double value);
  double GetNumber() const { return number_; }
  void SetNoValue(const plat::Variant& kept);
  bool HasValue() const { return has_value_; }
  const plat::Variant& KeptValue() const { return kept_; }
  void ClearNoValue() { has_value_ = true; }
  // The text as this cell reads a number: false when it is no number (an
  // empty text is no number either).
  static bool ParseNumber(std::string_view text, double& value);
  std::string Format(double value) const;
  // Whether the last edit's text, read as a number, differed from the cell's.
  bool EditorChanged() const { return editor_changed_; }
  void SetEditorChanged(bool on) { editor_changed_ = on; }

  // A number text also sets the value; anything else clears it. A cell set
  // up with SetNumberStyle reads the text in the user's conventions instead
  // and keeps its value and text when the text does not read.
  void SetText(std::string_view text) override;
  bool ValidateEdit(const std::string& text) override;

  // --- Numbers in the user's conventions (plat::number_locale()) ---
  enum : int { StyleDecimal = 1, StyleCurrency = 2, StyleSigned = 4, StyleSilent = 8 };
  // The style bits (0: an unsigned whole number): the previous ones; -1 and
  // no change when decimal and currency are asked together.
  int SetNumberStyle(int style);
  int GetNumberStyle() const { return style_; }
  // The decimal separator is always "." whatever the user's.
  void SetForcePoint(bool on) { force_point_ = on; }
  bool GetForcePoint() const { return force_point_; }
  // A nullable cell's number (0 when its value is null), else the last set.
  double GetValue() const;
  int GetValueVariant(plat::Variant& out) const;
  // The value through the text ("%.9f"): true when what the cell keeps
  // differs from it by less than 1e-9 (a whole-number cell drops fractions).
  // The cell is then not nullable.
  bool SetValue(double value);
  // Null, or a value converted to a number (one that does not convert is
  // null); the cell is nullable afterwards.
  void SetValueVariant(const plat::Variant& value);
  bool IsNullable() const { return nullable_; }
  // For a cell whose stored value is null: its text is emptied, and Enter
  // in its editor asks the owner to write the edit even when unchanged.
  void SetCommitOnEnter(int on);
  bool GetCommitOnEnter() const { return commit_on_enter_; }
  bool GetCommitRequested() const { return commit_requested_; }
  void SetCommitRequested(bool on) { commit_requested_ = on; }
  // Reads a typed text in the user's conventions, stores its value and puts
  // the text as the cell shows it into text: false when it does not read
  // (the cell unchanged).
  bool ParseText(std::string& text);
  // The editor's start text and its check of each change.
  std::string EditorText() const;
  bool AcceptsTyped(std::string_view text) const;
  bool Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch) override;

 private:
  std::string LocaleFormat(double value) const;

  int style_ = Integer;
  int decimals_ = 0;
  double number_ = 0.0;
  bool has_value_ = true;
  bool editor_changed_ = false;
  plat::Variant kept_;
  bool locale_ = false;  // set up with SetNumberStyle
  bool force_point_ = false;
  bool commit_on_enter_ = false;
  bool commit_requested_ = false;
  bool nullable_ = true;
  plat::Variant variant_ = plat::Variant::null();
};

// A date and time (an OLE date), shown as "dd.mm.yyyy h:mm:ss" (no time at
// midnight). A cell without a date shows an empty text.
class CGridCellDateTime : public CGridCell {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  void SetTime(double ole_date);
  bool HasTime() const { return has_time_; }
  double GetTime() const { return time_; }
  // "d.m.yyyy", "yyyy-m-d", either with "h:m" or "h:m:s"; false for anything
  // else (an empty text included).
  static bool ParseDateTime(std::string_view text, double& ole_date);
  void SetText(std::string_view text) override;
  bool Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch) override;

 private:
  double time_ = 0.0;
  bool has_time_ = false;
};

// A check box centred in the cell; space or a click inside the box toggles it
// when the grid is editable and the cell is neither read-only nor disabled.
class CGridCellCheck : public CGridCell {
 public:
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  // Sets the box; the state it had before.
  bool SetCheck(bool checked);
  bool GetCheck() const { return checked_; }
  void SetDisabled(bool disabled);
  bool IsDisabled() const { return disabled_; }
  void Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) override;
  void GetCellExtent(int* cx, int* cy) const override;
  bool Edit(int, int, const plat::UiRect&, GridPoint, unsigned, unsigned) override { return false; }
  void OnClick(GridPoint point) override;
  bool OnKey(unsigned vk) override;
  // The box's rectangle inside a cell's.
  static plat::UiRect BoxRect(const plat::UiRect& cell);
  static constexpr int kBoxSide = 13;

 protected:
  // Toggles when allowed; true when it did.
  bool Toggle();
  virtual bool CanToggle() const;
  // After a toggle: the kit's cell accepts it.
  virtual void Toggled() {}

  bool checked_ = false;
  bool disabled_ = false;
};

// A cell that edits through a drop-down list of options (style 3: a list
// without an edit part).
class CGridCellCombo : public CGridCell {
 public:
  enum : int { DropDown = 2, DropDownList = 3 };
  static const GridCellClass& Class();
  const GridCellClass& GetRuntimeClass() const override { return Class(); }
  void SetOptions(const std::vector<std::string>& options) { options_ = options; }
  const std::vector<std::string>& GetOptions() const { return options_; }
  void SetStyle(int style) { style_ = style; }
  int GetStyle() const { return style_; }
  void SetCurSel(int index) { current_ = index; }
  int GetCurSel() const { return current_; }
  void Draw(plat::Surface2D& surface, int row, int col, const plat::UiRect& rect) override;
  bool Edit(int row, int col, const plat::UiRect& rect, GridPoint point, unsigned id, unsigned ch) override;
  // The list editor's outcome before the edit ends: the item chosen, or -1
  // when the choice was cancelled.
  virtual void ListChoice(int index);
  // The text of the option chosen, else the text as given.
  void SetText(std::string_view text) override;
  // The drop-down button's width and its colours.
  static constexpr int kButtonWidth = 16;

 protected:
  void DrawButton(plat::Surface2D& surface, const plat::UiRect& rect, std::uint32_t frame) const;
  // What Edit asks of the list editor (adds the list height).
  virtual EditorRequest ListRequest(int row, int col, const plat::UiRect& rect, unsigned id, unsigned ch) const;

  std::vector<std::string> options_;
  int style_ = DropDownList;
  int current_ = -1;
};

}  // namespace gridkit

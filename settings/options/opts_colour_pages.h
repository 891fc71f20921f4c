// The two colour pages of the options dialog: the view colours around a live
// preview of four views (10039, nodes 4 and 5) and the table of every colour
// of the program's drawing aids with the furniture module's own rows (10040,
// node 6). Both write the same colour variables; the table page, applied
// after the view page, has the last word.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/options/opts_dlg.h"

// How a colour row is chosen and kept.
enum : std::uint8_t {
  OPTS_COLOUR_INDEX = 0,  // a palette index byte, the colour-index chooser
  OPTS_COLOUR_RGB = 1,    // 32-bit 0x00BBGGRR, the system colour dialog
  // any other kind: a colour pair code (32 bits), the colour pair dialog
};

// One colour the pages edit: its variable, its caption (a field of a '~' text)
// and its kind. The module's rows come in the same layout (hook 20, asked
// with 1 for its rows and 2 for their count).
struct OPTS_COLOUR_ROW {
  void* variable;
  std::int32_t text;
  std::int32_t field;
  std::uint8_t kind;
  const char* name;
};
constexpr int OPTS_COLOUR_ROWS = 25;
extern const OPTS_COLOUR_ROW opts_colour_table[OPTS_COLOUR_ROWS];
// The rows the view colour page shows (0 to 12).
constexpr int OPTS_VIEW_COLOURS = 13;

// A row of the table page's list: the value being edited beside its row.
struct OPTS_COLOUR_ENTRY {
  OPTS_COLOUR_ROW row;
  std::uint32_t value;
};
// The 25 rows with their variables' values, then the module's rows.
std::vector<OPTS_COLOUR_ENTRY> opts_colour_entries();
std::uint32_t opts_colour_read(const OPTS_COLOUR_ROW& row);
void opts_colour_write(const OPTS_COLOUR_ROW& row, std::uint32_t value);
// The screen colour of a row's value (an index through the palette; a pair
// by its background).
std::uint32_t opts_colour_rgb(std::uint8_t kind, std::uint32_t value);

// The view colour indexes being edited, rows 0 to 12.
extern std::uint8_t opts_view_colours[OPTS_VIEW_COLOURS];

// The preview of the view colour page in `area` of a surface: four views,
// the lower left the current one, with grid, axes, cursor, rubber band and
// the two blinking polylines; `swapped` exchanges each polyline's colours
// (a tick of the blink timer). Colours are palette indexes of rows 0 to 12.
void opts_paint_view_preview(plat::Surface2D& s, const plat::UiRect& area, const std::uint8_t* colours,
                             int dash, bool swapped);

class COptsHonouredPage final : public COptsPage {
 public:
  explicit COptsHonouredPage(COptsStackedDlg* owner) : COptsPage(10039, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void PageShow() override;
  void OnPageClose() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

  bool blinking() const { return blinking_; }

 private:
  void show_buttons();

  bool blinking_ = false;
  bool swapped_ = false;
};

// The colour table page: a list whose row 0 is the header and rows 1 on the
// colours; a double click chooses a row's colour by its kind. Its column
// widths and current cell are kept in "OptsX.Color." settings.
class COptsColorsPage final : public COptsPage {
 public:
  explicit COptsColorsPage(COptsStackedDlg* owner) : COptsPage(10040, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void OnPageClose() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

  int current_row() const { return row_; }
  const std::vector<OPTS_COLOUR_ENTRY>& entries() const { return entries_; }

 private:
  void choose(int row);
  void draw_row(const plat::DrawItem& item);

  std::vector<OPTS_COLOUR_ENTRY> entries_;
  int widths_[3] = {30, 50, 320};
  int row_ = 0, column_ = 1;
};

/*
 * Builds and runs a dialog of four grids over a tab control. Proc gets the dialog's messages: it
 * makes and places the grids when the dialog starts, lays them out again on a resize, shows one
 * grid for each tab change and drops them when the window goes. The three record grids share one
 * path: FillCell asks CellText, which asks the subclass's RecordText, and a header click runs
 * SortBy, which ranks with Compare and rearranges through Reorder. Row 0 is the header there, so
 * record numbers are row numbers less one. The picture grid stands apart, with its own FillCell
 * and no sorting.
 */
#include "settings/dialogs/intinfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "core/alloc/alloc.h"
#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_store.h"
#include "macro/builtins.h"
#include "platform/ui/messages.h"
#include "platform/ui/text_format.h"
#include "platform/ui/window.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

namespace {

constexpr const char* kInfoTemplate = "#3005";
constexpr int kInfoTabs = 731;
// The index in this array and in kTabCaptions is the tab number that Grid() switches on, so the
// three must keep the same order.
constexpr int kGridIds[4] = {532, 531, 533, 534};
constexpr const char* kTabCaptions[4] = {"Pictures", "Commands", "Keywords", "Functions"};
constexpr int kInfoMinWidth = 300, kInfoMinHeight = 200;
constexpr std::int32_t kTimingMenu = 1388;
constexpr unsigned kCellFormat = plat::DTF_VCENTER | plat::DTF_SINGLELINE | plat::DTF_NOPREFIX;

// The grids are handed its address, so it lives for the whole program rather than in a grid.
const AGRID_IMAGES kSharedImages{&image_list_draw, nullptr, IMAGE_WIDTH, IMAGE_HEIGHT};

std::string info_number(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

// Compares instead of subtracting, so values far apart cannot overflow into the wrong sign.
template <class T>
int info_cmp(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A name with the character that the command or keyword stands for, as "(*)".
std::string with_suffix(const char* name, char suffix) {
  // A null name counts as empty, and a suffix of 0 adds no brackets.
  std::string out = name ? name : "";
  if (suffix) out += std::string("(") + suffix + ")";
  return out;
}

char command_suffix(std::int32_t number) { return number == 37 ? '*' : number == 38 ? '#' : 0; }
char keyword_suffix(std::int32_t code) {
  return code == 17033 ? '@' : code == 17506 ? '<' : code == 17548 ? '?' : 0;
}

// Null and empty names compare equal and come before all others; letter case is ignored.
int name_cmp(const char* a, const char* b) { return text_cmp_nocase(a ? a : "", b ? b : ""); }

// Takes the pointers out of the array that the copy function hands over, then frees that array.
// The records themselves are not copied, so the rows go on pointing at them. A null array gives no
// rows, and a negative count is taken as 0 so that the range never runs backwards.
template <class Record>
std::vector<const Record*> copy_index(const Record** (*copy)(std::int32_t*)) {
  std::int32_t count = 0;
  const Record** all = copy(&count);
  std::vector<const Record*> out;
  if (all) out.assign(all, all + std::max(count, 0));
  VFree(static_cast<void*>(all));
  return out;
}

// The order must name each row exactly once. Rows A, B, C with the order 2, 0, 1 become C, A, B.
// The rows are copied into a second vector because writing in place would overwrite some that are
// still to be read.
template <class Row>
void apply_order(std::vector<Row>& rows, const std::vector<int>& order) {
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (int i : order) sorted.push_back(rows[static_cast<std::size_t>(i)]);
  rows = std::move(sorted);
}

}  // namespace

const char* intinfo_command_holder(int holder) { return cmdreg_holder_name(holder); }

const char* intinfo_keyword_holder(int holder) {
  static const char* const kNames[] = {"Unknown", "Key_Z", "Key_Z(InHome)", "Key_EVA", "Key_SVP", "Key_NB", "Application"};
  return holder >= 0 && holder <= 6 ? kNames[holder] : kNames[0];
}

const char* intinfo_function_holder(int holder) {
  static const char* const kNames[] = {"Unknown", "Func_Z", "U_Calc", "Func_EVA", "Func_S", "Func_NB", "Application"};
  return holder >= 0 && holder <= 6 ? kNames[holder] : kNames[0];
}

// ---- the record grids' common part -----------------------------------------------

int INFO_RECORD_GRID::FillCell(AGRID_ITEM* item) {
  // Only the fields that the mask asks for are filled in.
  if (item->mask & AGRID_FORMAT) item->format = kCellFormat;
  if (item->mask & AGRID_MARGIN) item->margin = 2;
  if (item->mask & AGRID_TEXT) item->text = CellText(item->row, item->column);
  // The header has no record behind it, so the subclass's additions, such as owner drawing and
  // pictures, start at row 1.
  if (item->row > 0) FillRecordCell(item->row - 1, item);
  return 1;
}

std::string INFO_RECORD_GRID::CellText(int row, int column) {
  // Rows run from 0 to RecordCount() inclusive because of the header. This test also guards
  // Header(), whose implementations index their arrays unchecked.
  if (row < 0 || row > RecordCount() || column < 0 || column >= GetColumnCount()) return {};
  if (row == 0) return Header(column);
  // The number is the place in the present order and not a property of the record, so the column
  // still reads 1, 2, 3 after a sort.
  if (column == 0) return info_number(row);
  return RecordText(row - 1, column);
}

int INFO_RECORD_GRID::OnCellEvent(int event, int row, int column, const AGRID_POINT*) {
  // Column 0 holds only place numbers, so there is nothing to sort by.
  if (event != AGRID_EVENT_LBUTTONDOWN || row != 0 || column < 1) return 0;
  SortBy(column);
  return 1;
}

void INFO_RECORD_GRID::SortBy(int column) {
  if (column < 1 || column >= GetColumnCount()) return;
  // Must be worked out before sort_column_ changes. Clicks on columns 2, 2 and 3 give ascending,
  // descending and ascending; the initial -1 matches no column, so the first sort is ascending.
  descending_ = column == sort_column_ ? !descending_ : false;
  sort_column_ = column;
  std::vector<int> order(static_cast<std::size_t>(RecordCount()));
  std::iota(order.begin(), order.end(), 0);
  // Sorts record indexes while the rows stay put, since Compare looks the records up by index;
  // only Reorder moves them. Testing c > 0 for the descending case, rather than reversing the
  // result, lets ties keep their earlier order in both directions.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = Compare(a, b, column);
    return descending_ ? c > 0 : c < 0;
  });
  Reorder(order);
  Refresh();
}

plat::LogFont INFO_RECORD_GRID::BoldFont() {
  plat::LogFont bold{};
  // If the description cannot be had, it is cleared again, and only the weight below is set.
  if (!plat::ui().font_description(font ? font : plat::ui().dialog_font(), bold)) bold = plat::LogFont{};
  bold.weight = 700;
  return bold;
}

void INFO_RECORD_GRID::DrawSplitName(plat::Surface2D& s, plat::UiRect rect, const std::string& name, int bold) {
  // Keeps the split inside the name: for "LINE", 1 draws "L" in bold and "INE" plain, 9 is cut to
  // 4 and draws it all in bold, and a negative number draws none in bold.
  const int n = std::clamp(bold, 0, static_cast<int>(name.size()));
  plat::UiRect text{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
  if (text.right <= text.left) return;
  // Keeps a long name from running into the next cell. The clip is lifted at the end, so a return
  // added in between would have to lift it too.
  s.set_clip(&text);
  std::uint32_t colour = text_colour;
  {
    // The grid's own text colour holds unless the cell format names a colour other than the class
    // default.
    AGRID_ITEM format;
    format.mask = AGRID_FGCOLOR;
    GetCellFormat(0, 0, &format);
    if (format.text_colour != AGRID_CLASS_COLOR) colour = format.text_colour;
  }
  if (n > 0) {
    s.select_font(BoldFont());
    plat::draw_text_formatted(s, text, name.substr(0, static_cast<std::size_t>(n)), kCellFormat, colour);
    int cx = 0, cy = 0;
    // Measured while the bold font is still selected, because the plain part starts where the bold
    // part really ends.
    s.text_extent(name.data(), n, &cx, &cy);
    text.left += cx;
  }
  if (static_cast<std::size_t>(n) < name.size() && text.left < text.right) {
    if (agrid_seams.select_font) agrid_seams.select_font(s, font);
    else s.select_default_font();
    plat::draw_text_formatted(s, text, name.substr(static_cast<std::size_t>(n)), kCellFormat, colour);
  }
  s.set_clip(nullptr);
}

// ---- commands ----------------------------------------------------------------------

CMDGRID::CMDGRID() : rows_(copy_index<CMD_RECORD>(&cmdreg_copy_command_index)) {
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const CMD_RECORD* a, const CMD_RECORD* b) { return a->number < b->number; });
}

const char* CMDGRID::Header(int column) {
  static const char* const kHeaders[] = {"NN", "Name", "Code", "Flags", "Holder", "Function", "HelpIDS"};
  return kHeaders[column];
}

std::string CMDGRID::RecordText(int record, int column) {
  const CMD_RECORD& r = *Record(record);
  switch (column) {
    case 1: return with_suffix(r.name, command_suffix(r.number));
    case 2: return info_number(r.number);
    case 3: {
      // A command with both flags shows "CM_TR|CM_ED", and one with neither shows an empty cell.
      std::string flags = (r.flags & CM_TR) ? "CM_TR" : "";
      if (r.flags & CM_ED) flags += flags.empty() ? "CM_ED" : "|CM_ED";
      return flags;
    }
    case 4: return intinfo_command_holder(r.holder);
    // No command routine stands in for another here: a routine is there or not.
    case 5: return r.handler ? "" : "NULL";
    case 6: return info_number(r.help_id);
    default: return {};
  }
}

int CMDGRID::Compare(int a, int b, int column) {
  // Names are compared without the bracketed suffix. The columns without a case of their own go by
  // their shown text, so in column 5 the commands with a routine (empty text) come before those
  // marked "NULL".
  const CMD_RECORD &x = *Record(a), &y = *Record(b);
  switch (column) {
    case 1: return name_cmp(x.name, y.name);
    case 2: return info_cmp(x.number, y.number);
    case 6: return info_cmp(x.help_id, y.help_id);
    default: return RecordText(a, column).compare(RecordText(b, column));
  }
}

void CMDGRID::Reorder(const std::vector<int>& order) { apply_order(rows_, order); }

void CMDGRID::FillRecordCell(int, AGRID_ITEM* item) {
  // Only the name column is drawn by OwnerDrawCell, for its bold part; the flag is added to
  // whatever drawing mode is already set.
  if ((item->mask & AGRID_DRAWMODE) && item->column == 1) item->draw_mode |= AGRID_OWNER_DRAW;
}

int CMDGRID::OwnerDrawCell(plat::Surface2D& s, int row, int column, plat::UiRect rect, int) {
  // The same test as the one that set the owner drawing: record rows of the name column, and 0 for
  // the rest.
  if (row < 1 || row > RecordCount() || column != 1) return 0;
  // The bracketed character is only part of the cell's text.
  const CMD_RECORD& r = *Record(row - 1);
  DrawSplitName(s, rect, r.name ? r.name : "", r.min_abbrev);
  return 1;
}

// ---- keywords ----------------------------------------------------------------------

KEYGRID::KEYGRID() : rows_(copy_index<KEYWORD_RECORD>(&cmdreg_copy_keyword_index)) {
  std::stable_sort(rows_.begin(), rows_.end(), [](const KEYWORD_RECORD* a, const KEYWORD_RECORD* b) {
    return name_cmp(a->keyword, b->keyword) < 0;
  });
  SetImageList(&kSharedImages);
}

const char* KEYGRID::Header(int column) {
  static const char* const kHeaders[] = {"NN", "Name", "Code", "Holder", "Ch", "Img", "Prompt"};
  return kHeaders[column];
}

std::string KEYGRID::RecordText(int record, int column) {
  const KEYWORD_RECORD& r = *Record(record);
  // Columns 4 and 5 have no text, as FillRecordCell gives them pictures. Compare therefore needs
  // cases of its own for them: by text all their rows would be equal.
  switch (column) {
    case 1: return with_suffix(r.keyword, keyword_suffix(r.id));
    case 2: return info_number(r.id);
    case 3: return intinfo_keyword_holder(r.holder);
    case 6: return r.prompt ? r.prompt : "";
    default: return {};
  }
}

int KEYGRID::Compare(int a, int b, int column) {
  const KEYWORD_RECORD &x = *Record(a), &y = *Record(b);
  switch (column) {
    case 1: return name_cmp(x.keyword, y.keyword);
    case 2: return info_cmp(x.id, y.id);
    case 4: return info_cmp(x.state, y.state);
    case 5: return info_cmp(x.image1, y.image1);
    case 6: return name_cmp(x.prompt, y.prompt);
    default: return RecordText(a, column).compare(RecordText(b, column));
  }
}

void KEYGRID::Reorder(const std::vector<int>& order) { apply_order(rows_, order); }

void KEYGRID::FillRecordCell(int record, AGRID_ITEM* item) {
  const KEYWORD_RECORD& r = *Record(record);
  if ((item->mask & AGRID_DRAWMODE) && item->column == 1) item->draw_mode |= AGRID_OWNER_DRAW;
  if (!(item->mask & AGRID_IMAGE)) return;
  // Column 4 shows the shared list's first picture when the lowest bit of the state is set, and
  // otherwise stays empty.
  if (item->column == 4 && (r.state & 1)) item->image = 0;
  // A negative index means no picture; such a cell also keeps its usual background.
  if (item->column == 5 && r.image1 >= 0) {
    item->image = r.image1;
    if (item->mask & AGRID_BKCOLOR) item->background = plat::ui().system_color(plat::COLOR_BTNFACE);
  }
}

int KEYGRID::OwnerDrawCell(plat::Surface2D& s, int row, int column, plat::UiRect rect, int) {
  if (row < 1 || row > RecordCount() || column != 1) return 0;
  const KEYWORD_RECORD& r = *Record(row - 1);
  // Here the suffix is drawn with the name. It stands at the end, so the bold characters are still
  // counted from the start of the keyword.
  DrawSplitName(s, rect, with_suffix(r.keyword, keyword_suffix(r.id)), r.min_abbrev);
  return 1;
}

// ---- built-in functions ------------------------------------------------------------

FNGRID::FNGRID() : timing_(mac_builtin_switch_on(kTimingMenu) != 0) {
  // Each row is copied by value before the array is freed, and null entries are left out. The
  // timing switch is read once, in the initialiser, so the number of columns cannot change during
  // the grid's life.
  std::int32_t count = 0;
  BUILTIN_ROW** all = cmdreg_copy_function_index(&count);
  for (std::int32_t i = 0; all && i < count; ++i)
    if (all[i]) rows_.push_back(*all[i]);
  VFree(static_cast<void*>(all));
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const BUILTIN_ROW& a, const BUILTIN_ROW& b) { return name_cmp(a.name, b.name) < 0; });
}

const char* FNGRID::Header(int column) {
  static const char* const kHeaders[] = {"NN", "Name", "Code", "Holder", "ParCount", "RunCount", "RunTime"};
  return kHeaders[column];
}

std::string FNGRID::RecordText(int record, int column) {
  const BUILTIN_ROW& r = *Record(record);
  // A function with neither runs nor time shows both cells empty instead of 0. One with 3 runs and
  // no time shows "3" and "0".
  const std::int32_t runs = r.zero[0], time = r.zero[1];
  switch (column) {
    case 1: return r.name ? r.name : "";
    case 2: return info_number(r.code);
    case 3: return intinfo_function_holder(r.holder);
    // A variable count is stored as minus the least count minus one.
    case 4: return r.arg_count < 0 ? ">=" + info_number(-r.arg_count - 1) : info_number(r.arg_count);
    case 5: return runs ? info_number(runs) : "";
    case 6: return runs || time ? info_number(time) : "";
    default: return {};
  }
}

int FNGRID::Compare(int a, int b, int column) {
  const BUILTIN_ROW &x = *Record(a), &y = *Record(b);
  // A variable count with least m follows the fixed count m.
  const auto par_key = [](const BUILTIN_ROW& r) {
    // Multiplying by 1000 leaves room between neighbouring counts: fixed 2 gives 2000, "at least
    // 2" (stored as -3) gives 2001 and fixed 3 gives 3000. The 64-bit type keeps the product from
    // overflowing.
    return r.arg_count < 0 ? (-std::int64_t{r.arg_count} - 1) * 1000 + 1 : std::int64_t{r.arg_count} * 1000;
  };
  int c = 0;
  switch (column) {
    case 1: return name_cmp(x.name, y.name);
    case 2: return info_cmp(x.code, y.code);
    case 3: c = std::strcmp(intinfo_function_holder(x.holder), intinfo_function_holder(y.holder)); break;
    case 4: c = info_cmp(par_key(x), par_key(y)); break;
    case 5:
      // Equal run counts are settled by time, and the next case does the reverse.
      c = info_cmp(x.zero[0], y.zero[0]);
      if (!c) c = info_cmp(x.zero[1], y.zero[1]);
      break;
    case 6:
      c = info_cmp(x.zero[1], y.zero[1]);
      if (!c) c = info_cmp(x.zero[0], y.zero[0]);
      break;
    default: return 0;
  }
  // Ties in columns 3 to 6 fall back to the name. SortBy reverses the whole result, so in
  // descending order the tied names run backwards too.
  return c ? c : name_cmp(x.name, y.name);
}

void FNGRID::Reorder(const std::vector<int>& order) { apply_order(rows_, order); }

// ---- pictures ----------------------------------------------------------------------

IMGGRID::IMGGRID() {
  const BLIST_HEAD* lists = panel_list(PANEL_LIST_IMAGES);
  // The strips are linked by index, and an index of 0 or less ends the walk, as does a record that
  // cannot be found.
  for (std::int32_t i = lists ? lists->first : 0; i > 0;) {
    const PANEL_IMAGE* image = panel_rec<PANEL_IMAGE>(i);
    if (!image) break;
    Strip strip;
    // The '#' is dropped only when digits alone follow it: "#120" shows as "120", while "#12a" and
    // a lone "#" stay whole.
    const char* name = image->name;
    // A strip given by number is named "#<number>"; a user strip has none.
    if (!name || !*name) strip.name = "User";
    else if (name[0] == '#' && name[1] && std::all_of(name + 1, name + std::strlen(name), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) != 0;
             }))
      strip.name = name + 1;
    else strip.name = name;
    // A strip with a negative count keeps its row but has no pictures. The largest count sets the
    // number of columns for the whole grid.
    strip.count = std::max(image->count, 0);
    strip.first = image->first;
    largest_ = std::max(largest_, strip.count);
    strips_.push_back(std::move(strip));
    i = image->next;
  }
  SetImageList(&kSharedImages);
}

int IMGGRID::FillCell(AGRID_ITEM* item) {
  if (item->mask & AGRID_FORMAT) item->format = kCellFormat;
  if (item->mask & AGRID_MARGIN) item->margin = item->column >= 2 ? 1 : 2;
  const int row = item->row, column = item->column;
  if (row == 0) {
    // The picture columns are numbered from 0 within a strip, so column 2 is headed "0".
    if (item->mask & AGRID_TEXT) item->text = column == 0 ? "NN" : column == 1 ? "Bmp Name" : info_number(column - 2);
    return 1;
  }
  const Strip& strip = strips_[static_cast<std::size_t>(row - 1)];
  if (column == 0 && (item->mask & AGRID_TEXT)) item->text = info_number(row);
  if (column == 1 && (item->mask & AGRID_TEXT)) item->text = strip.name;
  // Strips shorter than the largest leave their last cells empty. With first 40 and count 3,
  // columns 2 to 4 show pictures 40, 41 and 42, and column 5 stays blank.
  if (column >= 2 && column - 2 < strip.count) {
    if (item->mask & AGRID_IMAGE) item->image = strip.first + column - 2;
    if (item->mask & AGRID_BKCOLOR) item->background = plat::ui().system_color(plat::COLOR_BTNFACE);
  }
  return 1;
}

// ---- the dialog ----------------------------------------------------------------------

CIntInfoDlg::CIntInfoDlg() : width_(opt_get_int("IntInfo.W", 500)), height_(opt_get_int("IntInfo.H", 400)) {}

CIntInfoDlg::~CIntInfoDlg() {
  // Does no harm after WM_DESTROY has already closed the grids, as resetting an empty pointer does
  // nothing.
  Close();
  opt_set_int("IntInfo.W", width_);
  opt_set_int("IntInfo.H", height_);
}

AGRID* CIntInfoDlg::Grid(int tab) {
  switch (tab) {
    case 0: return images_.get();
    case 1: return commands_.get();
    case 2: return keywords_.get();
    case 3: return functions_.get();
    default: return nullptr;
  }
}

// Passes this object as the context, which Proc casts back to reach the instance.
int CIntInfoDlg::DoModal() { return dlg_run_template(kInfoTemplate, plat::ui().main_window(), &CIntInfoDlg::Proc, this, 1); }

void CIntInfoDlg::Open(plat::TmplDialog& d) {
  for (const char* caption : kTabCaptions) d.tab_add(kInfoTabs, caption);
  d.tab_select(kInfoTabs, 0);
  tab_ = 0;
  // All four must exist before the loop below, which uses Grid(t) without a null test.
  images_ = std::make_unique<IMGGRID>();
  commands_ = std::make_unique<CMDGRID>();
  keywords_ = std::make_unique<KEYGRID>();
  functions_ = std::make_unique<FNGRID>();
  for (int t = 0; t < 4; ++t) {
    AGRID* grid = Grid(t);
    // A grid whose window cannot be made stays as an object without a window; Layout and ShowTab
    // pass over it.
    if (!grid->Create(nullptr, {0, 0, 0, 0}, kGridIds[t])) continue;
    d.embed_window(grid->window());
    grid->AddClientEdge();
    plat::wnd_send(grid->window(), plat::WM_SETFONT, reinterpret_cast<std::uintptr_t>(plat::ui().dialog_font()), 0);
  }
  // The row numbers and the strips' names need more than a picture's width.
  if (images_->window() && !images_->Strips().empty()) {
    images_->SetColumnWidth(0, 26);
    images_->SetColumnWidth(1, 90);
  }
  // A stored size below the minimum is raised here: a width of 250 opens as 300.
  d.move(0, {0, 0, std::max(width_, kInfoMinWidth), std::max(height_, kInfoMinHeight)});
  wnd_center_on_desktop(d.handle());
  Layout(d);
  ShowTab(0);
  // Set last, so that size messages arriving during the set-up neither lay out half-made grids nor
  // replace the stored size. That is why Layout is called directly above.
  initialised_ = true;
}

void CIntInfoDlg::Layout(plat::TmplDialog& d) {
  const plat::UiRect client = d.rect(0), tabs = d.rect(kInfoTabs);
  const int w = client.right - client.left, h = client.bottom - client.top, tab_h = tabs.bottom - tabs.top;
  d.move(kInfoTabs, {5, 5, 5 + w - 10, 5 + tab_h});
  // Leaves a margin of 5 pixels around the grid. In a client area of 500 by 400 with tabs 24 high,
  // the grid runs from 5 to 495 across and from 34 to 395 down. The lower bound of 0 keeps a tiny
  // window from giving an inverted rectangle.
  const plat::UiRect place{5, tab_h + 10, 5 + std::max(w - 10, 0), tab_h + 10 + std::max(h - tab_h - 15, 0)};
  for (int t = 0; t < 4; ++t)
    if (AGRID* grid = Grid(t); grid && grid->window()) {
      plat::wnd_move(grid->window(), place);
      grid->ResetScrollBars(1);
    }
}

void CIntInfoDlg::ShowTab(int tab) {
  tab_ = tab;
  for (int t = 0; t < 4; ++t)
    if (AGRID* grid = Grid(t); grid && grid->window()) plat::wnd_show(grid->window(), t == tab);
}

void CIntInfoDlg::Close() {
  // Cleared before the grids go, so that a late size message is not taken as a new size to store.
  initialised_ = false;
  images_.reset();
  commands_.reset();
  keywords_.reset();
  functions_.reset();
}

std::intptr_t CIntInfoDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  auto* self = static_cast<CIntInfoDlg*>(context);
  switch (message) {
    case plat::WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      mm->min_width = kInfoMinWidth, mm->min_height = kInfoMinHeight;
      return 1;
    }
    case plat::WM_INITDIALOG: self->Open(d); return 0;
    case plat::WM_SIZE:
      if (!self->initialised_) return 0;
      // The width is in the low word and the height in the high word: 0x019001F4 means 500 by 400.
      self->width_ = static_cast<int>(plat::lo_word(static_cast<std::uintptr_t>(lparam)));
      self->height_ = static_cast<int>(plat::hi_word(static_cast<std::uintptr_t>(lparam)));
      self->Layout(d);
      return 1;
    case plat::WM_NOTIFY: {
      const auto* header = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!header || header->id != kInfoTabs || header->code != plat::TCN_SELCHANGE) return 0;
      // The clamp turns a missing selection, such as -1, into the first tab.
      self->ShowTab(std::clamp(d.tab_selection(kInfoTabs), 0, 3));
      return 1;
    }
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      // OK and Cancel both just end the dialog, as there is nothing to apply.
      if (id != plat::IDOK && id != plat::IDCANCEL) return 0;
      d.end(id);
      return 1;
    }
    // The grids' windows go before the dialog's.
    case plat::WM_DESTROY: self->Close(); return 0;
    default: return 0;
  }
}

void intinfo_show() {
  // The destructor stores the size when this function returns, after the modal run is over.
  CIntInfoDlg dialog;
  dialog.DoModal();
}

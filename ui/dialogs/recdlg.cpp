/*
 * Keeps the entries, rows and picture of one dialog in the global recdlg. recdlg_open clears the
 * state, recdlg_add_entry packs a value into a cell and links the entry to the list, and the value
 * routines unpack it again by index. Rows are made by recdlg_make_rows, get their ids and
 * rectangles through setvar_kit.set_row, and are then moved by recdlg_scroll_rows. recdlg_close
 * releases entries and long values together, since the cells refer into the value store.
 */
#include "ui/dialogs/recdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "input/numtext.h"
#include "macro/setvar.h"
#include "ui/dialogs/zwarn.h"

RECDLG_STATE recdlg{};
RECDLG_SEAMS recdlg_seams{};

namespace {

// Callers pass indexes of the list; anything else is the program's fault,
// said once here and failed instead of ending the process.
RECDLG_ENTRY* entry_at(std::int32_t n, const char* routine) {
  // Index 0 marks the end of the list, so it is refused like a negative number. Entry n is element
  // n - 1 of the array.
  auto* e = n >= 1 ? static_cast<RECDLG_ENTRY*>(barr_at(&recdlg.entries, n - 1)) : nullptr;
  if (!e) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", routine, static_cast<int>(n));
    msg_show(13004, text, 0);
  }
  return e;
}

// Long values sit in the store by chunk number and offset: the byte count
// written so far says where the next one goes.
void store_position(std::int32_t total, std::int32_t* chunk, std::uint16_t* offset) {
  *chunk = total / BSTREAM_PAYLOAD;
  *offset = static_cast<std::uint16_t>(BSTREAM_HEAD + total % BSTREAM_PAYLOAD);
}

// Follows n links from the first chunk, so 0 gives the first one; null when the chain is shorter.
BSTREAM_CHUNK* chunk_number(std::int32_t n) {
  BSTREAM_CHUNK* c = recdlg.values.chunks.first;
  for (; c && n > 0; --n) c = c->next;
  return c;
}

// Up to 10 bytes stay inline: a double fits, and so does a text of 9 characters with its NUL. A
// text of 10 characters needs 11 bytes and goes to the value store.
int cell_put(std::uint8_t* cell, std::int32_t length, const void* value) {
  if (length <= RECDLG_CELL_LONG - 1) {
    cell[0] = static_cast<std::uint8_t>(length);
    std::memcpy(cell + 1, value, static_cast<std::size_t>(length));
    return 1;
  }
  // The position is taken before the write, because writing moves the total on. With 2 *
  // BSTREAM_PAYLOAD + 5 bytes already stored, the value starts in chunk 2 at BSTREAM_HEAD + 5.
  std::int32_t chunk = 0;
  std::uint16_t offset = 0;
  // A value starting at a chunk's very end begins in the next one.
  store_position(recdlg.values.total, &chunk, &offset);
  if (!bstream_write(&recdlg.values, length, value)) return 0;
  cell[0] = RECDLG_CELL_LONG;
  // The mark and the fields of 4, 4 and 2 bytes fill the 11 bytes of the cell exactly. They are
  // copied bytewise because they need not be aligned there; cell_get reads the same offsets.
  std::memcpy(cell + 1, &length, 4);
  std::memcpy(cell + 5, &chunk, 4);
  std::memcpy(cell + 9, &offset, 2);
  return 1;
}

// The value's length; -1 when its place in the store is gone.
int cell_get(const std::uint8_t* cell, void* out) {
  if (cell[0] < RECDLG_CELL_LONG) {
    std::memcpy(out, cell + 1, cell[0]);
    return cell[0];
  }
  std::int32_t length = 0, chunk = 0;
  std::uint16_t offset = 0;
  std::memcpy(&length, cell + 1, 4);
  std::memcpy(&chunk, cell + 5, 4);
  std::memcpy(&offset, cell + 9, 2);
  BSTREAM_CHUNK* c = chunk_number(chunk);
  if (!c || !bstream_read_at({c, offset}, length, out)) return -1;
  return length;
}

}  // namespace

int recdlg_open(const char* picture) {
  // Closing first releases whatever an earlier run left in the global state.
  recdlg_close();
  std::snprintf(recdlg.picture, sizeof recdlg.picture, "%s", picture ? picture : "");
  return barr_init(&recdlg.entries, sizeof(RECDLG_ENTRY));
}

void recdlg_close() {
  barr_free(&recdlg.entries);
  bstream_free(&recdlg.values);
  if (recdlg.rows) VFree(recdlg.rows);
  recdlg = RECDLG_STATE{};
  // Row 0 is a real row, so the zeroed state needs -1 here to say that no row is current.
  recdlg.current_row = -1;
}

int recdlg_store_value(RECDLG_ENTRY* entry, const char* value) {
  // For a number, value is not text but the address of the 8 bytes of a double.
  if (entry->type == RECDLG_NUMBER) return cell_put(entry->cell, 8, value);
  // A text longer than a field holds is kept to its 255 characters.
  char text[256];
  const std::size_t n = strnlen(value, 255);
  std::memcpy(text, value, n);
  text[n] = '\0';
  // The NUL is counted: an empty text has length 1 and the longest 256, which is the size of the
  // buffer recdlg_value_text reads it into.
  return cell_put(entry->cell, static_cast<std::int32_t>(n) + 1, text);
}

int recdlg_get_value(std::int32_t n, void* out) {
  const RECDLG_ENTRY* e = entry_at(n, "recdlg_get_value");
  return e ? cell_get(e->cell, out) : -1;
}

char* recdlg_value_text(std::int32_t n, char* out, int raw) {
  out[0] = '\0';
  const RECDLG_ENTRY* e = entry_at(n, "recdlg_value_text");
  if (!e) return out;
  char value[256];
  const int length = cell_get(e->cell, value);
  // A length of -1 matches neither branch, so a value that cannot be read leaves the empty text
  // set above.
  if (e->type == RECDLG_TEXT && length > 0) {
    std::memcpy(out, value, static_cast<std::size_t>(length));
    out[length - 1] = '\0';
  } else if (e->type == RECDLG_NUMBER && length == 8) {
    double x = 0;
    std::memcpy(&x, value, 8);
    recdlg_number_text(x, out, raw);
  }
  return out;
}

char* recdlg_number_text(double value, char* out, int raw) {
  const int trim = raw ? 0 : 1;
  return text_format_number(value, 10, num_length_decimals, trim, trim, 0, out);
}

// With first 2, visible 4, top 30 and pitch 20, row 3 stands at 30 + 1 * 20 = 50, while row 6 is
// past the last shown row and goes to -200.
int recdlg_row_top(int row, int first, int visible, int top, int pitch) {
  return row >= first && row < first + visible ? top + (row - first) * pitch : -10 * pitch;
}

std::int32_t recdlg_next_entry(std::int32_t n) {
  const RECDLG_ENTRY* e = entry_at(n, "recdlg_next_entry");
  return e ? e->next : -1;
}

int recdlg_add_entry(const RECDLG_ENTRY& entry, const char* value, std::int32_t* index) {
  RECDLG_ENTRY e = entry;
  e.next = 0;
  // The cell is filled before the append, because the array takes the record as it is at that
  // moment. The work is done on a copy, so the caller's entry stays unchanged.
  if (!recdlg_store_value(&e, value) || !barr_append(&recdlg.entries, &e)) return 0;
  const std::int32_t n = recdlg.entries.count;
  // The new count is also the new entry's 1-based index. For a third entry n is 3: entry 2 gets
  // next 3 and list.last becomes 3. A last of 0 means the list was empty.
  if (recdlg.list.last) static_cast<RECDLG_ENTRY*>(barr_at(&recdlg.entries, recdlg.list.last - 1))->next = n;
  else recdlg.list.first = n;
  recdlg.list.last = n;
  ++recdlg.list.count;
  if (index) *index = n;
  return 1;
}

int recdlg_widest_value(plat::FontHandle font, std::int32_t first, std::int32_t count) {
  int widest = 0;
  std::int32_t n = first;
  // Stops after count entries or earlier at the list's end, where next is 0; the -1 of a bad index
  // ends it too.
  for (std::int32_t k = 0; k < count && n > 0; ++k, n = recdlg_next_entry(n)) {
    char text[256];
    int cx = 0, cy = 0;
    plat::ui().text_size(font, recdlg_value_text(n, text, 0), &cx, &cy);
    widest = std::max(widest, cx);
  }
  return widest;
}

int recdlg_make_rows(int count, int visible_rows, int row_height, int top) {
  // The old rows go before count is checked, so a negative count fails and leaves no rows. A count
  // of 0 succeeds with a null array.
  if (recdlg.rows) VFree(recdlg.rows);
  recdlg.rows = nullptr;
  recdlg.row_count = 0;
  if (count < 0) return 0;
  if (count > 0) {
    recdlg.rows = static_cast<RECDLG_ROW*>(VMalloc(count * static_cast<std::int32_t>(sizeof(RECDLG_ROW))));
    std::memset(recdlg.rows, 0, sizeof(RECDLG_ROW) * static_cast<std::size_t>(count));
  }
  recdlg.row_count = count;
  // No more rows are shown than exist: 8 asked for with a count of 3 gives 3.
  recdlg.visible_rows = static_cast<std::int16_t>(std::clamp(visible_rows, 0, count));
  recdlg.first_visible = 0;
  recdlg.row_height = static_cast<std::int16_t>(row_height);
  recdlg.top = static_cast<std::int16_t>(top);
  recdlg.current_row = -1;
  return 1;
}

void recdlg_place_row(std::int16_t i, plat::WindowHandle dialog, std::int16_t y) {
  if (i < 0 || i >= recdlg.row_count) return;
  RECDLG_ROW& row = recdlg.rows[i];
  plat::UiBackend& ui = plat::ui();
  const auto move = [&](int id, RECDLG_RECT& r, int at) {
    if (id == 0) return;
    // The new y is kept in the row even when the dialog has no window with this id.
    r.y = static_cast<std::int16_t>(at);
    if (plat::WindowHandle w = ui.dialog_item(dialog, id)) ui.window_move(w, {r.x, r.y, r.x + r.width, r.y + r.height});
  };
  move(row.label_id, row.label, y + 2);
  move(row.control_id, row.control, y);
}

void recdlg_scroll_rows(plat::WindowHandle dialog, int first) {
  if (first == recdlg.first_visible) return;
  const int n = recdlg.row_count;
  const auto place = [&](int i) {
    // Rows outside the new range are placed as well, since those leaving the view have to be moved
    // out of sight.
    const int y = recdlg_row_top(i, first, recdlg.visible_rows, recdlg.top, recdlg.row_height);
    recdlg_place_row(static_cast<std::int16_t>(i), dialog, static_cast<std::int16_t>(y));
  };
  // Rows move in the direction of the scroll, so that none passes over another.
  if (first > recdlg.first_visible)
    for (int i = n - 1; i >= 0; --i) place(i);
  else
    for (int i = 0; i < n; ++i) place(i);
  recdlg.first_visible = static_cast<std::int16_t>(first);
}

int recdlg_focus_row(int control_id) {
  for (int i = 0; i < recdlg.row_count; ++i) {
    const RECDLG_ROW& row = recdlg.rows[i];
    // Id 0 stands for a missing label or control, so it must not match such a row. Without a match
    // current_row keeps its old value.
    if (control_id != 0 && (row.control_id == control_id || row.label_id == control_id)) {
      recdlg.current_row = i;
      return i;
    }
  }
  return -1;
}

void recdlg_paint_picture(plat::WindowHandle window) {
  plat::Surface2D* surface = window ? plat::ui().window_surface(window) : nullptr;
  if (!surface || !recdlg.picture[0] || !recdlg_seams.recdlg_picture_painter) return;
  recdlg_seams.recdlg_picture_painter(surface, {1, 1, surface->width() - 1, surface->height() - 1}, recdlg.picture);
}

namespace {
// The picture kit's routine for the picture's kind, when the program has one.
void recdlg_paint_by_kind(plat::Surface2D* surface, const plat::UiRect& rect, const char* path) {
  if (app_seams.picture_file_draw) app_seams.picture_file_draw(surface, path, &rect);
}
}  // namespace

void recdlg_kit_install() {
  // A painter that was set earlier is kept; this one only fills an empty slot.
  if (!recdlg_seams.recdlg_picture_painter) recdlg_seams.recdlg_picture_painter = &recdlg_paint_by_kind;
  setvar_kit.open = &recdlg_open;
  setvar_kit.close = &recdlg_close;
  setvar_kit.add_value = [](int number, const void* value, std::int32_t* index) {
    RECDLG_ENTRY e{};
    e.type = number ? RECDLG_NUMBER : RECDLG_TEXT;
    return recdlg_add_entry(e, static_cast<const char*>(value), index);
  };
  setvar_kit.get_value = &recdlg_get_value;
  setvar_kit.value_text = &recdlg_value_text;
  setvar_kit.next_value = &recdlg_next_entry;
  setvar_kit.widest_value = &recdlg_widest_value;
  setvar_kit.make_rows = &recdlg_make_rows;
  setvar_kit.set_row = [](int i, int label_id, const plat::UiRect* label, int control_id,
                          const plat::UiRect& control) {
    if (i < 0 || i >= recdlg.row_count) return;
    const auto rect = [](const plat::UiRect& r) {
      // Edges become a position and a size: left 10 and right 110 give x 10 and width 100.
      return RECDLG_RECT{static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                         static_cast<std::int16_t>(r.right - r.left), static_cast<std::int16_t>(r.bottom - r.top)};
    };
    RECDLG_ROW& row = recdlg.rows[i];
    // Without a label the id becomes 0, which makes recdlg_place_row and recdlg_focus_row pass
    // over it.
    row.label_id = static_cast<std::int16_t>(label ? label_id : 0);
    if (label) row.label = rect(*label);
    row.control_id = static_cast<std::int16_t>(control_id);
    row.control = rect(control);
  };
  setvar_kit.scroll_rows = &recdlg_scroll_rows;
  setvar_kit.focus_row = &recdlg_focus_row;
  setvar_kit.paint_picture = [](plat::WindowHandle box) {
    recdlg.picture_window = box;
    recdlg_paint_picture(box);
  };
  setvar_kit.ask_save = &zwarn_ask_default;
}

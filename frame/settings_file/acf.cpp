/*
 * Writes and reads the settings file in one fixed sequence: header, docking band order, panel
 * records, dock lists, settings tree. Saving first gathers the live settings into the tree and
 * then writes, and the panels must go before the lists, because writing a panel gives it the
 * number that the list entries refer to. Reading turns those numbers back into panel indices
 * through a slot table. The same layout reader serves the start-up load, which applies what it
 * finds, and the single-value read, which only walks past the layout to reach the tree.
 */
#include "frame/settings_file/acf.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/reg_gate.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/params/colours.h"

namespace {

// Holds each of 0 to 3 once; by the band numbers in the header, the starting order is top, right,
// bottom, left.
std::int32_t dock_band_order[4] = {0, 3, 1, 2};

constexpr char kSignature[] = "J7AcfFile V";
constexpr int kSignatureLength = 11;
constexpr char kFileName[] = "Ordel.acf";
// Requests understood by a panel's handler. The name request passes a buffer and its size, the
// save request passes the stream and 0, and the load request passes the stream and the block's
// length in bytes.
constexpr int kRequestName = 1;
constexpr int kRequestSave = 12;
constexpr int kRequestLoad = 13;
// Two i32 and two 16-bit values: 4 + 4 + 2 + 2 bytes. It must follow any change to the entry
// format, since the lists of gone kinds are skipped by this size.
constexpr int kDockEntrySize = 12;

// The file's readers and writer show nothing, whatever the stream reports.
class AcfQuiet {
 public:
  // The former value is kept rather than assumed to be 0, so a caller that had already muted
  // messages stays muted afterwards. Copying is barred because a second destructor would restore
  // the flag again.
  AcfQuiet() : was_(msg_state.msg_mute) { msg_state.msg_mute = 1; }
  ~AcfQuiet() { msg_state.msg_mute = was_; }
  AcfQuiet(const AcfQuiet&) = delete;
  AcfQuiet& operator=(const AcfQuiet&) = delete;

 private:
  std::int32_t was_;
};

// The argument's type sets how many bytes go to the file, so changing the type of a field passed
// here changes the file format.
template <typename T>
int acf_put(BFS* s, T value) {
  return bfs_write(s, sizeof value, &value);
}
template <typename T>
int acf_get(BFS* s, T* value) {
  return bfs_read_exact(s, sizeof *value, value);
}

// A native path as a Windows-1251 text that converts back to it, in the buffer.
int path_into(char* buffer, const std::string& native) {
  const std::string text = plat::utf8_to_cp1251(native);
  // The round trip catches characters that the code page cannot hold. The size limit leaves room
  // for the terminator: 259 bytes fit, 260 do not.
  if (text.size() >= ACF_PATH_SIZE || plat::cp1251_to_utf8(text) != native) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

// The panel's name: its handler's answer, else its root item's name.
int panel_text(std::int32_t index, const PANEL* p, char* buffer, int size) {
  // Emptied first, so that a handler which writes nothing is noticed and the root item's name is
  // tried instead.
  buffer[0] = '\0';
  if (p->handler) p->handler(index, kRequestName, reinterpret_cast<std::intptr_t>(buffer), size);
  if (!buffer[0] && p->root) panel_item_name(p->root, buffer, size);
  return buffer[0] != '\0';
}

// Walks the kinds by index and compares names without regard to case. The result 0 means no such
// kind, which read_list takes as an order to skip the record.
std::int32_t find_kind(const char* class_name) {
  for (std::int32_t i = panel_list(PANEL_LIST_WINDOW_KINDS)->first; i;) {
    const WINDOW_KIND* k = panel_rec<WINDOW_KIND>(i);
    if (!k) return 0;
    char text[PANEL_TEXT_BUFFER];
    panel_item_text(k->class_name, text, sizeof text);
    if (text_cmp_nocase(text, class_name) == 0) return i;
    i = k->next;
  }
  return 0;
}

// The 22 bytes of a panel record after its name, in file order.
struct PanelFields {
  std::uint16_t placement, style;
  std::int16_t x, y, band_h_width, band_h_height, band_v_width, band_v_height, float_width, float_height;
  std::uint16_t rows;
};

// The initialisers go by position, so they must keep the order in which PanelFields declares its
// members.
PanelFields fields_of(const PANEL* p) {
  return {p->placement,    p->style,         p->x,           p->y,
          p->band_h_width, p->band_h_height, p->band_v_width, p->band_v_height,
          p->float_width,  p->float_height,  static_cast<std::uint16_t>(p->rows)};
}

void apply_fields(PANEL* p, const PanelFields& f) {
  p->placement = f.placement;
  p->style = f.style;
  p->x = f.x;
  p->y = f.y;
  p->band_h_width = f.band_h_width;
  p->band_h_height = f.band_h_height;
  p->band_v_width = f.band_v_width;
  p->band_v_height = f.band_v_height;
  p->float_width = f.float_width;
  p->float_height = f.float_height;
  // The file carries the row count as an unsigned word; the cast brings the sign back, so 65535
  // becomes -1.
  p->rows = static_cast<std::int16_t>(f.rows);
}

// Fields are written one by one, eleven words or 22 bytes, and read_fields must take them in the
// same order. The chain stops at the first failed write.
int write_fields(BFS* s, const PanelFields& f) {
  return acf_put(s, f.placement) && acf_put(s, f.style) && acf_put(s, f.x) && acf_put(s, f.y) && acf_put(s, f.band_h_width) &&
         acf_put(s, f.band_h_height) && acf_put(s, f.band_v_width) && acf_put(s, f.band_v_height) && acf_put(s, f.float_width) &&
         acf_put(s, f.float_height) && acf_put(s, f.rows);
}

int read_fields(BFS* s, PanelFields* f) {
  return acf_get(s, &f->placement) && acf_get(s, &f->style) && acf_get(s, &f->x) && acf_get(s, &f->y) &&
         acf_get(s, &f->band_h_width) && acf_get(s, &f->band_h_height) && acf_get(s, &f->band_v_width) &&
         acf_get(s, &f->band_v_height) && acf_get(s, &f->float_width) && acf_get(s, &f->float_height) && acf_get(s, &f->rows);
}

// Moves on by reading into no buffer; a stream that ends before count bytes gives 0.
int acf_skip(BFS* s, std::uint32_t count) { return bfs_read(s, nullptr, count) == count ? 1 : 0; }

int read_marker(BFS* s) {
  std::uint16_t marker = 0;
  return acf_get(s, &marker) && marker == ACF_END_MARKER;
}

// Takes the first entry until the list is empty. A refused removal also ends the loop, which would
// otherwise go round for ever on the same entry.
void free_entries(BLIST_HEAD* list) {
  while (list->first && panel_item_free(list, list->first)) {
  }
}

// One list record: a gone kind's is passed over; an existing kind's entries are
// checked, and with apply they take the place of its list.
int read_list(BFS* s, std::int32_t kind, const std::vector<std::int32_t>& slots, int apply) {
  char text[256];
  std::int16_t count = 0;
  // The class name was already taken by read_layout. These two strings, the menu and subpanel
  // names, are read only to get past them, the second overwriting the first.
  if (!bfs_read_string(s, text) || !bfs_read_string(s, text) || !acf_get(s, &count) || count < 0) return 0;
  // With three entries, for example, 36 bytes are passed over, and the end marker must still
  // follow.
  if (!kind) return acf_skip(s, static_cast<std::uint32_t>(count) * kDockEntrySize) && read_marker(s);
  // The new entries gather here, so a fault halfway through leaves the kind's present list as it
  // was.
  BLIST_HEAD fresh{};
  for (std::int16_t i = 0; i < count; ++i) {
    std::int32_t placement = 0, home = 0;
    std::uint16_t flags = 0;
    std::int16_t number = 0;
    if (!acf_get(s, &placement) || !acf_get(s, &home) || !acf_get(s, &flags) || !acf_get(s, &number) || placement < 0 ||
        placement > 4 || home < 0 || number < 0 || static_cast<std::size_t>(number) >= slots.size()) {
      free_entries(&fresh);
      return 0;
    }
    // The entry has been checked by now. A zero slot marks a panel that did not take its record,
    // so an entry for it is dropped without failing the list.
    if (!apply || !slots[number]) continue;
    auto* entry = static_cast<DOCK_ENTRY*>(panel_item_add(&fresh, 0, nullptr));
    if (!entry) {
      free_entries(&fresh);
      return 0;
    }
    entry->panel = slots[number];
    entry->placement = placement;
    entry->home = home;
    entry->flags = flags;
  }
  if (!read_marker(s)) {
    free_entries(&fresh);
    return 0;
  }
  if (!apply) return 1;
  WINDOW_KIND* k = panel_rec<WINDOW_KIND>(kind);
  // The old entries go only after the marker has been read. Copying the head then hands the new
  // entries to the kind, so fresh must not be freed after this.
  free_entries(&k->docks);
  k->docks = fresh;
  return 1;
}

// Both layout sections; with apply 0 they are only checked (no panel takes a
// record, no list is rebuilt, the band order stays).
int read_layout(BFS* s, int apply) {
  std::int32_t order[4];
  for (int i = 0; i < 4; ++i) {
    // Four values within 0 to 3 and without repeats can only be a full ordering: 0, 3, 1, 2
    // passes, while 0, 3, 3, 2 fails at the third value.
    if (!acf_get(s, &order[i]) || order[i] < 0 || order[i] > 3) return 0;
    for (int j = 0; j < i; ++j)
      if (order[j] == order[i]) return 0;
  }
  if (apply) std::memcpy(dock_band_order, order, sizeof order);

  std::int16_t count = 0;
  if (!acf_get(s, &count) || count < 0) return 0;
  // One slot for each record in file order, holding the panel's index or 0. Skipped records keep
  // their slot, so the numbers in the dock lists still match.
  std::vector<std::int32_t> slots(static_cast<std::size_t>(count), 0);
  for (auto& slot : slots) {
    char name[256];
    PanelFields f{};
    std::uint16_t own = 0;
    if (!bfs_read_string(s, name) || !name[0] || !read_fields(s, &f) || !acf_get(s, &own)) return 0;
    // Without apply the index stays 0, so the record is read and its own block skipped without
    // looking for a panel.
    const std::int32_t index = apply && panel_store ? panel_find_by_text(name) : 0;
    PANEL* p = panel_rec<PANEL>(index);
    // Only the low four bits of the placement word are tested against the style; the whole word is
    // stored if they pass.
    if (!p || !panel_placement_allowed(f.style, f.placement & 0x0F)) {
      if (!acf_skip(s, own)) return 0;
      continue;
    }
    apply_fields(p, f);
    if (own && !p->handler) {
      if (!acf_skip(s, own)) return 0;
      continue;
    }
    if (own) {
      // The handler must consume exactly the block's length. One byte more or less would shift
      // every later read, so a mismatch ends the whole read.
      const std::uint32_t start = bfs_tell(s);
      p->handler(index, kRequestLoad, reinterpret_cast<std::intptr_t>(s), own);
      if (bfs_tell(s) - start != own) return 0;
    }
    slot = index;
  }
  if (!read_marker(s)) return 0;

  std::int16_t lists = 0;
  if (!acf_get(s, &lists) || lists < 0) return 0;
  for (std::int16_t i = 0; i < lists; ++i) {
    char class_name[256];
    if (!bfs_read_string(s, class_name) || !class_name[0]) return 0;
    if (!read_list(s, panel_store ? find_kind(class_name) : 0, slots, apply)) return 0;
  }
  return read_marker(s);
}

// Opens the file to read and checks its header; the version in *version.
int open_to_read(BFS* s, int* version) {
  char path[ACF_PATH_SIZE];
  if (!opt_file_path(path, 1) || !bfs_open(s, path, 1)) return 0;
  s->quiet_eof = 1;
  if (opt_file_check_header(version, s)) return 1;
  bfs_close(s);
  return 0;
}

int read_value_seam(const char* key, int type, void* buffer, int size) {
  // The direct read takes any type; the caller names the one it wants only for the record.
  (void)type;
  return opt_read_from_file(key, buffer, size);
}

}  // namespace

int opt_file_path(char* buffer, int check) {
  buffer[0] = '\0';
  const std::string user = plat::user_config_folder("Ordel") + kFileName;
  // An existing user file settles the choice: if its path cannot be put in the buffer the answer
  // is 0, and the program folder is not tried.
  if (!check || plat::file_exists(user)) return path_into(buffer, user);
  const std::string own = plat::program_folder() + kFileName;
  return plat::file_exists(own) && path_into(buffer, own);
}

int opt_file_write_header(BFS* s) {
  const char version[3] = {'2', 0, 0};
  return bfs_write(s, kSignatureLength, kSignature) && bfs_write(s, 3, version);
}

int opt_file_check_header(int* version, BFS* s) {
  char header[ACF_HEADER_SIZE];
  // Eleven signature bytes, the digit at index 11, then two zeros, 14 in all. The digit '2' gives
  // version 2, and *version is left untouched on failure.
  if (!bfs_read_exact(s, ACF_HEADER_SIZE, header) || std::memcmp(header, kSignature, kSignatureLength) != 0 ||
      (header[11] != '1' && header[11] != '2') || header[12] || header[13])
    return 0;
  *version = header[11] - '0';
  return 1;
}

int opt_file_write_panel(std::int32_t panel, BFS* s) {
  PANEL* p = panel_rec<PANEL>(panel);
  char name[PANEL_TEXT_BUFFER];
  if (!p || !panel_text(panel, p, name, sizeof name)) return 0;
  const std::uint16_t none = 0;
  if (!bfs_write_string(s, name) || !write_fields(s, fields_of(p)) || !bfs_write(s, 2, &none)) return 0;
  if (!p->handler) return 1;
  // The handler writes its block after a zero length word, which then gets the block's length.
  const std::uint32_t start = bfs_tell(s);
  if (!p->handler(panel, kRequestSave, reinterpret_cast<std::intptr_t>(s), 0)) return 0;
  const std::uint32_t end = bfs_tell(s);
  if (end - start > 0xFFFF) return 0;
  if (end == start) return 1;
  const auto length = static_cast<std::uint16_t>(end - start);
  // The length word lies two bytes before start. For a block of 40 bytes, the stream goes back,
  // writes 40 over the zero, and returns to the end so that the next record follows the block.
  return bfs_seek(s, start - 2) && bfs_write(s, 2, &length) && bfs_seek(s, end);
}

int opt_file_write_panels(BFS* s) {
  if (!bfs_write(s, sizeof dock_band_order, dock_band_order)) return 0;
  const BLIST_HEAD* panels = panel_store ? panel_list(PANEL_LIST_PANELS) : nullptr;
  if (!acf_put(s, static_cast<std::int16_t>(panels ? panels->count : 0))) return 0;
  std::int16_t number = 0;
  for (std::int32_t i = panels ? panels->first : 0; i;) {
    PANEL* p = panel_rec<PANEL>(i);
    if (!p || !opt_file_write_panel(i, s)) return 0;
    // Numbers run from 0 in list order, the same positions that the slot table has when the file
    // is read. opt_file_write_lists depends on them, so it must run after this loop.
    p->number = number++;
    i = p->next;
  }
  return acf_put(s, ACF_END_MARKER);
}

int opt_file_write_list_entry(const DOCK_ENTRY* entry, const PANEL* panel, BFS* s) {
  return acf_put(s, entry->placement) && acf_put(s, entry->home) && acf_put(s, entry->flags) && acf_put(s, panel->number);
}

int opt_file_write_lists(BFS* s) {
  const BLIST_HEAD* kinds = panel_store ? panel_list(PANEL_LIST_WINDOW_KINDS) : nullptr;
  if (!acf_put(s, static_cast<std::int16_t>(kinds ? kinds->count : 0))) return 0;
  for (std::int32_t i = kinds ? kinds->first : 0; i;) {
    const WINDOW_KIND* k = panel_rec<WINDOW_KIND>(i);
    if (!k) return 0;
    char text[PANEL_TEXT_BUFFER];
    panel_item_text(k->class_name, text, sizeof text);
    // An empty class name fails the save, since read_layout would refuse the file for it.
    if (!text[0] || !bfs_write_string(s, text)) return 0;
    panel_item_text(k->menu_name, text, sizeof text);
    if (!bfs_write_string(s, text)) return 0;
    panel_item_text(k->subpanel_name, text, sizeof text);
    if (!bfs_write_string(s, text)) return 0;
    // An entry whose panel is gone has no number to refer to: it is left out.
    std::int16_t count = 0;
    // The count precedes the entries in the file, so the list is walked twice. Both walks must
    // leave out the same entries, or the reader would lose its place.
    for (std::int32_t e = k->docks.first; e;) {
      const DOCK_ENTRY* entry = panel_rec<DOCK_ENTRY>(e);
      if (!entry) return 0;
      if (panel_rec<PANEL>(entry->panel)) ++count;
      e = entry->next;
    }
    if (!acf_put(s, count)) return 0;
    for (std::int32_t e = k->docks.first; e;) {
      const DOCK_ENTRY* entry = panel_rec<DOCK_ENTRY>(e);
      if (const PANEL* p = panel_rec<PANEL>(entry->panel); p && !opt_file_write_list_entry(entry, p, s)) return 0;
      e = entry->next;
    }
    if (!acf_put(s, ACF_END_MARKER)) return 0;
    i = k->next;
  }
  return acf_put(s, ACF_END_MARKER);
}

int opt_file_read_panels(BFS* s) { return read_layout(s, 1); }

int opt_file_save() {
  AcfQuiet quiet;
  // These steps fill the tree from the live settings, so they must come before opt_tree_write_all.
  opt_store_registered();
  colors_store();
  if (frame_seams.settings_file.store_state) frame_seams.settings_file.store_state();
  char path[ACF_PATH_SIZE];
  BFS s{};
  int result = 0;
  if (opt_file_path(path, 0) && bfs_open_replace(&s, path)) {
    if (opt_file_write_header(&s) && opt_file_write_panels(&s) && opt_file_write_lists(&s) &&
        opt_tree_write_all(opt_store(), &s)) {
      // Success rests on the close as well: a file whose every write went through still counts as
      // unsaved if closing it fails.
      result = bfs_close(&s);
    } else {
      bfs_abandon(&s);
    }
  }
  opt_clear();
  return result;
}

int opt_file_load() {
  if (!ui_registration_open) return 0;
  AcfQuiet quiet;
  BFS s{};
  int version = 0;
  if (!open_to_read(&s, &version)) return 0;
  // A version 1 file ends after the layout, so no tree is read from it and the layout alone makes
  // the load complete.
  const int ok = opt_file_read_panels(&s) && (version == 1 || opt_tree_read_skipping_long(opt_store(), &s));
  bfs_close(&s);
  if (!ok) return 0;
  opt_load_registered();
  colors_load();
  if (frame_seams.settings_file.load_state) frame_seams.settings_file.load_state();
  return 1;
}

int opt_read_from_file(const char* name, void* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Cleared before the file is opened, so the caller finds zeros whenever the value cannot be had.
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  AcfQuiet quiet;
  BFS s{};
  int version = 0;
  if (!open_to_read(&s, &version)) return 0;
  // A private tree receives the file's settings, leaving the shared store untouched. It is freed
  // only after the value has been copied out.
  OPT_STORE own{};
  opt_tree_init(&own);
  // The records vary in length, so the tree can be reached only by reading through the whole
  // layout.
  const int ok = read_layout(&s, 0) && version == 2 && opt_tree_read_skipping_long(&own, &s);
  bfs_close(&s);
  const int copied = ok ? opt_get_raw_in(&own, name, buffer, size, OPT_ANY) : 0;
  opt_tree_free(&own);
  return copied;
}

// Must run before app_core_init asks for its single value, because that read is passed over while
// the pointer is empty.
void settings_file_install() {
  frame_seams.settings_file.load = &opt_file_load;
  frame_seams.settings_file.save = &opt_file_save;
  frame_seams.settings_file.read_value = &read_value_seam;
}

const std::int32_t* dock_band_order_value() { return dock_band_order; }

// The four values are taken as given, so the caller must pass each of 0 to 3 once; read_layout
// rejects a saved file with any other order.
void dock_band_order_set(const std::int32_t order[4]) { std::memcpy(dock_band_order, order, sizeof dock_band_order); }

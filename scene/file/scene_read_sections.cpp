// The numbered sections of a body read back: attribute data (with the values
// converted between types), draft data and the core tables, the geometry
// pool, block definitions and the external definitions' files.
#include <sys/stat.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/containers/bstream.h"
#include "core/files/bfs.h"
#include "core/files/bfs_le.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/scenefile/keyed.h"
#include "core/scenefile/materials.h"
#include "core/text/helpers.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/surface/prim_make.h"
#include "geom/solid/cntr.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_read_io.h"
#include "scene/file/scene_read_parts.h"

namespace scene_read_sections_detail {

// Reads the shared sections of a scene body from a BFS stream into the program's attribute, shape
// and block tables, then loads the files that external block definitions name. Items of the
// attribute data are numbered in reading order, and scene_reader.shared turns those file numbers
// into program numbers, so an item that yields nothing still appends a 0. Attribute data has to
// come before block definitions, whose sets are mapped through that list, and external files after
// the definitions that name them. Layout differences hang on scene_reader.code, the conversion of
// old text on scene_reader.dos. A reader returns 0 to stop the load.
constexpr std::int32_t kCodeNamedBlocks = 13623;
// From this code on attribute and draft lengths take 32 bits; a body of code 13627 still stores
// them in 16.
constexpr std::int32_t kCodeLongLengths = 13628;
// Shapes made of pieces carry a surface count only from this code on; for older bodies the count
// stays 0 and nothing is read for it.
constexpr std::int32_t kCodeSurfaces = 13627;
// Separate from the limit for lengths: a body of code 13630 has 32-bit lengths but a 16-bit member
// count.
constexpr std::int32_t kCodeLongCounts = 13635;
// Blobs of bodies below this code are lengthened by blob_padding before a primitive is built from
// them.
constexpr std::int32_t kCodeUnpadded = 13636;
constexpr int kTxtTypeTitles = 5851;  // fields 0..3 the types, 4 values lost, 5 values converted
constexpr int kTxtTypeConflict = 5974;
constexpr int kTxtExternalCycle = 30114;
constexpr int kTxtNewLocation = 30115;  // caption, browse, skip, cancel
// Bytes of the fixed name field before code 13623, which has neither a length byte before it nor a
// flags byte after it.
constexpr int kOldBlockName = 13;
constexpr int kDamaged = 9;

using Bytes = std::vector<std::uint8_t>;

// A length of the attribute and draft data: 16 bits in old bodies.
int get_length(BFS* s, std::uint32_t* n) {
  if (scene_file_state.scene_reader.code >= kCodeLongLengths) return sf::get_u32(s, n);
  std::uint16_t v = 0;
  if (!sf::get_u16(s, &v)) return 0;
  *n = v;
  return 1;
}

int get_count(BFS* s, std::uint32_t* n) {
  if (scene_file_state.scene_reader.code >= kCodeLongCounts) return sf::get_u32(s, n);
  std::uint16_t v = 0;
  if (!sf::get_u16(s, &v)) return 0;
  *n = v;
  return 1;
}

// The closing zero is part of the stored value and of its measured length: "ab" becomes 61 62 00.
Bytes text_bytes(const std::string& t) {
  Bytes b(t.begin(), t.end());
  b.push_back(0);
  return b;
}

Bytes number_bytes(double v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}

// Builds a list of one item: mark, text, zero, closing mark, so "ab" gives 01 61 62 00 01. The
// zero comes from the vector's fill, hence three bytes more than the text.
Bytes list_of(const std::string& t) {
  Bytes b(t.size() + 3);
  b[0] = 0x01;
  std::memcpy(b.data() + 1, t.data(), t.size());
  b[t.size() + 2] = 0x01;
  return b;
}

// A number as text: at most three decimals, no trailing zeros, a point.
std::string number_text(double v) {
  char buffer[64];
  // A value too long for the buffer in fixed form, such as 1e100, gives an empty text instead of a
  // cut one.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
  std::string t(buffer, r.ec == std::errc() ? r.ptr : buffer);
  // 2.500 ends as 2.5 and 3.000 as 3; the bare point goes last.
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  // A small negative such as -0.0001 rounds to -0.000 and would otherwise be shown as -0.
  if (t == "-0") t = "0";
  return t;
}

// A text that does not start with a number counts as 0, so a conversion to a number gives a value
// for every input.
double leading_number(const std::string& t) {
  double v = 0;
  return text_parse_number(text_skip_blanks(t.c_str()), &v, 0) ? v : 0.0;
}

// A yes/no value keeps its text behind the first byte. A list gives only its first item, as the
// copy stops at that item's zero. The strnlen bounds keep the copy inside the value when no zero
// is found. Numbers give an empty text here; convert formats them with number_text instead.
std::string as_text(std::uint8_t type, const Bytes& v) {
  const char* p = reinterpret_cast<const char*>(v.data());
  switch (type) {
    case ATTR_TEXT:
      return std::string(p, strnlen(p, v.size()));
    case ATTR_YESNO:
      return v.size() > 1 ? std::string(p + 1, strnlen(p + 1, v.size() - 1)) : std::string();
    case ATTR_LINES:
      if (!v.empty() && v[0] == 0x01) return std::string(p + 1, strnlen(p + 1, v.size() - 1));
      return std::string(p, strnlen(p, v.size()));
    default:
      return std::string();
  }
}

// The value for the program's type; false when the conversion gives none.
bool convert(std::uint8_t from, std::uint8_t to, const Bytes& in, Bytes* out) {
  if (from == to) {
    *out = in;
    return true;
  }
  double number = 0;
  // Needs eight bytes in the value; read_values has measured it against its type before it
  // converts.
  if (from == ATTR_NUMBER) std::memcpy(&number, in.data(), 8);
  switch (to) {
    case ATTR_NUMBER:
      // Only the state byte becomes the number; the text behind it is dropped.
      if (from == ATTR_YESNO) {
        *out = number_bytes(in[0]);
      } else {
        *out = number_bytes(leading_number(as_text(from, in)));
      }
      return true;
    case ATTR_TEXT:
      *out = text_bytes(from == ATTR_NUMBER ? number_text(number) : as_text(from, in));
      return true;
    case ATTR_LINES:
      *out = list_of(from == ATTR_NUMBER ? number_text(number) : as_text(from, in));
      return true;
    case ATTR_YESNO:
      // Texts and lists have no yes/no form, so their values are dropped. A number counts as yes
      // from 1e-6 in size: 0.5 gives 1, 0.0000001 gives 0.
      if (from != ATTR_NUMBER) return false;
      *out = Bytes(ATTR_YESNO_SIZE, 0);
      (*out)[0] = std::fabs(number) >= 1e-6 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// Fills the message's %s marks in order: attribute name, type in the file, type in the program,
// outcome. The outcome is "lost" for a text or a list going into a yes/no attribute, the same case
// in which convert gives no value, and "converted" otherwise.
void report_type_conflict(const char* name, std::uint8_t file_type, std::uint8_t own_type) {
  const bool lost = own_type == ATTR_YESNO && (file_type == ATTR_TEXT || file_type == ATTR_LINES);
  const std::string format = txt_load_or_unknown(kTxtTypeConflict)->text;
  const std::string parts[4] = {name, txt_res_field(kTxtTypeTitles, file_type),
                                 txt_res_field(kTxtTypeTitles, own_type), txt_res_field(kTxtTypeTitles, lost ? 4 : 5)};
  std::string text;
  int k = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only the first four %s are replaced. Other percent signs, also those inside the inserted
    // name, pass through as they are.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && k < 4) {
      text += parts[k++];
      ++i;
    } else {
      text += format[i];
    }
  }
  msg_show(TXT_ID_BARE, text.c_str(), 1);
}

// What the file's attribute data numbered so far: for each file number
// whether it is a definition, and for a value the file number of its
// definition (0 for anything else), so that a set's pairs can be checked.
struct FileItems {
  std::vector<bool> definition;
  std::vector<std::uint32_t> value_of;
  // Must be called once for each number appended to scene_reader.shared, in the same order, or the
  // checks here and scene_map_shared would mean different items. A definition with two values
  // followed by another definition gives value_of 0, 1, 1, 0.
  void add(bool is_definition, std::uint32_t of) {
    definition.push_back(is_definition);
    value_of.push_back(of);
  }
  // File numbers start at 1; 0 and numbers past the end are answered with false.
  bool is_definition(std::uint32_t n) const { return n >= 1 && n <= definition.size() && definition[n - 1]; }
  bool is_value_of(std::uint32_t v, std::uint32_t d) const { return v >= 1 && v <= value_of.size() && value_of[v - 1] == d; }
};

int damaged() { return scene_read_damaged(SCENE_PART_ATTRIBUTES); }

// Reads the values that follow one definition until a kind byte of 0. Kind 2 marks the default
// value, 1 an ordinary one. Each value is checked in the file's type first and only then converted
// to the type the program's definition has.
int read_values(BFS* s, std::int32_t definition, std::uint8_t file_type, std::uint32_t file_number, FileItems* items) {
  ATTR_DEF* d = blk_at(definition);
  const std::uint8_t own_type = d->type;
  for (;;) {
    std::uint8_t kind = 0;
    std::uint32_t size = 0;
    if (!sf::get_u8(s, &kind)) return 0;
    if (kind == 0) return 1;
    if (kind != 1 && kind != 2) return damaged();
    if (!get_length(s, &size)) return 0;
    if (size == 0 || size > ATTR_VALUE_MAX) return damaged();
    if (!scene_read_room(s, size, 1)) return 0;
    Bytes v(size);
    if (!bfs_read_exact(s, size, v.data())) return 0;
    // A value is as long as its type makes it, not a byte more (the list
    // marks of old files counted as what they become).
    if (scene_file_state.scene_reader.dos) scene_dos_value(file_type, v);
    if (attr_value_measure(file_type, v.data(), static_cast<std::int32_t>(size)) != static_cast<std::int32_t>(size))
      return damaged();
    Bytes own;
    const bool kept = convert(file_type, own_type, v, &own);
    // A value without a conversion goes in as null and takes the number 0. It still uses up a file
    // number, so the values and definitions after it keep theirs.
    if (!scene_store_read_value(definition, kept ? own.data() : nullptr, kind)) return 0;
    items->add(false, file_number);
  }
}

// Each definition is followed at once by its own values, and a name length of 0 ends the list.
// Definitions and values share one run of file numbers.
int read_definitions(BFS* s, FileItems* items) {
  for (;;) {
    std::uint8_t length = 0;
    if (!sf::get_u8(s, &length)) return 0;
    if (length == 0) return 1;
    char name[256];
    // Starts empty because a title length of 0 reads no bytes into it.
    char title[256] = "";
    std::uint8_t title_length = 0;
    if (!bfs_read_exact(s, length, name) || !sf::get_u8(s, &title_length) ||
        (title_length && !bfs_read_exact(s, title_length, title)))
      return 0;
    std::uint8_t type = 0, flags = 0, width = 0;
    std::uint16_t decimals = 0;
    if (!sf::get_u8(s, &type) || !sf::get_u8(s, &flags) || !sf::get_u8(s, &width) || !sf::get_u16(s, &decimals))
      return 0;
    // A counted text ends with its one zero where its length byte says.
    const auto counted = [](const char* text, std::uint8_t n) { return n == 0 || strnlen(text, n) + 1u == n; };
    // The lengths include the zero: "AB" is stored with length 3, and a missing or earlier zero is
    // damage. The title may be empty, the name may not. This is tested before the DOS conversion,
    // which runs until it meets the zero.
    if (type > ATTR_LINES || name[0] == 0 || !counted(name, length) || !counted(title, title_length))
      return damaged();
    if (scene_file_state.scene_reader.dos) {
      scene_dos_text(name);
      scene_dos_text(title);
    }
    ATTR_DEF r{};
    text_copy_limited(r.name, name, ATTR_NAME_MAX, 0);
    text_copy_limited(r.prompt, title, ATTR_PROMPT_MAX, 0);
    r.type = type;
    // The default comes with its value (byte 2).
    r.flags = static_cast<std::uint8_t>(flags & ~ATTR_FLAG_DEFAULT);
    r.width = width;
    r.precision = decimals;
    std::int32_t number = 0;
    std::uint8_t own_type = type;
    if (!blk_define(&r, &number, &own_type)) return 0;
    // A negative number means the program's definition has another type. Its positive form is the
    // definition to use, and read_values converts the file's values to that type.
    if (number < 0) {
      number = -number;
      report_type_conflict(r.name, type, blk_at(number)->type);
    }
    if (!scene_shared_append(static_cast<std::uint32_t>(number))) return 0;
    items->add(true, 0);
    // Taken right after the add, so the size is this definition's own file number, counted from 1.
    const auto file_number = static_cast<std::uint32_t>(items->definition.size());
    if (!read_values(s, number, type, file_number, items)) return 0;
  }
}

// Reads the attribute sets up to a pair count of 0. A buffer size of 0 means that there are no
// sets and that no closing count follows. Needs the finished list of items, since a pair may name
// any of them.
int read_sets(BFS* s, const FileItems& items) {
  std::uint16_t buffer = 0;
  if (!sf::get_u16(s, &buffer)) return 0;
  if (buffer == 0) return 1;
  for (;;) {
    std::uint16_t pairs = 0;
    if (!sf::get_u16(s, &pairs)) return 0;
    if (pairs == 0) return 1;
    // Every set fits the buffer the file names.
    if (pairs > ATTR_MAX_PAIRS || pairs * 8u > buffer) return damaged();
    if (!scene_read_room(s, pairs, 8)) return 0;
    std::vector<ATTR_PAIR> kept;
    kept.reserve(pairs);
    for (int i = 0; i < pairs; ++i) {
      std::uint32_t d = 0, v = 0;
      if (!sf::get_u32(s, &d) || !sf::get_u32(s, &v)) return 0;
      // A pair names a definition of the file and none or one of its values.
      if (!items.is_definition(d) || (v != 0 && !items.is_value_of(v, d))) return damaged();
      // A value that was dropped in conversion maps to 0 here, so the pair stays in the set with
      // its definition and no value.
      kept.push_back(ATTR_PAIR{static_cast<std::int32_t>(scene_map_shared(d)), static_cast<std::int32_t>(scene_map_shared(v))});
    }
    if (!scene_store_read_set(kept)) return 0;
  }
}

// The draft lists: without their owner only empty lists are read.
int read_draft_lists(BFS* s, std::uint32_t largest) {
  // A list's owner reads both lists itself. Without one a list that is not empty stops the load,
  // as its contents cannot be read here.
  if (scene_file_seams.draft_read) return scene_file_seams.draft_read(s, largest);
  for (int section : {SCENE_SECTION_FONTS, SCENE_SECTION_TEXT_BLOCKS}) {
    std::uint32_t length = 0;
    if (!get_length(s, &length)) return 0;
    if (length) return scene_read_refuse(section);
  }
  return 1;
}

int read_core_tables(BFS* s) {
  // The leading zeros only hold places: with five shared numbers so far, the first record read
  // gets number 6, and only the entries from there on are appended to the shared list.
  SF_NUMBER_MAP map;
  // The table's records continue the shared numbering.
  map.handles.assign(scene_file_state.scene_reader.shared.size(), 0);
  if (!keyed_records_read(s, &map, scene_file_state.scene_reader.code)) return 0;
  for (std::size_t i = scene_file_state.scene_reader.shared.size(); i < map.handles.size(); ++i)
    if (!scene_shared_append(static_cast<std::uint32_t>(map.handles[i]))) return 0;
  if (!material_section_seam.create_item && scene_file_state.scene_reader.code >= SCENE_VERSION_MATERIALS) {
    // Without the material manager only an empty section is read.
    const std::uint32_t at = bfs_tell(s);
    std::uint8_t kind = 0;
    if (!sf::get_u8(s, &kind)) return 0;
    if (kind != 0) return scene_read_refuse(SCENE_SECTION_MATERIALS);
    // The kind byte was only looked at. The stream goes back so that material_section_read meets
    // the section from its start.
    return bfs_seek(s, at) && material_section_read(nullptr, s, scene_file_state.scene_reader.code);
  }
  return material_section_read(nullptr, s, scene_file_state.scene_reader.code);
}

// Bytes a blob of an old body lacks, by shape kind.
int blob_padding(int kind) {
  switch (kind) {
    case 1:
      return 6;
    case 3:
    case 5:
    case 8:
      return 1;
    case 2:
    case 4:
    case 6:
    case 7:
    case 9:
      return 3;
    default:
      return 0;
  }
}

// The blob passes to scene_pool_shape_from_blob, which keeps it in the element or frees it; it
// must not be freed here.
int read_blob_shape(BFS* s, BREP_STREAM* e) {
  std::uint8_t* blob = nullptr;
  if (!scene_read_blob(s, &blob)) return 0;
  return scene_pool_shape_from_blob(e, blob, scene_file_state.scene_reader.code < kCodeUnpadded);
}

// Reads a shape given as contours, plus surfaces in newer bodies, into two local streams. The
// element gets them only when everything has been read, so after a failure it holds no chunks.
int read_piece_shape(BFS* s, BREP_STREAM* e, SCENE_POOL_REPORT* report) {
  std::uint16_t pieces = 0;
  if (!sf::get_u16(s, &pieces) || !scene_read_room(s, pieces, 16)) return 0;
  BSTREAM stream{};
  BSTREAM surfaces{};
  // Frees both streams whatever they hold so far; every failure after this point has to leave
  // through it.
  auto fail = [&]() {
    bstream_free(&stream);
    bstream_free(&surfaces);
    return 0;
  };
  report->edge_reported = 0;
  for (int i = 0; i < pieces; ++i) {
    CNTR* r = nullptr;
    if (!scene_read_contour(s, &r, report) || !r) return fail();
    const int ok = cntr_stream_put(&stream, r, r->type == CNTR_TYPE_WIRE ? 1 : 0);
    // The contour only carries data into the stream. It is freed before the result is tested, so
    // both outcomes release it.
    cntr_free(&r);
    if (!ok) return fail();
  }
  std::uint16_t count = 0;
  if (scene_file_state.scene_reader.code >= kCodeSurfaces) {
    if (!sf::get_u16(s, &count) || !scene_read_room(s, count, 20)) return fail();
    for (int i = 0; i < count; ++i) {
      std::vector<std::uint8_t> record;
      if (!scene_read_surface(s, &record) ||
          !bstream_write(&surfaces, static_cast<std::int32_t>(record.size()), record.data()))
        return fail();
    }
  }
  e->pieces = static_cast<std::int16_t>(pieces);
  // The chunks now belong to the element, and the local stream must not be freed any more. The
  // surface chunks follow the same rule when there are any.
  e->chunks = stream.chunks;
  e->count2 = static_cast<std::int16_t>(count);
  if (count > 0) {
    e->chunks2 = surfaces.chunks;
  } else {
    bstream_free(&surfaces);
  }
  return 1;
}

// The members of one external definition, its file asked for again while
// it cannot be read. 1 with the path in *path, 2 the definition stays
// empty, 0 the load is cancelled.
struct NewLocation {
  // The path first shown. It stays unchanged while the dialog runs, so that OK can tell whether
  // another one was entered.
  std::string offered;
  std::string chosen;
  int answer = 0;
};

constexpr int kEditId = 101;
constexpr int kBrowseId = 201;
constexpr int kSkipId = 202;

// Handles the dialog's events and leaves the outcome in the NewLocation passed as context. Enter
// counts as OK, Esc and closing the window as cancel. Browse only fills the edit field and keeps
// the dialog open; the path is taken from that field at OK.
void new_location_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& m, void* context) {
  auto* d = static_cast<NewLocation*>(context);
  plat::UiBackend& ui = plat::ui();
  const bool ok = m.event == plat::UiDialogEvent::Enter || (m.event == plat::UiDialogEvent::Command && m.id == plat::IDOK);
  const bool cancel = m.event == plat::UiDialogEvent::Esc || m.event == plat::UiDialogEvent::Close ||
                      (m.event == plat::UiDialogEvent::Command && m.id == plat::IDCANCEL);
  if (m.event == plat::UiDialogEvent::Command && m.id == kBrowseId) {
    std::string path = ui.window_text(ui.dialog_item(dialog, kEditId));
    if (ui.choose_open_file(dialog, txt_load_or_unknown(5369)->text, "*.j7", path))
      ui.window_set_text(ui.dialog_item(dialog, kEditId), path.c_str());
  } else if (m.event == plat::UiDialogEvent::Command && m.id == kSkipId) {
    d->answer = 2;
    ui.dialog_end(dialog, kSkipId);
  } else if (ok) {
    d->chosen = ui.window_text(ui.dialog_item(dialog, kEditId));
    // Headless, nobody can put the file back: the same path again would
    // only ask again, so it cancels.
    d->answer = ui.headless() && d->chosen == d->offered ? 0 : 1;
    ui.dialog_end(dialog, plat::IDOK);
  } else if (cancel) {
    d->answer = 0;
    ui.dialog_end(dialog, plat::IDCANCEL);
  }
}

// Returns the dialog's answer and changes *path only for answer 1. A dialog that could not be
// shown counts as cancelled, which ends the asking loop in load_external.
int ask_new_location(std::string* path) {
  NewLocation d;
  d.offered = *path;
  const std::string caption = txt_res_field(kTxtNewLocation, 0);
  plat::UiDialog dialog;
  dialog.caption = caption;
  dialog.width = 400;
  dialog.height = 90;
  dialog.controls = {
      {plat::UiControlClass::Static, 100, {10, 8, 390, 24}, caption},
      {plat::UiControlClass::Edit, kEditId, {10, 28, 300, 48}, *path, plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, kBrowseId, {305, 28, 390, 48}, txt_res_field(kTxtNewLocation, 1),
       plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, plat::IDOK, {10, 58, 100, 82}, "OK", plat::UI_DEFAULT_BUTTON | plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, kSkipId, {105, 58, 245, 82}, txt_res_field(kTxtNewLocation, 2),
       plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, plat::IDCANCEL, {250, 58, 390, 82}, txt_res_field(kTxtNewLocation, 3),
       plat::UI_TAB_STOP},
  };
  if (plat::ui().run_dialog(plat::ui().main_window(), dialog, &new_location_proc, &d) == plat::DIALOG_NOT_SHOWN)
    return 0;
  if (d.answer == 1) *path = d.chosen;
  return d.answer;
}

// The canonical paths of the files being loaded, outermost first.
std::vector<std::string>& load_chain() {
  static std::vector<std::string> chain;
  return chain;
}

// Only a cancelled dialog returns 0. Skipping, a cycle and a failed load all return 1 and leave
// the definition without members, so the rest of the scene still loads.
int load_external(std::int32_t index) {
  std::string path = block_at(index)->name;
  while (!scene_file_readable(path.c_str())) {
    const int answer = ask_new_location(&path);
    if (answer == 0) return 0;
    if (answer == 2) return 1;
  }
  // Compared in canonical form, so that a link or another spelling of the same path is also found
  // in the chain.
  const std::string canonical = scene_file_canonical(path.c_str());
  // Nesting that reaches the depth limit is reported with the same message as a true cycle.
  bool cycle = scene_file_state.scene_load_depth + 1 >= SCENE_LOAD_DEPTH_MAX;
  for (const std::string& p : load_chain()) cycle = cycle || p == canonical;
  if (cycle) {
    msg_show(kTxtExternalCycle, path.c_str(), 1);
    return 1;
  }
  ENT_LIST members{};
  D_POINT lo{}, hi{};
  // While the depth is above 0, scene_read_block_def marks the definitions it reads as uncounted.
  // It goes down again whether the load worked or not.
  ++scene_file_state.scene_load_depth;
  const int ok = scene_load_file(path.c_str(), &lo, &hi, nullptr, nullptr, &members, nullptr, 0);
  --scene_file_state.scene_load_depth;
  // Looked up only after the nested load, because that load can append to the same block table; a
  // pointer from before must not be used.
  BLOCK_DEF* d = block_at(index);
  if (!ok) {
    obj_destroy_list(&members);
    return 1;
  }
  d->members = members;
  d->extents[0] = lo;
  d->extents[1] = hi;
  // A new location replaces the stored name only once its file has loaded.
  if (path != d->name) std::strncpy(d->name, path.c_str(), BLOCK_NAME_MAX);
  return 1;
}

}  // namespace scene_read_sections_detail

int scene_ask_new_location(std::string* path) { return scene_read_sections_detail::ask_new_location(path); }

// Converts from code page 866 to 1251 in place, byte for byte, so the length stays the same. The
// text must end with a zero.
void scene_dos_text(char* text) {
  for (; *text; ++text) *text = static_cast<char>(plat::cp866_to_1251(static_cast<unsigned char>(*text)));
}

// Keeps the value's length, so read_values can still measure it against the size from the file.
// Numbers are left alone, and so are zeros, which end the texts and list items.
void scene_dos_value(std::uint8_t type, std::vector<std::uint8_t>& v) {
  if (type == ATTR_NUMBER) return;
  // The first byte of a yes/no value is its state, not text. In lists an old FF is the mark and
  // becomes 01, while an 01 in the text becomes a blank so it cannot pass for a mark: FF 41 00 FF
  // turns into 01 41 00 01.
  for (std::size_t i = type == ATTR_YESNO ? 1 : 0; i < v.size(); ++i) {
    if (type == ATTR_LINES && v[i] == 0x01)
      v[i] = ' ';
    else if (type == ATTR_LINES && v[i] == 0xFF)
      v[i] = 0x01;
    else if (v[i])
      v[i] = plat::cp866_to_1251(v[i]);
  }
}

// Finds or adds one value of a definition and appends its number to the shared list. A null value
// appends 0. The values map holds, for each definition, the bytes of its values with their
// numbers, filled on first use, so equal values get the same number.
int scene_store_read_value(std::int32_t definition, const std::uint8_t* value, int kind) {
  std::int32_t number = 0;
  if (value) {
    // Definitions without a value list add every value they are given: the
    // values they hold already are looked up here first.
    auto [held, made] = scene_file_state.scene_reader.values.try_emplace(definition);
    if (made)
      for (std::int32_t v = blk_at(definition)->values.first; v; v = attr_value_link(v)) {
        std::uint8_t type = 0;
        std::int32_t size = 0;
        void* bytes = attr_value_copy(v, &type, &size);
        if (!bytes) return 0;
        held->second.try_emplace(std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)), v);
        VFree(bytes);
      }
    // Measured in the program's type, since the value has been converted by now; the bytes looked
    // up must have the form of those already held.
    const std::int32_t size = attr_value_measure(blk_at(definition)->type, value, ATTR_VALUE_MAX);
    const std::string key(reinterpret_cast<const char*>(value), static_cast<std::size_t>(size));
    if (const auto found = held->second.find(key); found != held->second.end()) {
      number = found->second;
    } else {
      if (!attr_find_value(definition, value, &number)) return 0;
      held->second.emplace(key, number);
    }
    ATTR_DEF* d = blk_at(definition);
    // Only the first default counts: a definition that already has one, from the program or from
    // an earlier file, keeps it.
    if (kind == 2 && !(d->flags & ATTR_FLAG_DEFAULT)) {
      d->default_value = number;
      d->flags |= ATTR_FLAG_DEFAULT;
    }
  }
  return scene_shared_append(static_cast<std::uint32_t>(number));
}

// An empty list stores no set but still appends 0, so that the numbers of later sets stay in step.
int scene_store_read_set(const std::vector<ATTR_PAIR>& pairs) {
  std::int32_t id = 0;
  if (!pairs.empty()) {
    ATTR_SET_REC record{};
    record.count = static_cast<std::int16_t>(pairs.size());
    id = attr_store_write_set(&record, pairs.data());
    if (!id) return 0;
  }
  return scene_shared_append(static_cast<std::uint32_t>(id));
}

// Builds a primitive shape from its parameter blob, which it takes over: on success the element
// holds it in extra, on failure it is freed and extra is null.
int scene_pool_shape_from_blob(BREP_STREAM* e, std::uint8_t* blob, int padded) {
  using namespace scene_read_sections_detail;
  // The first two bytes hold the length, low byte first, without counting themselves. With length
  // 24 and kind 1 the padding is 6, so the new block has 32 bytes and its length field says 30.
  const std::int32_t length = blob ? (blob[0] | blob[1] << 8) : 0;
  const int pad = padded ? blob_padding(e->kind) : 0;
  if (blob && pad) {
    auto* grown = static_cast<std::uint8_t*>(VMalloc(2 + length + pad));
    std::memcpy(grown + 2, blob + 2, static_cast<std::size_t>(length));
    grown[0] = static_cast<std::uint8_t>(length + pad);
    grown[1] = static_cast<std::uint8_t>((length + pad) >> 8);
    VFree(blob);
    blob = grown;
  }
  // A primitive is built again from its parameters; this program's own
  // earlier files wrote a box's sizes without its face bytes.
  e->extra = prim_blob_complete(e->kind, blob);
  if (e->kind >= BREP_KIND_BOX && e->kind <= BREP_KIND_PRIM_LAST && prim_shape_build(e)) return 1;
  if (e->extra) VFree(e->extra);
  e->extra = nullptr;
  err_report_read_failure(kDamaged);
  return 0;
}

// Reads definitions, sets, draft lists and core tables in this order, each continuing the file
// numbering of the one before. The shared list must be empty at the start, because FileItems
// counts from 1.
int scene_read_attr_data(BFS* stream) {
  using namespace scene_read_sections_detail;
  FileItems items;
  if (!read_definitions(stream, &items) || !read_sets(stream, items)) return 0;
  std::uint32_t largest = 0;
  if (!get_length(stream, &largest)) return 0;
  // A largest length of 0 ends the section: neither draft lists nor core tables follow.
  if (largest == 0) return 1;
  return read_draft_lists(stream, largest) && read_core_tables(stream);
}

// Reads the geometry pool. Kind 0 is a shape made of contours, any other kind a primitive's blob.
// Each entry starts with one reference held by the load, which scene_pool_release_load_refs gives
// back.
int scene_read_pool(BFS* stream) {
  using namespace scene_read_sections_detail;
  std::uint32_t count = 0;
  if (!sf::get_u32(stream, &count) || !scene_read_room(stream, count, 2)) return 0;
  if (!solid_state.brep_streams.element_size && !barr_init(&solid_state.brep_streams, sizeof(BREP_STREAM))) return 0;
  SCENE_POOL_REPORT report;
  for (std::uint32_t i = 0; i < count; ++i) {
    BREP_STREAM e{};
    std::uint16_t kind = 0;
    if (!sf::get_u16(stream, &kind)) return 0;
    e.kind = static_cast<std::int16_t>(kind);
    if (!(kind == 0 ? read_piece_shape(stream, &e, &report) : read_blob_shape(stream, &e))) return 0;
    // Appended, never put into a free slot: file numbers count from the base.
    e.refs = 1;
    if (!barr_append(&solid_state.brep_streams, &e)) return 0;
  }
  return 1;
}

// Reads one definition and appends it to the block table only when it is complete. An internal one
// has its members here, up to the stream position stored in end; an external one has none yet and
// sets pending_externals for scene_load_externals.
int scene_read_block_def(BFS* stream) {
  using namespace scene_read_sections_detail;
  BLOCK_DEF d{};
  if (scene_file_state.scene_reader.code >= kCodeNamedBlocks) {
    std::uint8_t n = 0;
    if (!sf::get_u8(stream, &n) || !bfs_read_exact(stream, n, d.name) || !sf::get_u8(stream, &d.flags)) return 0;
  } else if (!bfs_read_exact(stream, kOldBlockName, d.name)) {
    return 0;
  }
  // Only the external mark is taken from the file; other flag bits belong to the running program.
  d.flags &= BLOCK_FROM_FILE;
  if (scene_file_state.scene_load_depth > 0) d.flags |= BLOCK_UNCOUNTED;
  if (scene_file_state.scene_reader.dos) scene_dos_text(d.name);
  std::uint16_t uses = 0;
  std::uint8_t never = 0;
  double box[6];
  std::uint32_t members = 0, set = 0, end = 0;
  if (!sf::get_u16(stream, &uses)) return 0;
  for (double& v : box)
    if (!sf::get_f64(stream, &v)) return 0;
  if (!sf::get_u8(stream, &never) || !get_count(stream, &members) || !sf::get_u32(stream, &set) ||
      !sf::get_u32(stream, &end))
    return 0;
  // Inserts count their definition's uses as they are read.
  d.uses = 0;
  d.extents[0] = D_POINT{box[0], box[1], box[2]};
  d.extents[1] = D_POINT{box[3], box[4], box[5]};
  d.state = BLOCK_IN_USE;
  d.attr_set = static_cast<std::int32_t>(scene_map_shared(set));
  if (d.attr_set) attr_add_ref(d.attr_set, 1);
  if (d.flags & BLOCK_FROM_FILE) {
    // An external definition's members lie in its own file: its end is here.
    if (end != bfs_tell(stream)) return scene_read_damaged(SCENE_PART_BLOCK_DEFS);
    scene_file_state.scene_reader.pending_externals = 1;
  } else {
    if (end < bfs_tell(stream)) return scene_read_damaged(SCENE_PART_BLOCK_DEFS);
    if (!scene_read_room(stream, end - bfs_tell(stream), 1) || !scene_read_room(stream, members, 6)) return 0;
    int ok = 1;
    {
      // Holds the member reads to this definition's part of the stream. The inner braces end the
      // bound before the position is compared with end.
      const SceneReadBound bound(end, SCENE_PART_BLOCK_DEFS);
      for (std::uint32_t i = 0; i < members && ok; ++i) {
        ENT_HEADER* e = nullptr;
        ok = scene_read_object(stream, &e) && e;
        if (ok) lst_append_in_slot(0, &d.members, e);
      }
    }
    // The members end where the definition says.
    if (ok && bfs_tell(stream) != end) ok = scene_read_damaged(SCENE_PART_BLOCK_DEFS);
    // Until the append the members belong to the local definition, so a failure has to destroy
    // them here; afterwards the table owns them.
    if (!ok) {
      obj_destroy_list(&d.members);
      return 0;
    }
  }
  if (!scene_state.block_table.element_size) barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
  if (!barr_append(&scene_state.block_table, &d)) {
    obj_destroy_list(&d.members);
    return 0;
  }
  return 1;
}

// Asks for 65 bytes per definition before reading any, so a count of 1000 needs 65000 bytes. After
// a failure the definitions appended so far remain in the table.
int scene_read_block_defs(BFS* stream, const char*) {
  std::uint32_t count = 0;
  // The smallest definition: a name byte, flags, uses, box, byte and three numbers.
  if (!sf::get_u32(stream, &count) || !scene_read_room(stream, count, 1 + 1 + 2 + 48 + 1 + 12)) return 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!scene_read_block_def(stream)) return 0;
  return 1;
}

// Loads the files of this body's external definitions, from block_base up to the end taken before
// the first nested load. Returns 0 only when the user cancels.
int scene_load_externals() {
  using namespace scene_read_sections_detail;
  // Definitions that nested loads append are theirs.
  const std::int32_t end = scene_state.block_table.count;
  for (std::int32_t i = scene_file_state.scene_reader.block_base; i < end; ++i) {
    const BLOCK_DEF* d = block_at(i);
    // Definitions that already have members are passed over, so none is loaded twice.
    if (!d || !(d->flags & BLOCK_FROM_FILE) || d->members.first) continue;
    if (!load_external(i)) return 0;
  }
  return 1;
}

// Drops the reference scene_read_pool put on each entry from base on. It belongs after the objects
// have taken references of their own, or their shapes would go with it.
void scene_pool_release_load_refs(std::int32_t base) {
  for (std::int32_t i = base; i < solid_state.brep_streams.count; ++i) brep_stream_release(i);
}

// An empty file counts as readable; a null or empty path, a missing file and a folder do not. The
// file is not opened.
int scene_file_readable(const char* path) {
  return path && *path && file_size_of_name(path) >= 0 && !file_find_folder(path);
}

// Returns 1 only for something that exists and is no regular file, such as a folder or a pipe. A
// missing file gives 0, so 0 does not prove that the file is there.
int scene_file_not_regular(const char* path) {
  struct stat st {};
  const std::string native = file_native_name(path);
  return !native.empty() && stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// realpath needs an existing file; for any other path the native spelling is returned, so two
// spellings of a missing file stay different. The buffer comes from realpath's own malloc, hence
// std::free.
std::string scene_file_canonical(const char* path) {
  const std::string native = plat::path_to_native(path ? path : "");
  char* real = realpath(native.c_str(), nullptr);
  if (!real) return native;
  std::string out(real);
  std::free(real);
  return out;
}

// The chain of files being loaded, for the cycle check of external definitions.
void scene_load_chain_push(const char* path) {
  scene_read_sections_detail::load_chain().push_back(scene_file_canonical(path));
}
// Must match one earlier push; popping an empty chain is undefined.
void scene_load_chain_pop() { scene_read_sections_detail::load_chain().pop_back(); }

// The folder of the innermost file being loaded, or an empty text when none is.
std::string scene_load_folder() {
  const auto& chain = scene_read_sections_detail::load_chain();
  return chain.empty() ? std::string() : plat::path_folder(chain.back());
}

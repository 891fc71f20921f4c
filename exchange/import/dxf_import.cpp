/*
 * Reads a DXF drawing, text or binary, from a stream and appends the objects it makes to the
 * caller's list. dxf_import tells the two forms apart by the leading bytes, walks the sections in
 * file order and hands the known ones to their readers. These pull code and value pairs through
 * dxf_read_group into the shared record dxf_group_current. The stream, the elevation, one
 * pushed-back code and the stop flag live in dxf_rs, so one import runs at a time. After an error
 * or a break further group reads answer 0 and the callers unwind.
 */
#include "exchange/import/dxf_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/break_check.h"
#include "core/containers/barr.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "exchange/import/text_lines.h"
#include "frame/bars/progress.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/blockdefs.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/import/dxf_common.h"
#include "scene/import/dxf_entities.h"
#include "scene/import/dxf_groups.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"

namespace {

constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // and its NUL: 22 bytes
constexpr int kSentinelSize = 22;
constexpr int kBadCode = 12577, kReadFailed = 12578, kBreak = 13003, kDxfTitle = 5004;
// The text of DXF_GROUP must hold at least this many bytes, because dx_binary_text writes up to
// this limit. The NUL is included, so a binary string may have 257 characters.
constexpr int kTextRoom = 258;
// Groups between two looks at the progress display and the break keys.
constexpr unsigned kPollEvery = 256;

// Set afresh at the start and at the end of dxf_import. Without a stream dxf_read_group answers 0.
struct DxfReadState {
  BFS* s = nullptr;
  bool binary = false;
  // True when binary codes take two bytes; otherwise they take one, with 255 as an escape to a
  // two-byte code.
  bool wide_codes = false;
  // Unscaled z from the entity's code 38. It stands in for a missing z in the points that follow
  // and goes back to 0 at a code 0 group.
  double elevation = 0;
  int pushed = 0;  // code + 10000, 0 when none
  int level = -1;
  unsigned polls = 0;
  // Set by an error, a user break or the end of the file, and tested before a group is read.
  bool stopped = false;
  std::string line;
};
DxfReadState dxf_rs;

// The text cut to the room (a NUL always written).
void dx_copy(char* out, std::size_t room, const char* text) {
  // One byte is kept for the NUL, so room must be at least 1; a 0 would wrap around.
  const std::size_t n = strnlen(text, room - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The code must be tested too: binary number groups leave g->text alone, so it can still hold the
// text of an earlier group.
bool dx_is(const DXF_GROUP* g, const char* name) { return g->code == 0 && std::strcmp(g->text, name) == 0; }

// found: the code or text that is wrong, when there is one to show.
void dx_fail(int id, const std::string& found = std::string()) {
  // Just the first error is shown; failures met while the callers unwind stay quiet.
  if (!dxf_rs.stopped) dxf_report_error(id, found.c_str());
  dxf_rs.stopped = true;
}

// ASCII: the next line, its trailing blanks removed (leading ones too for codes).
bool dx_text_line(DXF_GROUP* g, std::string& out) {
  if (!imp_read_line(dxf_rs.s, out)) return false;
  ++g->line;
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return true;
}

bool dx_bytes(void* out, std::uint32_t n) { return bfs_read(dxf_rs.s, out, n) == n; }

// Least significant byte first: the bytes 10 27 (hex) give 2710 hex, 10000. n may be at most 4,
// and callers cast to the signed type of the same width to get the sign back.
std::uint32_t dx_le(const std::uint8_t* b, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

// The code of the next group; -1 after a failed read (reported).
int dx_read_code(DXF_GROUP* g) {
  // A code pushed back by dx_read_point comes first. Its value is still unread, so the stream
  // already stands at that value.
  if (dxf_rs.pushed) {
    const int code = dxf_rs.pushed - 10000;
    dxf_rs.pushed = 0;
    return code;
  }
  if (!dxf_rs.binary) {
    // -2 means that no further code was there. dxf_read_group takes this as a quiet end, while
    // dx_read_point reports it where a y is due.
    if (!dx_text_line(g, dxf_rs.line)) return -2;
    const char* t = dxf_rs.line.c_str();
    char* end = nullptr;
    const long code = std::strtol(t, &end, 10);
    while (*end == ' ') ++end;
    // The whole line has to be a number: "  62" passes, since strtol skips leading blanks, but
    // "62x" and an empty line do not.
    if (end == t || *end) {
      dx_fail(kReadFailed, dxf_rs.line);
      return -1;
    }
    if (code < 0 || code > 0x7FFFFFFF) {
      dx_fail(kBadCode, dxf_rs.line);
      return -1;
    }
    return static_cast<int>(code);
  }
  std::uint8_t b[2];
  if (!dx_bytes(b, 1)) return -2;
  if (dxf_rs.wide_codes) {
    if (!dx_bytes(b + 1, 1)) {
      dx_fail(kReadFailed);
      return -1;
    }
    const auto code = static_cast<std::int16_t>(dx_le(b, 2));
    if (code < 0) {
      dx_fail(kBadCode, std::to_string(code));
      return -1;
    }
    return code;
  }
  // 0 to 254 stand for themselves, and 255 announces a two-byte code: FF F1 03 gives 3F1 hex, code
  // 1009.
  if (b[0] != 255) return b[0];
  if (!dx_bytes(b, 2)) {
    dx_fail(kReadFailed);
    return -1;
  }
  const auto code = static_cast<std::int16_t>(dx_le(b, 2));
  if (code < 0) {
    dx_fail(kBadCode, std::to_string(code));
    return -1;
  }
  return code;
}

// Binary: a zero-terminated string of at most kTextRoom bytes into out.
bool dx_binary_text(char* out) {
  // Without a NUL inside the room the read fails, so a true answer means that out is terminated.
  for (int n = 0; n < kTextRoom; ++n) {
    const int c = imp_next_byte(dxf_rs.s);
    if (c < 0) return false;
    out[n] = static_cast<char>(c);
    if (c == 0) return true;
  }
  return false;
}

// The value of the code: binary by the code's kind, ASCII the line. The
// number of an ASCII value is left in the text; real/integer out for binary.
bool dx_read_value(DXF_GROUP* g, int code, double* real, std::int64_t* integer) {
  *real = 0;
  *integer = 0;
  if (!dxf_rs.binary) {
    if (!dx_text_line(g, dxf_rs.line)) return false;
    // A longer line is cut to the size of the text. The whole line has been consumed, so the next
    // group still starts in step.
    std::snprintf(g->text, sizeof g->text, "%s", dxf_rs.line.c_str());
    return true;
  }
  std::uint8_t b[256];
  switch (dxf_group_value_kind(code)) {
    case DXF_VALUE_REAL: {
      if (!dx_bytes(b, 8)) return false;
      std::uint64_t u = 0;
      // Assembled as an integer and copied bit by bit, so the result does not depend on the
      // machine's byte order.
      for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
      std::memcpy(real, &u, 8);
      return true;
    }
    case DXF_VALUE_INT16:
      if (!dx_bytes(b, 2)) return false;
      *integer = static_cast<std::int16_t>(dx_le(b, 2));
      return true;
    case DXF_VALUE_INT32:
      if (!dx_bytes(b, 4)) return false;
      *integer = static_cast<std::int32_t>(dx_le(b, 4));
      return true;
    // All 8 bytes are consumed to stay in step; the value is taken from the low four as a signed
    // number.
    case DXF_VALUE_INT64:
      if (!dx_bytes(b, 8)) return false;
      *integer = static_cast<std::int32_t>(dx_le(b, 4));
      return true;
    case DXF_VALUE_INT8:
      if (!dx_bytes(b, 1)) return false;
      *integer = static_cast<std::int8_t>(b[0]);
      return true;
    case DXF_VALUE_CHUNK:
      g->text[0] = '\0';
      // A length byte and that many data bytes: at most 255 after the length, which just fits b.
      // The data is passed over and the text stays empty.
      return dx_bytes(b, 1) && (b[0] == 0 || dx_bytes(b + 1, b[0]));
    default:
      return dx_binary_text(g->text);
  }
}

// For a text file the value is parsed from g->text here; text that does not start with a number
// gives 0.
double dx_number(const DXF_GROUP* g, double binary_value) {
  return dxf_rs.binary ? binary_value : std::strtod(g->text, nullptr);
}
std::int64_t dx_integer(const DXF_GROUP* g, std::int64_t binary_value) {
  return dxf_rs.binary ? binary_value : std::strtoll(g->text, nullptr, 10);
}
// Import rounding happens in dxf_parse_coord, so it applies to text files; a binary double is
// taken as it is.
double dx_coord(const DXF_GROUP* g, double binary_value) {
  return dxf_rs.binary ? binary_value : dxf_parse_coord(g->text);
}

bool dx_in(int code, int a, int b) { return code >= a && code <= b; }

// x, y and optional z of a point whose x group is read; false reported.
bool dx_read_point(DXF_GROUP* g, int code, double x) {
  const double* scale = import_settings.scale;
  g->point.x = x * scale[0];
  double real;
  std::int64_t integer;
  const int cy = dx_read_code(g);
  if (cy == -1) return false;
  // The y code is the x code plus 10 and the z code plus 20, as in 10, 20, 30 or 11, 21, 31. A y
  // has to follow at once.
  if (cy != code + 10) {
    dx_fail(cy == -2 ? kReadFailed : kBadCode, cy == -2 ? std::string() : std::to_string(cy));
    return false;
  }
  if (!dx_read_value(g, cy, &real, &integer)) {
    dx_fail(kReadFailed);
    return false;
  }
  g->point.y = dx_coord(g, real) * scale[1];
  const int cz = dx_read_code(g);
  if (cz == -1) return false;
  // A point may lack its z. With codes 10, 20, 62 the elevation serves as z and 62 is pushed back
  // for the next group. At the end of the file nothing is pushed and the point still counts.
  double z = dxf_rs.elevation;
  if (cz == code + 20) {
    if (!dx_read_value(g, cz, &real, &integer)) {
      dx_fail(kReadFailed);
      return false;
    }
    z = dx_coord(g, real);
  } else if (cz >= 0) {
    dxf_rs.pushed = cz + 10000;
  }
  g->point.z = z * scale[2];
  return true;
}

// --- Layers and line types ------------------------------------------------

int dx_line_type_number(const char* name) {
  // Looks the name up in the scene's line type list, by exact comparison. 0, the answer for
  // CONTINUOUS, also serves when the list or the name is not there.
  if (std::strcmp(name, "CONTINUOUS") == 0) return 0;
  const DRAFT_INFO* d = drafting_state.draft_info;
  if (!d || !d->indexes[DRAFT_LIST_LINETYPES - DRAFT_LIST_ARROWS]) return 0;
  std::vector<std::uint8_t> item(DRAFT_WORK_SIZE);
  for (std::int32_t i = 0; i < d->lists[DRAFT_LIST_LINETYPES].count; ++i) {
    std::int32_t length = 0;
    draft_get_item(DRAFT_LIST_LINETYPES, i, item.data(), &length);
    // The name fills the first DRAFT_NAME_SIZE bytes of an item. An item with nothing after it is
    // passed over, and the NUL set below keeps strcmp inside the name.
    if (length <= DRAFT_NAME_SIZE) continue;
    item[DRAFT_NAME_SIZE - 1] = 0;
    if (std::strcmp(reinterpret_cast<const char*>(item.data()), name) == 0) return i;
  }
  return 0;
}

// Also called after a failed read, so that the faces gathered until then still become meshes. The
// array is freed either way.
void dx_faces_finish(BARR* faces, ENT_LIST* list, int* ok) {
  if (faces->count > 0 && !dxf_faces_to_meshes(faces, list)) *ok = 0;
  barr_free(faces);
}

// Reads before it tests, so a current code 0 group is left behind and the next one becomes
// current.
bool dx_skip_to_code0(DXF_GROUP* g) {
  do {
    if (!dxf_read_group(g)) return false;
  } while (g->code != 0);
  return true;
}

}  // namespace

// colour is written just when a layer record is found, so callers must put their default there
// first.
int dxf_entity_layer(const char* name, int* colour) {
  if (import_settings.into_current_layer) return layer_current();
  const int found = layer_find(name);
  if (found < 0) return 0;
  if (const LAYER_RECORD* l = layer_at(&layer_table, found)) *colour = l->colour;
  return found;
}

double dxf_parse_coord(const char* text) {
  if (!import_rounding.round) return std::strtod(text, nullptr);
  const std::int16_t n = import_rounding.decimals;
  // Rounded on the digits: "1.005" at 2 decimals is 1.01, which the double
  // nearest to 1.005 (1.00499...) would not give.
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  std::string sign, whole, fraction;
  if (*p == '-' || *p == '+') sign = *p++;
  while (*p >= '0' && *p <= '9') whole += *p++;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') fraction += *p++;
  }
  while (*p == ' ') ++p;
  // Anything left after the plain digits, such as the exponent of "1.5E3", cannot be rounded digit
  // by digit, so the double is rounded instead.
  if (*p || n < 0 || (whole.empty() && fraction.empty()))
    return math_round_decimals(std::strtod(text, nullptr), n);
  if (fraction.size() <= static_cast<std::size_t>(n)) return std::strtod(text, nullptr);
  std::string digits = (whole.empty() ? "0" : whole) + fraction.substr(0, static_cast<std::size_t>(n));
  // The first dropped digit decides, and a carry runs left through the nines. "9.996" at 2
  // decimals has the digits 999 and drops 6: 999 turns to 000, a 1 goes in front, and the point
  // before the last two digits gives 10.00. The sign is kept apart, so halves go away from zero.
  if (fraction[static_cast<std::size_t>(n)] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
    if (i < 0) digits.insert(digits.begin(), '1');
    else ++digits[static_cast<std::size_t>(i)];
  }
  const std::size_t cut = digits.size() - static_cast<std::size_t>(n);
  const std::string rounded = sign + digits.substr(0, cut) + "." + digits.substr(cut);
  return std::strtod(rounded.c_str(), nullptr);
}

int dxf_read_group(DXF_GROUP* g) {
  if (dxf_rs.stopped || !dxf_rs.s) return 0;
  if (++dxf_rs.polls % kPollEvery == 0) {
    if (dxf_rs.level >= 0) progress_step(dxf_rs.level, static_cast<std::int32_t>(bfs_tell(dxf_rs.s)));
    if (user_break_check()) {
      msg_show(kBreak, nullptr, 0);
      // The break has its own message; with the flag set, dx_fail adds none.
      dxf_rs.stopped = true;
      return 0;
    }
  }
  const int code = dx_read_code(g);
  if (code == -1) return 0;
  if (code == -2) {
    // The end of the file where a group starts ends the reading quietly.
    dxf_rs.stopped = true;
    return 0;
  }
  g->code = code;
  double real;
  std::int64_t integer;
  // The value is read whatever the code, so codes not listed below are consumed too and the reader
  // stays in step.
  if (!dx_read_value(g, code, &real, &integer)) {
    dx_fail(kReadFailed);
    return 0;
  }
  // These codes carry text, which is already in place. A code 0 starts something new, so the
  // elevation of the entity before must not reach it.
  if (dx_in(code, 0, 9) || dx_in(code, 999, 1009)) {
    if (code == 0) dxf_rs.elevation = 0;
    return 1;
  }
  // One call takes in the x, y and z groups, so the readers see a whole point under its x code.
  if (dx_in(code, 10, 19) || dx_in(code, 210, 219)) return dx_read_point(g, code, dx_coord(g, real)) ? 1 : 0;
  if (dx_in(code, 38, 49)) {
    g->real2_value = dx_number(g, real);
    if (code == 38) dxf_rs.elevation = g->real2_value;
  } else if (dx_in(code, 50, 59) || dx_in(code, 140, 147) || dx_in(code, 1010, 1059)) {
    g->real_value = dx_number(g, real);
  } else if (dx_in(code, 70, 79)) {
    g->flags_value = static_cast<std::int16_t>(dx_integer(g, integer));
  } else if (dx_in(code, 60, 69) || dx_in(code, 170, 179) || dx_in(code, 270, 289) || dx_in(code, 1060, 1079)) {
    g->int_value = static_cast<std::int16_t>(dx_integer(g, integer));
  }
  return 1;
}

// Sets the geometry tolerance from the drawing's extents. A variable is a code 9 name followed by
// its value, so pending remembers which corner the next point belongs to, and another name clears
// it.
int dxf_read_header() {
  DXF_GROUP* g = dxf_group_current;
  D_POINT corner[2] = {};
  int pending = -1;
  for (;;) {
    if (!dxf_read_group(g)) return 0;
    if (dx_is(g, "ENDSEC")) break;
    if (g->code == 9) pending = std::strcmp(g->text, "$EXTMIN") == 0 ? 0 : std::strcmp(g->text, "$EXTMAX") == 0 ? 1 : -1;
    else if (g->code == 10 && pending >= 0) {
      corner[pending] = g->point;
      pending = -1;
    }
  }
  // A reversed z range is taken as flat. When the maximum x is not above the minimum, as without
  // extents, the tolerance stays as it was.
  if (corner[1].z < corner[0].z) corner[0].z = corner[1].z = 0;
  if (corner[1].x > corner[0].x) geo_set_tolerance_by_extents(&corner[0], &corner[1]);
  return 1;
}

// A layer is complete when the next code 0 group arrives, so it is added at the top of the loop
// and not where its groups are read. Entries of other tables are passed over.
int dxf_read_tables() {
  DXF_GROUP* g = dxf_group_current;
  bool layer_table_open = false, entry = false;
  char name[32] = "";
  int colour = 0, line_type = 0;
  bool make_layers = !import_settings.into_current_layer;
  for (;;) {
    if (!dxf_read_group(g)) return 0;
    if (g->code == 0) {
      if (entry && make_layers && name[0]) {
        // After a layer that cannot be added no more are tried, but the section is still read to
        // its end so that the next one can follow.
        if (layer_add(name, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(line_type), 1, 0) == -1)
          make_layers = false;
      }
      entry = false;
      if (dx_is(g, "ENDSEC")) return 1;
      if (dx_is(g, "TABLE")) {
        if (!dxf_read_group(g)) return 0;
        layer_table_open = g->code == 2 && std::strcmp(g->text, "LAYER") == 0;
      } else if (dx_is(g, "ENDTAB")) {
        layer_table_open = false;
      } else if (layer_table_open && dx_is(g, "LAYER")) {
        entry = true;
        name[0] = '\0';
        colour = scene_state.ent_defaults.colour;
        line_type = 0;
      }
      continue;
    }
    if (!entry) continue;
    // DXF marks a layer that is off by a negative colour number, so the sign is dropped: -3 gives
    // colour 3.
    if (g->code == 2) dx_copy(name, sizeof name, g->text);
    else if (g->code == 6) line_type = dx_line_type_number(g->text);
    else if (g->code == 62) colour = dxf_colour_to_index(static_cast<std::int16_t>(std::abs(g->int_value)));
  }
}

int dxf_read_blocks(std::int32_t first_block) {
  DXF_GROUP* g = dxf_group_current;
  if (!dxf_read_group(g)) return 0;
  for (;;) {
    if (dx_is(g, "ENDSEC")) return 1;
    if (!dx_is(g, "BLOCK")) {
      if (!dxf_read_group(g)) return 0;
      continue;
    }
    char name[257] = "";
    D_POINT base{};
    int flags = 0;
    if (!dxf_read_group(g)) return 0;
    while (g->code != 0) {
      if (g->code == 2) dx_copy(name, sizeof name, g->text);
      else if (g->code == 10) base = g->point;
      else if (g->code == 70) flags = g->flags_value;
      if (!dxf_read_group(g)) return 0;
    }
    // External references are not stored (their INSERTs then find no block).
    if ((flags & (4 | 16 | 32)) && !(flags & 64)) {
      // With flags 4 the block is skipped, while 68 (4 + 64) is stored like an ordinary one.
      // ENDSEC ends the skip too, so it cannot run into the next section.
      while (!dx_is(g, "ENDBLK") && !dx_is(g, "ENDSEC"))
        if (!dxf_read_group(g)) return 0;
      if (dx_is(g, "ENDBLK") && !dx_skip_to_code0(g)) return 0;
      continue;
    }
    ENT_LIST members;
    lst_init(&members);
    // The loop above stopped on the first member's code 0 group, hence first_read 1. The result is
    // tested after the members are stored, so a block cut short keeps what was read.
    const int read = dxf_read_entities(&members, first_block, 1);
    if (members.first) {
      MAT4 to_base;
      mat4_identity(&to_base);
      // Moves the base point to the origin: with base (10, 5, 0), the point (12, 5, 0) goes to (2,
      // 0, 0).
      const D_POINT back{-base.x, -base.y, -base.z};
      mat4_translate(&to_base, &back);
      std::int32_t index = BLOCKDEF_APPEND;
      if (!blockdef_create(&members, name, &to_base, 0, &index)) {
        obj_destroy_list(&members);
        return 0;
      }
    }
    if (!read) return 0;
    // The groups of ENDBLK itself.
    if (dx_is(g, "ENDBLK") && !dx_skip_to_code0(g)) return 0;
  }
}

// The loop picks the converter by the current group, so a converter must return with the next code
// 0 group current, as dxf_read_point does. ENDBLK, ENDSEC or EOF ends the loop and stays current
// for the caller.
int dxf_read_entities(ENT_LIST* list, std::int32_t first_block, int first_read) {
  DXF_GROUP* g = dxf_group_current;
  if (!first_read && !dxf_read_group(g)) return 0;
  // 3DFACE and SOLID put their faces here; they become meshes together once the loop is over.
  BARR faces;
  barr_init(&faces, sizeof(DXF_FACE));
  int ok = 1;
  for (;;) {
    if (g->code != 0) {
      if (!dxf_read_group(g)) {
        ok = 0;
        break;
      }
      continue;
    }
    const char* n = g->text;
    if (!std::strcmp(n, "ENDBLK") || !std::strcmp(n, "ENDSEC") || !std::strcmp(n, "EOF")) break;
    int r;
    if (!std::strcmp(n, "POINT")) r = dxf_read_point(list);
    else if (!std::strcmp(n, "LINE") || !std::strcmp(n, "3DLINE")) r = dxf_import_line(list);
    else if (!std::strcmp(n, "CIRCLE")) r = dxf_import_circle(list);
    else if (!std::strcmp(n, "ARC")) r = dxf_import_arc(list);
    else if (!std::strcmp(n, "TEXT")) r = dxf_import_text(list);
    else if (!std::strcmp(n, "POLYLINE")) r = dxf_import_polyline(list);
    else if (!std::strcmp(n, "INSERT")) r = dxf_import_insert(list, first_block);
    else if (!std::strcmp(n, "3DFACE")) r = dxf_import_3dface(&faces);
    else if (!std::strcmp(n, "SOLID")) r = dxf_import_solid(list, &faces);
    else if (!std::strcmp(n, "DIMENSION")) r = dxf_read_dimension(list, first_block);
    else r = dx_skip_to_code0(g) ? 1 : 0;
    if (!r) {
      ok = 0;
      break;
    }
  }
  dx_faces_finish(&faces, list, &ok);
  return ok;
}

// The layer group brings the layer's colour and a code 62 sets its own, so the later of the two
// wins. Without a code 10 the point lies at the origin.
int dxf_read_point(ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  int colour = scene_state.ent_defaults.colour;
  int layer = import_settings.into_current_layer ? layer_current() : 0;
  D_POINT at{};
  for (;;) {
    if (!dxf_read_group(g)) return 0;
    if (g->code == 0) break;
    if (g->code == 8) layer = dxf_entity_layer(g->text, &colour);
    else if (g->code == 10) at = g->point;
    else if (g->code == 62) colour = dxf_colour_to_index(g->int_value);
  }
  return dxf_make_entity(OT_POINT, colour, layer, &at, list, 0, nullptr, 0, 0, 0);
}

std::int32_t dxf_import(BFS* stream, ENT_LIST* list) {
  std::uint8_t head[kSentinelSize];
  stream->quiet_eof = 1;
  // A stream shorter than the sentinel yields nothing, even if it is text.
  if (bfs_read(stream, head, kSentinelSize) != kSentinelSize) return 0;
  dxf_rs = DxfReadState{};
  dxf_rs.s = stream;
  if (std::memcmp(head, kSentinel, kSentinelSize) == 0) {
    dxf_rs.binary = true;
    std::uint8_t two[2];
    // The first group is code 0 with the text SECTION. Two-byte codes start 00 00, one-byte codes
    // 00 and then the letter S, so a zero second byte means wide codes.
    if (bfs_read(stream, two, 2) == 2) dxf_rs.wide_codes = two[1] == 0;
    bfs_seek(stream, kSentinelSize);
  } else {
    bfs_seek(stream, 0);
  }
  const std::int32_t before = list->count;
  // The blocks present before the import; the converters receive it to tell this import's blocks
  // from older ones.
  const std::int32_t first_block = scene_state.block_table.count;
  auto* g = static_cast<DXF_GROUP*>(std::calloc(1, sizeof(DXF_GROUP)));
  if (!g) return 0;
  g->stream = stream;
  g->binary = dxf_rs.binary ? 1 : 0;
  mat4_identity(&g->ocs);
  mat4_identity(&g->ocs_inverse);
  // The previous record is put back at the end and g is freed, so no pointer to g may outlive the
  // import.
  DXF_GROUP* saved = dxf_group_current;
  dxf_group_current = g;
  std::uint32_t size = 0;
  {
    const std::uint32_t here = bfs_tell(stream);
    bfs_seek(stream, -1);
    size = bfs_tell(stream);
    bfs_seek(stream, here);
  }
  dxf_rs.level = progress_begin(txt_res_field(kDxfTitle, 0), static_cast<std::int32_t>(size), nullptr);
  g->progress = dxf_rs.level;
  // Unknown sections need no reader: their groups pass here one by one until the next SECTION. A
  // failed section ends the loop, and the objects already in the list still count.
  while (dxf_read_group(g)) {
    if (dx_is(g, "EOF")) break;
    if (!dx_is(g, "SECTION")) continue;
    if (!dxf_read_group(g)) break;
    if (g->code != 2) continue;
    int ok = 1;
    if (!std::strcmp(g->text, "HEADER")) ok = dxf_read_header();
    else if (!std::strcmp(g->text, "TABLES")) ok = dxf_read_tables();
    else if (!std::strcmp(g->text, "BLOCKS")) ok = dxf_read_blocks(first_block);
    else if (!std::strcmp(g->text, "ENTITIES")) ok = dxf_read_entities(list, first_block, 0);
    if (!ok) break;
  }
  if (dxf_rs.level >= 0 && dxf_rs.level < 6) progress_end(dxf_rs.level, static_cast<std::int32_t>(size));
  dxf_group_current = saved;
  std::free(g);
  dxf_rs = DxfReadState{};
  return list->count - before;
}

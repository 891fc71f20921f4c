/*
 * Reads an IGES file of 80-column lines and converts its entities into scene objects. ig_run takes
 * the sections in their fixed order: the Global section sets delimiters and units, the Directory
 * fills ctx->entries, and the Parameter section is converted entry by entry. Delayed colours and
 * the check of the closing line come last. The steps share one IGES_CTX, whose line is the one
 * last read. iges_read_line checks the numbering and signals a new section, and the exchange_param
 * functions take single values from the current line.
 */
#include "exchange/import/iges_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/alloc/alloc.h"
#include "core/containers/barr.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "exchange/import/text_lines.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_record.h"
#include "scene/import/iges_entities.h"
#include "scene/model/scene_model.h"

namespace {

// Columns 1 to 72 carry data, column 73 the section letter and columns 74 to 80 the line's number
// within its section.
constexpr int kColumns = 80, kFreeColumns = 72;
constexpr int kShow = 13001, kErrors = 12687, kNumbering = 12688, kOrder = 12689, kTerminate = 12690,
              kLineEnd = 12691, kBadEntry = 12693, kCount = 12694, kUnsupported = 12695, kVersion = 12696;
constexpr int kGlobalCount = 26;
// Millimetres per file unit, indexed by the unit flag less 1: flag 1 is the inch (25.4), flag 4
// the foot (304.8).
constexpr double kUnitFactors[11] = {25.4, 1.0, 1.0, 304.8, 1609344.0, 1000.0, 1000000.0, 0.0254, 0.001, 10.0, 0.0000254};
constexpr std::int32_t kColourMap[8] = {0, 12, 10, 9, 14, 13, 11, 15};

// An object that refers to a colour entity without data so far. colour keeps the negative
// directory number; the object is not owned.
struct IgesDeferred {
  ENT_HEADER* object;
  std::int32_t colour;
};

// The slots follow the order in which ig_check_terminate compares the sections. T has no slot, so
// the closing line is not stored.
int ig_section_slot(char section) {
  switch (section) {
    case 'S': return 0;
    case 'G': return 1;
    case 'D': return 2;
    case 'P': return 3;
    default: return -1;
  }
}

// A directory line is a row of 8-column fields: index 2 takes the characters 16 to 23. A blank
// field gives 0.
std::int32_t ig_field(const char* line, int index) {
  char f[9];
  std::memcpy(f, line + 8 * index, 8);
  f[8] = '\0';
  return static_cast<std::int32_t>(std::strtol(f, nullptr, 10));
}

// The copy is needed because neighbouring columns may hold digits too. length may be at most 15.
std::int32_t ig_number(const char* text, int length) {
  char f[16];
  std::memcpy(f, text, static_cast<std::size_t>(length));
  f[length] = '\0';
  return static_cast<std::int32_t>(std::strtol(f, nullptr, 10));
}

// The delimiters come from the context at each test, since the first two Global parameters can
// change them while the section is being read.
bool ig_at_delimiter(const IGES_CTX* ctx, int pos) {
  const char c = ctx->line[pos];
  return c == ctx->parameter_delimiter[0] || c == ctx->record_delimiter[0];
}

// The characters of a number up to a delimiter, a blank or column 72.
std::string ig_token(IGES_CTX* ctx, int* pos) {
  std::string t;
  int p = *pos;
  while (p < kFreeColumns && !ig_at_delimiter(ctx, p) && ctx->line[p] != ' ') t.push_back(ctx->line[p++]);
  *pos = p;
  return t;
}

void ig_show_field(int field, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, txt_res_field(kErrors, field), a, b, c);
  msg_show(kShow, text, 0);
}

// One Global parameter into its field of the context.
bool ig_read_global(IGES_CTX* ctx, int index, int* pos) {
  char* texts[] = {ctx->parameter_delimiter, ctx->record_delimiter, ctx->sender, ctx->file_name,
                   ctx->system_id, ctx->preprocessor};
  std::int32_t* numbers[] = {&ctx->integer_bits, &ctx->single_magnitude, &ctx->single_significance,
                             &ctx->double_magnitude, &ctx->double_significance};
  switch (index) {
    case 0:
    case 1: {
      char d[2] = "";
      if (!exchange_param_text(ctx, pos, d, 1)) return false;
      // An empty parameter keeps the default delimiter. The two bytes are the character and its
      // NUL, and the new delimiter applies from the next test on.
      if (d[0]) std::memcpy(texts[index], d, 2);
      return true;
    }
    case 2: case 3: case 4: case 5: return exchange_param_text(ctx, pos, texts[index], 80);
    case 6: case 7: case 8: case 9: case 10: return exchange_param_value(ctx, pos, numbers[index - 6]);
    case 11: return exchange_param_text(ctx, pos, ctx->receiver, 80);
    case 12: return exchange_param_double(ctx, pos, &ctx->model_scale);
    case 13: return exchange_param_value(ctx, pos, &ctx->unit_flag);
    case 14: return exchange_param_text(ctx, pos, ctx->unit_name, 80);
    case 15: return exchange_param_value(ctx, pos, &ctx->weight_gradations);
    case 16: return exchange_param_double(ctx, pos, &ctx->max_weight);
    case 17: return exchange_param_text(ctx, pos, ctx->file_date, 80);
    case 18: return exchange_param_double(ctx, pos, &ctx->resolution);
    case 19: return exchange_param_double(ctx, pos, &ctx->max_coordinate);
    case 20: return exchange_param_text(ctx, pos, ctx->author, 80);
    case 21: return exchange_param_text(ctx, pos, ctx->organisation, 80);
    case 22: return exchange_param_value(ctx, pos, &ctx->version);
    case 23: return exchange_param_value(ctx, pos, &ctx->drafting_standard);
    case 24: return exchange_param_text(ctx, pos, ctx->model_date, 80);
    default: return exchange_param_text(ctx, pos, ctx->protocol, 80);
  }
}

// The Global section from its first line: 1 the D section starts, 0 stop.
int ig_read_global_section(IGES_CTX* ctx) {
  // In "1H,,1H;," the first parameter ends at position 3, the comma there is stepped over, and the
  // second runs from 4 to 7.
  int pos = 0, index = 0;
  bool done = false;
  for (;;) {
    while (!done && pos < kFreeColumns && ctx->line[pos] == ' ') ++pos;
    // After the record delimiter the rest of the section is read without being parsed, until the D
    // section begins.
    if (done || pos >= kFreeColumns) {
      const int r = iges_read_line(ctx);
      if (r == 2) return 0;
      if (r == 1) {
        if (ctx->section == 'D') return 1;
        iges_report_line(ctx, kOrder);
        return 0;
      }
      pos = 0;
      continue;
    }
    if (index >= kGlobalCount || !ig_read_global(ctx, index++, &pos)) {
      iges_report_line(ctx, kBadEntry);
      return 0;
    }
    // The value reached column 72, so its delimiter is expected on the next line. A new section
    // here would cut the record short and is an error.
    if (pos >= kFreeColumns) {
      const int r = iges_read_line(ctx);
      if (r != 0) {
        if (r == 1) iges_report_line(ctx, kBadEntry);
        return 0;
      }
      pos = 0;
    }
    while (pos < kFreeColumns && ctx->line[pos] == ' ') ++pos;
    // The parameter delimiter first: right after "1H;" the old record
    // delimiter ";" is the new parameter delimiter.
    if (pos < kFreeColumns && ctx->line[pos] == ctx->parameter_delimiter[0]) ++pos;
    else if (pos < kFreeColumns && ctx->line[pos] == ctx->record_delimiter[0]) done = true;
  }
}

void ig_show_version(const IGES_CTX* ctx) {
  std::string text = txt_res_field(kVersion, 0);
  const int fields = txt_res_field_count(kVersion);
  // Field 0 is the lead-in, field 1 a format for other numbers, and version n has field n + 1:
  // version 4 needs field 5 to exist.
  if (ctx->version >= 1 && ctx->version + 1 < fields) {
    text += txt_res_field(kVersion, ctx->version + 1);
  } else {
    char t[128];
    std::snprintf(t, sizeof t, txt_res_field(kVersion, 1), ctx->version);
    text += t;
  }
  msg_show(kShow, text.c_str(), 1);
}

void ig_set_units(IGES_CTX* ctx) {
  mat4_identity(&ctx->import_matrix);
  const std::int32_t f = ctx->unit_flag;
  if (f >= 1 && f <= 11) {
    const double unit = scene_unit_mm_get();
    // From file units to millimetres to scene units: inches in a scene unit of 10 mm scale by 25.4
    // / 10 = 2.54. A scene unit of 0 or less counts as 1 mm, which avoids dividing by zero.
    mat4_scale_uniform(&ctx->import_matrix, ctx->unit_factors[f - 1] / (unit > 0 ? unit : 1.0));
  } else {
    // With an unknown flag the matrix stays the identity and the import goes on unscaled.
    char text[256];
    std::snprintf(text, sizeof text, txt_res_field(kErrors, 1), f);
    iges_report_text(ctx, text);
  }
  const double m = ctx->max_coordinate;
  D_POINT a{-1000 * m, -1000 * m, -1000 * m}, b{1000 * m, 1000 * m, 1000 * m};
  // The box goes through the import matrix first, so the tolerance is set in scene units.
  mat4_xform_point(&ctx->import_matrix, &a, &a);
  mat4_xform_point(&ctx->import_matrix, &b, &b);
  geo_set_tolerance_by_extents(&a, &b);
}

// The D section from its first line: 1 the P section starts, 0 stop.
int ig_read_directory(IGES_CTX* ctx) {
  for (;;) {
    // An entry takes two lines. Its sequence is the number of the first, so entries have 1, 3, 5
    // and so on; parameter lines name their entry by it.
    IGES_DE de{};
    de.sequence = ig_number(ctx->line + 73, 7);
    std::int32_t* first[] = {&de.type, &de.parameter_pointer, &de.structure, &de.line_font, &de.level,
                                   &de.view, &de.matrix_pointer, &de.label_display, &de.status};
    for (int i = 0; i < 9; ++i) *first[i] = ig_field(ctx->line, i);
    if (iges_read_line(ctx) != 0) {
      iges_report_line(ctx, kBadEntry);
      return 0;
    }
    // The type stands in both lines, and the second overwrites the first.
    std::int32_t* second[] = {&de.type, &de.line_weight, &de.colour, &de.parameter_lines, &de.form,
                              &de.reserved[0], &de.reserved[1], &de.label, &de.subscript};
    for (int i = 0; i < 9; ++i) *second[i] = ig_field(ctx->line, i);
    if (!barr_append(&ctx->entries, &de)) {
      iges_report_line(ctx, kBadEntry);
      return 0;
    }
    const int r = iges_read_line(ctx);
    if (r == 2) return 0;
    if (r == 1) {
      if (ctx->section == 'P') return 1;
      iges_report_line(ctx, kOrder);
      return 0;
    }
  }
}

// known tells a converter that failed from a type that has none; both answer 0 but get different
// messages.
int ig_convert(IGES_CTX* ctx, std::int32_t type, bool* known) {
  *known = true;
  switch (type) {
    case 100: return iges_import_circular_arc(ctx);
    case 102: return iges_import_composite_curve(ctx);
    case 104: return iges_import_conic_arc(ctx);
    case 108: return iges_import_plane(ctx);
    case 110: return iges_import_line(ctx);
    case 120: return iges_import_surface_of_revolution(ctx);
    case 122: return iges_import_tabulated_cylinder(ctx);
    case 124: return iges_import_matrix(ctx);
    case 126: return iges_import_bspline_curve(ctx);
    case 128: return iges_import_bspline_surface(ctx);
    case 314: return iges_import_colour(ctx);
    case 406: return iges_import_property(ctx);
    case 502: return iges_import_vertex_list(ctx);
    default: *known = false; return 0;
  }
}

// The P section from its first line: false when a read error ended it.
bool ig_read_parameters(IGES_CTX* ctx) {
  // The records are expected in directory order. A converter starts at the current line and, when
  // it succeeds, must leave the first line after its record there, because nothing is read before
  // the next entry.
  for (std::int32_t i = 0; i < ctx->entries.count; ++i) {
    if (ctx->section != 'P') return true;
    IGES_DE* de = static_cast<IGES_DE*>(barr_at(&ctx->entries, i));
    ctx->current = de;
    bool known;
    if (ig_convert(ctx, de->type, &known)) continue;
    if (known) {
      ig_show_field(4, de->type, de->form, de->sequence);
    } else {
      char text[256];
      std::snprintf(text, sizeof text, "%s Type %d Form %d Index %d", txt_res_field(kUnsupported, 0), de->type,
                    de->form, de->sequence);
      msg_show(kShow, text, 1);
    }
    // Passes over what is left of the record: the lines whose columns 66 to 72 still name this
    // entry. Without this the next converter would start in the wrong record.
    while (ctx->section == 'P' && ig_number(ctx->line + 65, 7) == de->sequence) {
      const int r = iges_read_line(ctx);
      if (r == 2) return false;
      if (r == 1) break;
    }
  }
  ctx->current = nullptr;
  // Lines no entry owns, up to the next section.
  while (ctx->section == 'P') {
    const int r = iges_read_line(ctx);
    if (r == 2) return false;
  }
  return true;
}

// Has to run after the P section, when colour entities that come later in the directory than their
// users have been converted. If one still has no data, the object keeps its colour.
void ig_apply_deferred(IGES_CTX* ctx) {
  for (std::int32_t i = 0; i < ctx->deferred.count; ++i) {
    const auto* d = static_cast<const IgesDeferred*>(barr_at(&ctx->deferred, i));
    const IGES_DE* de = iges_entry(ctx, -d->colour);
    if (!de || de->type != 314 || !de->data) continue;
    const std::int32_t c = *static_cast<const std::int32_t*>(de->data);
    // The range test also makes sure that the value fits the byte.
    if (c >= 0 && c <= 239) d->object->colour = static_cast<std::uint8_t>(c);
  }
}

void ig_check_terminate(IGES_CTX* ctx) {
  if (ctx->line[72] != 'T') {
    iges_report_line(ctx, kOrder);
    return;
  }
  // The closing line has four 8-column fields, each a section letter and the number of that
  // section's last line. When the last directory line is numbered 24, the third field must be D
  // with 24. A section that was not met counts as 0.
  for (int k = 0; k < 4; ++k) {
    const char* f = ctx->line + 8 * k;
    const char* id = ctx->identity[k];
    const std::int32_t mine = id[0] ? ig_number(id + 1, 7) : 0;
    if (f[0] != "SGDP"[k] || ig_number(f + 1, 7) != mine) {
      iges_report_line(ctx, kTerminate);
      return;
    }
  }
}

void ig_free(IGES_CTX* ctx) {
  // An entry owns its data, which must come from the allocator that VFree belongs to.
  for (std::int32_t i = 0; i < ctx->entries.count; ++i) VFree(static_cast<IGES_DE*>(barr_at(&ctx->entries, i))->data);
  barr_free(&ctx->entries);
  barr_free(&ctx->deferred);
}

void ig_run(IGES_CTX* ctx) {
  int r;
  // The start lines are passed over; their numbering is still checked.
  while ((r = iges_read_line(ctx)) == 0) {
  }
  if (r == 2) return;
  if (ctx->section != 'G') {
    iges_report_line(ctx, kOrder);
    return;
  }
  if (!ig_read_global_section(ctx)) return;
  ig_show_version(ctx);
  ig_set_units(ctx);
  if (!ig_read_directory(ctx)) return;
  ctx->entity_count = ctx->entries.count;
  msg_show_number(kCount, ctx->entity_count);
  if (ctx->entries.count == 0) {
    iges_report_line(ctx, kBadEntry);
    return;
  }
  // The result is not looked at, so after a read error the objects made until then still get their
  // delayed colours.
  ig_read_parameters(ctx);
  ig_apply_deferred(ctx);
  ig_check_terminate(ctx);
}

}  // namespace

// Answers 0 for a line of the same section, 1 for the first line of a new one and 2 for an error,
// which has then been shown. Callers need not report a 2 again.
int iges_read_line(IGES_CTX* ctx) {
  BFS* s = ctx->stream;
  int n = 0, c = 0;
  for (; n < kColumns; ++n) {
    c = imp_next_byte(s);
    if (c < 0 || c == '\r' || c == '\n') break;
    ctx->line[n] = static_cast<char>(c);
  }
  if (n < kColumns) {
    // Fills a short line up, so that no characters of the line before remain and the message shows
    // where it broke off. The end of the file arrives here as well.
    for (int k = n; k < kColumns; ++k) ctx->line[k] = '?';
    ctx->line[kColumns] = '\0';
    iges_report_text(ctx, txt_res_field(kErrors, 0));
    return 2;
  }
  ctx->line[kColumns] = '\0';
  // The closing line is the last one, so the file may end right after it without a line end.
  if (ctx->line[72] != 'T') {
    const int a = imp_next_byte(s);
    if (a != '\r' && a != '\n') {
      iges_report_line(ctx, kLineEnd);
      return 2;
    }
    // CR LF, LF CR and a single CR or LF each count as one line end. Any other byte belongs to the
    // next line and is put back.
    const int b = imp_next_byte(s);
    if (b >= 0 && b != (a == '\r' ? '\n' : '\r')) imp_unread_byte(s);
  }
  const std::int32_t number = ig_number(ctx->line + 73, 7);
  int result = 0;
  if (ctx->line[72] != ctx->section) {
    ctx->section = ctx->line[72];
    // Numbers start at 1 in a new section and rise by 1 within it, so a lost or repeated line is
    // noticed.
    if (number != 1) {
      iges_report_line(ctx, kNumbering);
      return 2;
    }
    result = 1;
  } else if (number != ctx->last_sequence + 1) {
    iges_report_line(ctx, kNumbering);
    return 2;
  }
  ctx->last_sequence = number;
  const int slot = ig_section_slot(ctx->line[72]);
  if (slot >= 0) std::memcpy(ctx->identity[slot], ctx->line + 72, 8);
  return result;
}

// An empty parameter is valid and gives 0. position ends on the character after the number, so the
// caller steps over the delimiter; a refused value leaves it unchanged.
int exchange_param_value(IGES_CTX* ctx, int* position, std::int32_t* out) {
  *out = 0;
  if (ig_at_delimiter(ctx, *position)) return 1;
  int p = *position;
  const std::string t = ig_token(ctx, &p);
  if (t.empty() || t.find_first_of("Dd") != std::string::npos) return 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Whole numbers written as reals pass: "12.0" gives 12, while "1.5" is refused. The limit keeps
  // the cast from overflowing.
  if (*end || v != std::floor(v) || std::fabs(v) > 2147483647.0) return 0;
  *out = static_cast<std::int32_t>(v);
  *position = p;
  return 1;
}

int exchange_param_double(IGES_CTX* ctx, int* position, double* out) {
  *out = 0;
  if (ig_at_delimiter(ctx, *position)) return 1;
  int p = *position;
  std::string t = ig_token(ctx, &p);
  // strtod does not know the D exponent, so "1.5D3" is turned into "1.5E3", which gives 1500.
  for (char& ch : t)
    if (ch == 'D' || ch == 'd') ch = 'E';
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || *end) return 0;
  *out = v;
  *position = p;
  return 1;
}

// Reads a counted string such as 5HHello: the count, an H, then that many characters as they
// stand, delimiters and blanks included. buffer needs max_length + 1 bytes.
int exchange_param_text(IGES_CTX* ctx, int* position, char* buffer, int max_length) {
  buffer[0] = '\0';
  if (ig_at_delimiter(ctx, *position)) return 1;
  int p = *position;
  long n = 0;
  bool digits = false;
  while (p < kFreeColumns && ctx->line[p] >= '0' && ctx->line[p] <= '9') {
    n = n * 10 + (ctx->line[p++] - '0');
    digits = true;
    // Stops a long run of digits before n can overflow.
    if (n > 100000) return 0;
  }
  if (!digits || n < 1 || n > max_length || p >= kFreeColumns || (ctx->line[p] != 'H' && ctx->line[p] != 'h'))
    return 0;
  ++p;
  int copied = 0;
  while (copied < n) {
    // A string may run on in column 1 of the next line. A new section or a read error inside it is
    // a failure.
    if (p >= kFreeColumns) {
      if (iges_read_line(ctx) != 0) return 0;
      p = 0;
    }
    buffer[copied++] = ctx->line[p++];
  }
  buffer[copied] = '\0';
  *position = p;
  return 1;
}

// Colours 1 to 8 go through the map, and 0 or more than 8 leaves the object as it is. A negative
// number is a reference: -15 means the colour entity with directory number 15.
void exchange_resolve_reference(ENT_HEADER* object, IGES_CTX* ctx) {
  if (!object || !ctx->current) return;
  const std::int32_t k = ctx->current->colour;
  if (k >= 1 && k <= 8) {
    object->colour = static_cast<std::uint8_t>(ctx->colour_map[k - 1]);
    return;
  }
  if (k >= 0) return;
  const IGES_DE* de = iges_entry(ctx, -k);
  if (!de || de->type != 314) return;
  if (de->data) {
    const std::int32_t c = *static_cast<const std::int32_t*>(de->data);
    if (c >= 0 && c <= 239) object->colour = static_cast<std::uint8_t>(c);
    return;
  }
  // The colour entity has no data yet, so the pair is kept for ig_apply_deferred. The object must
  // live until then.
  const IgesDeferred d{object, k};
  barr_append(&ctx->deferred, &d);
}

void iges_report_line(IGES_CTX* ctx, int text_id) { msg_show(text_id, ctx->line, 0); }

void iges_report_text(IGES_CTX* ctx, const char* text) {
  msg_show(kShow, text, 0);
  msg_show(kShow, ctx->line, 0);
}

// Puts these functions into the table iges_reader_seams. Code that calls through the table needs
// this to have run first.
void iges_reader_install() {
  IGES_READER_SEAMS& s = iges_reader_seams;
  s.iges_read_line = &iges_read_line;
  s.exchange_param_value = &exchange_param_value;
  s.exchange_param_double = &exchange_param_double;
  s.exchange_param_text = &exchange_param_text;
  s.exchange_resolve_reference = &exchange_resolve_reference;
  s.iges_report_line = &iges_report_line;
  s.iges_report_text = &iges_report_text;
}

std::int32_t iges_import(BFS* stream, ENT_LIST* list) {
  auto ctx = std::make_unique<IGES_CTX>();
  *ctx = IGES_CTX{};
  stream->quiet_eof = 1;
  ctx->stream = stream;
  ctx->list = list;
  std::memcpy(ctx->colour_map, kColourMap, sizeof kColourMap);
  std::memcpy(ctx->unit_factors, kUnitFactors, sizeof kUnitFactors);
  // The delimiters in force until the Global section names others; its first parameter is already
  // parsed with them.
  std::strcpy(ctx->parameter_delimiter, ",");
  std::strcpy(ctx->record_delimiter, ";");
  mat4_identity(&ctx->import_matrix);
  barr_init(&ctx->entries, sizeof(IGES_DE));
  barr_init(&ctx->deferred, sizeof(IgesDeferred));
  // Set beforehand so that the first line counts as a further S line. Taken as a new section, it
  // would end the first loop of ig_run at once.
  ctx->section = 'S';
  ig_run(ctx.get());
  // ig_run can return from many places, so the arrays are freed here for all of them.
  ig_free(ctx.get());
  return ctx->created;
}

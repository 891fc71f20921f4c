/*
 * Writes and reads the description that a parametric object carries as an attribute. The bytes are
 * a 0x01, lines that each end in NUL, and a closing 0x01: first the product and article, then the
 * calculation stack, then one line per parameter. Writers go from the parameter arrays through
 * tobj_description_bytes to the attribute. Readers fetch the bytes, split off the head and call
 * TObjParseParamLine until the closing 0x01; this serves loading an object, collecting parts and
 * the macro built-ins. Parsed names and values are C allocations that the reader must free.
 */
#include "furniture/tobj/tobj_descr.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/alloc/alloc.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_walk.h"
#include "macro/eval.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

// The order is fixed: other code uses indices 0 to 2 for the position, 3 to 5 for the direction
// and 6 for the angle.
const char* const tobj_std_names[TOBJ_STD_COUNT] = {"_PosX", "_PosY", "_PosZ", "_DirX", "_DirY", "_DirZ", "_Angle"};
const char* const tobj_library_key = "TObj";

namespace {

constexpr int kLineTexts = 5816;  // 0 text left over, 1 no closing quote, 3 no opening quote, 4 unwritable
constexpr int kLinePrefix = 5811;

std::string number_text(double value) { return text_number_slot(value, 0, 3); }

// Between its quotes a text reads back whole unless a '"' inside it is
// followed by ';' (one at its end is followed by the closing quote).
bool text_reads_back(const char* text) { return std::strstr(text, "\";") == nullptr; }

// Gives the stored form of a value, a bare number or a quoted text. It reports its own failures,
// so callers just return.
bool value_text(std::string* out, int type, const void* value, const char* name) {
  if (!tobj_type_allowed(type)) {
    msg_show(TXT_ID_BARE, (plat::c_format(txt_load(5806), type) + ": " + (name ? name : "")).c_str(), 0);
    return false;
  }
  if (!tobj_type_is_text(type)) {
    *out = number_text(*static_cast<const double*>(value));
    return true;
  }
  const char* text = static_cast<const char*>(value);
  if (!text_reads_back(text)) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kLineTexts, 4), name ? name : "").c_str(), 0);
    return false;
  }
  *out = std::string("\"") + text + "\"";
  return true;
}

bool is_std_name(const char* name) {
  for (const char* n : tobj_std_names)
    if (text_cmp_nocase(n, name) == 0) return true;
  return false;
}

void line_error(const std::string& text) { msg_show(TXT_ID_BARE, (txt_load(kLinePrefix) + text).c_str(), 0); }

// A decimal 32-bit integer ending at ';'; the position after the ';'.
const char* read_type(const char* p, std::int32_t* out) {
  const char* semi = std::strchr(p, ';');
  if (!semi) return nullptr;
  long long v = 0;
  // The digits must reach the ';' exactly: "12;" gives 12, while "12x;", " 12;" and a lone ";" are
  // refused. Reading into 64 bits lets the range be checked before the value is narrowed.
  const auto [end, ec] = std::from_chars(p, semi, v);
  if (ec != std::errc() || end != semi || v < INT32_MIN || v > INT32_MAX) return nullptr;
  *out = static_cast<std::int32_t>(v);
  return semi + 1;
}

// Holds one C allocation and frees it on leaving the scope, so that early returns need no cleanup;
// release hands the allocation over.
struct Owned {
  void* p = nullptr;
  ~Owned() { std::free(p); }
  void* release() {
    void* out = p;
    p = nullptr;
    return out;
  }
};

}  // namespace

std::int32_t tobj_descr_definition() {
  // By its name each time: a number kept elsewhere may outlive the table it named.
  return blk_find_by_name(txt_load(5810));
}

void TObjStdParamLine(std::vector<std::string>* lines, double value, int flags, const char* name) {
  // Placement values are written as type 1, a number, and never carry a standard value.
  lines->push_back(std::string("1;") + name + "=" + number_text(value) + TObjFlagsText(flags));
}

// Builds the whole byte list in memory and sets *out only at the end, so a value that cannot be
// written leaves *out untouched.
bool tobj_description_bytes(std::string* out, std::int32_t product_code, const char* article, int count,
                            char* const* names, void* const* values, const std::int32_t* types,
                            const std::int32_t* flags, const double* position, const double* direction,
                            double angle, const std::int32_t* std_flags, const std::int32_t* std_types,
                            void* const* std_values, const std::int32_t* std_value_flags) {
  std::vector<std::string> lines;
  std::string line = std::string(";") + tobj_library_key + ";" + std::to_string(product_code);
  if (article && *article) line += std::string(";") + article;
  lines.push_back(line);
  std::string stack;
  TObjFormatCalcStack(&stack, false);
  lines.push_back(stack);
  for (int i = 0; i < count; ++i) {
    // With a position given, the placement parameters are left out here and written from the
    // separate arguments below; without one they are ordinary rows.
    if (!names[i] || !values[i] || (position && is_std_name(names[i]))) continue;
    std::string value;
    if (!value_text(&value, types[i], values[i], names[i])) return false;
    line = std::to_string(types[i]) + ";" + names[i] + "=" + value;
    const std::string own_flags = TObjFlagsText(flags ? flags[i] : 0);
    if (std_values && std_values[i] && std_types) {
      std::string std_value;
      if (!value_text(&std_value, std_types[i], std_values[i], names[i])) return false;
      // A bare ';' holds the place of missing flags, so the standard type is not read as flags.
      // Value 800 with standard 600 and no flags becomes "1;Width=800;;1;600".
      line += own_flags.empty() ? ";" : own_flags;
      line += ";" + std::to_string(std_types[i]) + ";" + std_value +
              TObjFlagsText(std_value_flags ? std_value_flags[i] : 0);
    } else {
      line += own_flags;
    }
    lines.push_back(line);
  }
  if (position) {
    auto f = [std_flags](int i) { return std_flags ? std_flags[i] : 0; };
    for (int i = 0; i < 3; ++i)
      if (std::fabs(position[i]) > geo_tolerance) TObjStdParamLine(&lines, position[i], f(i), tobj_std_names[i]);
    // Direction (0, 1, 0) is the default and is not written. Once one component differs, all three
    // are: (1, 0, 0) gives three lines, the zeros included, so a reader never has to mix stored
    // and default components.
    const double d[3] = {direction ? direction[0] : 0, direction ? direction[1] : 1, direction ? direction[2] : 0};
    if (std::fabs(d[0]) > geo_angle_tolerance || std::fabs(d[1] - 1) > geo_angle_tolerance ||
        std::fabs(d[2]) > geo_angle_tolerance)
      for (int i = 0; i < 3; ++i) TObjStdParamLine(&lines, d[i], f(3 + i), tobj_std_names[3 + i]);
    if (std::fabs(angle) > geo_angle_tolerance) TObjStdParamLine(&lines, angle, f(6), tobj_std_names[6]);
  }
  out->assign(1, '\x01');
  for (const std::string& l : lines) {
    out->append(l);
    out->push_back('\0');
  }
  // Readers recognise the end by a 0x01 where a line would start, so this byte must follow the
  // last NUL directly.
  out->push_back('\x01');
  return true;
}

int TObjWriteDescription(ENT_HEADER* object, std::int32_t product_code, const char* article, int count,
                         char* const* names, void* const* values, const std::int32_t* types,
                         const std::int32_t* flags, const double* position, const double* direction, double angle,
                         const std::int32_t* std_flags, const std::int32_t* std_types, void* const* std_values,
                         const std::int32_t* std_value_flags) {
  std::string bytes;
  if (!tobj_description_bytes(&bytes, product_code, article, count, names, values, types, flags, position, direction,
                              angle, std_flags, std_types, std_values, std_value_flags))
    return 0;
  const std::int32_t definition = tobj_descr_definition();
  // The bytes hold NULs and no length is passed on, so the closing 0x01 is what marks their
  // extent. A description over ATTR_VALUE_MAX is refused as a whole, since a shortened one would
  // lose that mark.
  if (definition && bytes.size() <= static_cast<std::size_t>(ATTR_VALUE_MAX) &&
      obj_set_attr(definition, object, bytes.data()))
    return 1;
  msg_show(TXT_ID_BARE, (txt_load(5808) + std::string(": ") + txt_load(5810)).c_str(), 0);
  return 0;
}

// Reads one value at *cursor and leaves the cursor on the ';' or NUL behind it. With keep_text the
// result is the source text, quotes included, even for a number; otherwise it is a cell of the
// type. Malformed input leaves the cursor where it was.
int TObjParseValueField(int keep_text, const char** cursor, int type, const char* name, void** out) {
  *out = nullptr;
  const char* p = *cursor;
  const char* shown = name ? name : "";
  if (!tobj_type_allowed(type)) {
    msg_show(TXT_ID_BARE, (plat::c_format(txt_load(5806), type) + ": " + shown).c_str(), 0);
    return 0;
  }
  if (tobj_type_is_text(type)) {
    if (*p != '"') {
      msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kLineTexts, 3), shown).c_str(), 0);
      return 0;
    }
    // A quote inside the text is passed over unless ';' or the end follows it: "a"b";2 gives a"b,
    // and "" gives an empty text.
    const char* close = std::strchr(p + 1, '"');
    while (close && close[1] != ';' && close[1] != '\0') close = std::strchr(close + 1, '"');
    if (!close) {
      msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kLineTexts, 1), shown).c_str(), 0);
      return 0;
    }
    *out = keep_text ? tobj_text_new(std::string(p, close + 1)) : tobj_text_new(std::string(p + 1, close));
    *cursor = close + 1;
    return *out ? 1 : 0;
  }
  const char* end = p + std::strcspn(p, ";");
  double v = 0;
  const auto [stop, ec] = std::from_chars(p, end, v);
  // The number must fill the field up to the ';', so 12.5 is read but 12.5mm and an empty field
  // are refused. from_chars ignores the locale, so the decimal sign is a point everywhere.
  if (p == end || ec != std::errc() || stop != end) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(5815), shown).c_str(), 0);
    return 0;
  }
  *out = keep_text ? static_cast<void*>(tobj_text_new(std::string(p, end))) : tobj_cell_number(v);
  *cursor = end;
  return *out ? 1 : 0;
}

// Reads "type;name=value", optional flags and an optional standard type, value and flags. Name and
// values are handed out only when the whole line is good; on failure they stay null and nothing is
// left to free, though *type may already be set. On success the caller owns all three allocations.
int TObjParseParamLine(const char** cursor, std::int32_t* type, int keep_text, char** name, void** value,
                       std::int32_t* flags, std::int32_t* std_type, void** std_value, std::int32_t* std_flags) {
  *name = nullptr;
  *value = nullptr;
  *flags = 0;
  if (std_type) *std_type = 0;
  if (std_value) *std_value = nullptr;
  if (std_flags) *std_flags = 0;
  const char* line = *cursor;
  *cursor = line + std::strlen(line) + 1;  // the line ends at its NUL whatever it holds
  // For "1;Width=800;;1;600" this takes 1, the name becomes Width and the value 800; the empty
  // flags are passed over, then 1 and 600 are read as the standard type and value.
  const char* p = read_type(line, type);
  if (!p) {
    line_error(txt_load(5812));
    return 0;
  }
  const char* eq = std::strchr(p, '=');
  if (!eq || eq == p) {
    line_error(txt_load(5813));
    return 0;
  }
  const std::string n(p, eq);
  p = eq + 1;
  if (!*p) {
    line_error(plat::c_format(txt_load(5814), n.c_str()));
    return 0;
  }
  Owned v;
  if (!TObjParseValueField(keep_text, &p, *type, n.c_str(), &v.p)) return 0;
  int f = 0;
  p += ParseParamFlags(p, &f);
  Owned sv;
  std::int32_t st = 0;
  int sf = 0;
  // A ';' still standing after the flags starts the standard part. A caller that passes no
  // std_value has it skipped without any check.
  if (*p == ';' && std_value) {
    p = read_type(p + 1, &st);
    if (!p) {
      line_error(txt_load(5812));
      return 0;
    }
    if (!TObjParseValueField(keep_text, &p, st, n.c_str(), &sv.p)) return 0;
    p += ParseParamFlags(p, &sf);
  } else if (*p == ';') {
    p += std::strlen(p);  // the standard triple is not wanted
  }
  // Whatever is left now belongs to no field, so the line is refused rather than half read.
  if (*p) {
    line_error(plat::c_format(txt_res_field(kLineTexts, 0), p));
    return 0;
  }
  *name = tobj_text_new(n);
  if (!*name) return 0;
  *value = v.release();
  *flags = f;
  if (std_type) *std_type = st;
  if (std_value) *std_value = sv.release();
  if (std_flags) *std_flags = sf;
  return 1;
}

// Splits off the first two lines. The error is 1 without the opening 0x01, 2 when no stack line
// follows and 3 for a bad first line. head->params points into bytes, so the buffer must outlive
// the head.
int tobj_descr_parse_head(const char* bytes, TObjDescrHead* head, int* error) {
  *error = 0;
  if (!bytes || bytes[0] != '\x01') {
    *error = 1;
    return 0;
  }
  const char* line1 = bytes + 1;
  const char* line2 = line1 + std::strlen(line1) + 1;
  if (*line2 == '\x01') {
    *error = 2;
    return 0;
  }
  // Line 1: ";key;code[;article]", or "code[;article]" read with the default key.
  std::string rest = line1;
  head->key = tobj_library_key;
  // ";TObj;42;DESK" gives the key TObj and leaves "42;DESK", hence product 42 and article DESK.
  // "42;DESK" alone gives the same with the default key.
  if (!rest.empty() && rest[0] == ';') {
    const std::size_t semi = rest.find(';', 1);
    if (semi == std::string::npos) {
      *error = 3;
      return 0;
    }
    head->key = rest.substr(1, semi - 1);
    rest = rest.substr(semi + 1);
  }
  const std::size_t semi = rest.find(';');
  const std::string code = rest.substr(0, semi);
  long long v = 0;
  const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), v);
  if (code.empty() || ec != std::errc() || end != code.data() + code.size() || v < INT32_MIN || v > INT32_MAX) {
    *error = 3;
    return 0;
  }
  head->product = static_cast<std::int32_t>(v);
  // Everything after the code's ';' is the article, so an article may itself contain semicolons.
  head->article = semi == std::string::npos ? std::string() : rest.substr(semi + 1);
  head->stack = line2;
  head->params = line2 + std::strlen(line2) + 1;
  return 1;
}

bool tobj_object_description(const ENT_HEADER* object, std::string* out) {
  const std::int32_t definition = tobj_descr_definition();
  if (!definition || !object) return false;
  ATTR_DEF def{};
  blk_get(definition, &def);
  // Only a list of lines can hold the embedded NULs; an attribute defined with another type counts
  // as having no description.
  if (def.type != ATTR_LINES) return false;
  // The extra zeroed byte makes sure that strlen stops inside the buffer, even when the value
  // fills it.
  std::unique_ptr<char[]> buffer(new char[ATTR_VALUE_MAX + 1]());
  if (!obj_get_attr(definition, object, buffer.get())) return false;
  // The list runs to the 0x01 that starts a line.
  std::size_t n = 1;
  while (n < static_cast<std::size_t>(ATTR_VALUE_MAX) && buffer[n] != '\x01') n += std::strlen(buffer.get() + n) + 1;
  // The closing 0x01 is copied too, because the loops over the parameter lines stop at it.
  out->assign(buffer.get(), n < static_cast<std::size_t>(ATTR_VALUE_MAX) ? n + 1 : ATTR_VALUE_MAX);
  out->push_back('\0');  // the reader may look one byte on
  return true;
}

// Mode 1 only tells whether the object is of the current product. Other modes make its product and
// calculation stack the current ones, and mode 2 goes on to select the product and fill the
// arrays, showing messages on the way. The output arrays are set only when mode 2 succeeds, and
// the caller then frees them with their elements.
int TObjReadObjectInfo(ENT_HEADER* object, int mode, int* count, char*** names, char*** prompts,
                       std::int32_t** types, void*** values, std::int32_t** flags, std::int32_t** std_types,
                       void*** std_values, std::int32_t** std_flags) {
  const bool say = mode == 2;
  if (count) *count = 0;
  if (!tobj_state) return 0;
  const std::int32_t definition = tobj_descr_definition();
  std::string bytes;
  if (!tobj_object_description(object, &bytes)) {
    if (say && definition) {
      ATTR_DEF def{};
      blk_get(definition, &def);
      if (def.type != ATTR_LINES) {
        msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(5933, 3), txt_load(5810), "3").c_str(), 0);
        return 0;
      }
    }
    if (say) msg_show(TXT_ID_BARE, txt_load(5821), 0);
    return 0;
  }
  TObjDescrHead head;
  int error = 0;
  if (!tobj_descr_parse_head(bytes.data(), &head, &error)) {
    if (say && error == 3) line_error(txt_load(5822));
    if (say && error != 3) msg_show(TXT_ID_BARE, txt_res_field(5819, error - 1), 0);
    return 0;
  }
  if (mode == 1) return head.product == tobj_state->product_code ? 1 : 0;
  tobj_state->product_code = head.product;
  if (!TObjParseCalcStack(head.stack.c_str())) return 0;
  if (mode != 2) return 1;
  if (!TObjSelectProduct(head.product, 1, nullptr)) return 0;
  // Selecting may end with another product current; the object's parameters would then be matched
  // to the wrong one, so reading stops.
  if (tobj_state->product_code != head.product) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(5818), static_cast<int>(head.product),
                                         static_cast<int>(tobj_state->product_code)).c_str(), 0);
    return 0;
  }
  struct Row {
    std::int32_t type, flags, std_type, std_flags;
    char* name;
    void* value;
    void* std_value;
  };
  std::vector<Row> rows;
  // To be used only while the rows still own their cells, that is, before they are moved into the
  // arrays below.
  auto free_rows = [&rows] {
    for (Row& r : rows) {
      std::free(r.name);
      std::free(r.value);
      std::free(r.std_value);
    }
  };
  for (const char* p = head.params; *p != '\x01';) {
    Row r{};
    if (!TObjParseParamLine(&p, &r.type, 0, &r.name, &r.value, &r.flags, &r.std_type, &r.std_value,
                            &r.std_flags)) {
      free_rows();
      return 0;
    }
    rows.push_back(r);
  }
  // A description without parameters is an error, which also means that the allocations below are
  // never of size zero.
  if (rows.empty()) {
    line_error(txt_load(5817));
    return 0;
  }
  const std::size_t n = rows.size();
  char** out_names = static_cast<char**>(std::calloc(n, sizeof(char*)));
  char** out_prompts = static_cast<char**>(std::calloc(n, sizeof(char*)));
  auto* out_types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  void** out_values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  auto* out_flags = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  auto* out_std_types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  void** out_std_values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  auto* out_std_flags = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  bool ok = out_names && out_prompts && out_types && out_values && out_flags && out_std_types && out_std_values &&
            out_std_flags;
  // The description stores no prompts, so each row gets an empty text of its own, which the caller
  // can free like any other.
  for (std::size_t i = 0; ok && i < n; ++i) ok = (out_prompts[i] = tobj_text_new("")) != nullptr;
  if (!ok) {
    for (std::size_t i = 0; out_prompts && i < n; ++i) std::free(out_prompts[i]);
    for (void* a : {static_cast<void*>(out_names), static_cast<void*>(out_prompts), static_cast<void*>(out_types),
                    static_cast<void*>(out_values), static_cast<void*>(out_flags), static_cast<void*>(out_std_types),
                    static_cast<void*>(out_std_values), static_cast<void*>(out_std_flags)})
      std::free(a);
    free_rows();
    return 0;
  }
  // From here the arrays own the cells and free_rows must not run any more.
  for (std::size_t i = 0; i < n; ++i) {
    out_names[i] = rows[i].name;
    out_types[i] = rows[i].type;
    out_values[i] = rows[i].value;
    out_flags[i] = rows[i].flags;
    out_std_types[i] = rows[i].std_type;
    out_std_values[i] = rows[i].std_value;
    out_std_flags[i] = rows[i].std_flags;
  }
  // Gives the array to the caller, or frees it when that column was not asked for. Only the array
  // itself is freed, so the elements must go first.
  auto hand = [](auto** out, auto* array) {
    if (out) {
      *out = array;
      return;
    }
    std::free(array);
  };
  // Unwanted columns go back at once (their elements first).
  if (!names) for (std::size_t i = 0; i < n; ++i) std::free(out_names[i]);
  if (!prompts) for (std::size_t i = 0; i < n; ++i) std::free(out_prompts[i]);
  if (!values) for (std::size_t i = 0; i < n; ++i) std::free(out_values[i]);
  if (!std_values) for (std::size_t i = 0; i < n; ++i) std::free(out_std_values[i]);
  hand(names, out_names);
  hand(prompts, out_prompts);
  hand(types, out_types);
  hand(values, out_values);
  hand(flags, out_flags);
  hand(std_types, out_std_types);
  hand(std_values, out_std_values);
  hand(std_flags, out_std_flags);
  if (count) *count = static_cast<int>(n);
  return 1;
}

namespace {

// Returns 1 to go on with the walk and 0 to stop it. An object without a readable description is
// passed over, but a bad parameter line ends the whole collection.
int collect_visit(ENT_HEADER* object, OMOD_WALK*) {
  std::string bytes;
  if (!tobj_object_description(object, &bytes)) return 1;
  TObjDescrHead head;
  int error = 0;
  if (!tobj_descr_parse_head(bytes.data(), &head, &error)) return 1;
  for (const char* p = head.params; *p != '\x01';) {
    std::int32_t type = 0, flags = 0, std_type = 0, std_flags = 0;
    char* name = nullptr;
    void* value = nullptr;
    void* std_value = nullptr;
    // Asked for as source text, so numbers arrive as characters too and the casts to char* below
    // hold for every type.
    if (!TObjParseParamLine(&p, &type, 1, &name, &value, &flags, &std_type, &std_value, &std_flags)) return 0;
    int added = 1;
    if (flags & TOBJ_FLAG_SOURCE) {
      // The item only borrows its pointers: the stack text lives in head and the rest is freed
      // right after the call, so a list entry needs copies of its own.
      TObjPartItem item{flags, const_cast<char*>(head.stack.c_str()), name, type, static_cast<char*>(value),
                        std_type, static_cast<char*>(std_value), std_flags};
      added = tobj_part_list_add(item);
    }
    std::free(name);
    std::free(value);
    std::free(std_value);
    if (!added) return 0;
  }
  return 1;
}

}  // namespace

int TObjCollectParts(ENT_HEADER* object) {
  // Emptied first, so a failed or null call does not leave the parts of an earlier object. A null
  // object gives an empty list and 1.
  TObjClearPartList();
  if (tobj_part_list.element_size == 0 && !barr_init(&tobj_part_list, static_cast<int>(sizeof(TObjPartItem))))
    return 0;
  if (!object) return 1;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.mode = 0;
  walk.pre = &collect_visit;
  return omod_walk_object(object, &walk) == 0 ? 0 : 1;
}

ENT_HEADER* tobj_eval_object = nullptr;

namespace {

// Reports the text, then clears the macro error state, and returns the 0 that the built-ins use
// for no result.
MAC_REF builtin_fail(const std::string& text) {
  mac_error_report(text.c_str());
  mac_set_error(MAC_ERR_NONE, nullptr);
  return 0;
}

MAC_REF cell_result(int type, const void* cell) {
  if (tobj_type_is_text(type)) {
    // A text longer than a macro string can hold is cut to MAC_STRING_MAX characters.
    char text[MAC_STRING_MAX + 1];
    text_copy_term(text, static_cast<const char*>(cell), sizeof text);
    return mac_set_result(MAC_STRING, text);
  }
  return mac_number_result(*static_cast<const double*>(cell));
}

}  // namespace

// Serves three built-ins by code, reading the stored description of tobj_eval_object afresh on
// each call. That object must be set beforehand; without it the call fails with a message. Names
// are compared without regard to case, and the first matching line decides.
int tobj_param_builtin(int code, int, void* arguments) {
  const char* builtin = code == 532 ? "IsStdPrm" : code == 533 ? "GetStdPrm" : "GetValPrm";
  char wanted[MAC_STRING_MAX + 1] = "";
  if (!mac_get_string_arg(mac_args(arguments)[0], wanted)) return 0;
  if (!tobj_eval_object || !tobj_state) return builtin_fail(plat::c_format(txt_res_field(5351, 2), builtin));
  std::string bytes;
  TObjDescrHead head;
  int error = 0;
  if (!tobj_object_description(tobj_eval_object, &bytes) || !tobj_descr_parse_head(bytes.data(), &head, &error)) {
    msg_show(13004, builtin, 0);
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  for (const char* p = head.params; *p != '\x01';) {
    std::int32_t type = 0, flags = 0, std_type = 0, std_flags = 0;
    Owned name, value, std_value;
    char* n = nullptr;
    if (!TObjParseParamLine(&p, &type, 0, &n, &value.p, &flags, &std_type, &std_value.p, &std_flags)) {
      mac_set_error(MAC_ERR_NONE, nullptr);
      return 0;
    }
    // Taken over at once, so that the name is freed on every way out of this pass, including the
    // continue below.
    name.p = n;
    if (text_cmp_nocase(n, wanted) != 0) continue;
    // A parameter counts as standard when no separate standard value is stored.
    // "1;Width=800;;1;600" gives 0 for IsStdPrm, 600 for GetStdPrm and 800 for GetValPrm;
    // "1;Width=800" gives 1, 800 and 800, since GetStdPrm falls back to the current value.
    if (code == 532) return mac_number_result(std_value.p ? 0.0 : 1.0);
    if (code == 533 && std_value.p) return cell_result(std_type, std_value.p);
    return cell_result(type, value.p);
  }
  return builtin_fail(plat::c_format(txt_load(5838), wanted, head.article.c_str(), static_cast<int>(head.product)));
}

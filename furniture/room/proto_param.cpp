#include "furniture/room/proto_param.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/records/rcd.h"
#include "core/text/ftype.h"
#include "core/text/helpers.h"
#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "furniture/room/room_seams.h"
#include "geom/model/o_attr.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/undo/undo.h"

namespace proto_param_detail {

// One row of the parameter table.
struct ParamRow {
  double id = -1;
  double prototype = -1;
  char name[13] = "";  // a parameter name has at most 12 characters
  double extra = -1;
  double default_value = -1;
};

// The table's field of each column: by its name, else by its place in the
// usual layout (id, prototype, name, prompt, type, default).
struct Columns {
  std::int16_t id = 0, prototype = 1, name = 2, extra = 4, default_value = 5;
};

void locate(RCD* h, Columns* c) {
  std::int16_t f = 0;
  if (rcd_field_index(h, "ParID", &f)) c->id = f;
  if (rcd_field_index(h, "ProtoID", &f)) c->prototype = f;
  if (rcd_field_index(h, "ParName", &f)) c->name = f;
  if (rcd_field_index(h, "ParType", &f)) c->extra = f;
  if (rcd_field_index(h, "DefValue", &f)) c->default_value = f;
}

// A table read by column position may hold a text where a number is looked
// for: the text is read into room for it and taken as far as it is a number.
double number_or_missing(RCD* h, int field) {
  RCD_FIELD info{};
  if (rcd_field_info(h, field, &info) && (info.type == 'C' || info.type == 'c')) {
    char text[256] = "";
    if (!rcd_get(h, field, text, sizeof text)) return -1;
    char* end = nullptr;
    const double x = plat::c_strtod(text, &end);
    return end != text ? x : -1;
  }
  double x = 0;
  return rcd_get(h, field, &x, 0) ? x : -1;
}

// Every row in file order; false (reported) when the table does not open or close.
bool read_rows(const std::string& path, std::vector<ParamRow>* rows) {
  RCD h{};
  if (!rcd_open(&h, nullptr, path.c_str(), nullptr, 1)) {
    rcd_put_message(&h);
    return false;
  }
  Columns c;
  locate(&h, &c);
  for (int more = rcd_first(&h); more && !rcd_eof(&h); more = rcd_skip_fwd(&h)) {
    ParamRow r;
    r.id = number_or_missing(&h, c.id);
    r.prototype = number_or_missing(&h, c.prototype);
    r.extra = number_or_missing(&h, c.extra);
    r.default_value = number_or_missing(&h, c.default_value);
    char name[256] = "";
    RCD_FIELD name_field{};
    if (!rcd_field_info(&h, c.name, &name_field) || (name_field.type != 'C' && name_field.type != 'c') ||
        !rcd_get(&h, c.name, name, sizeof name))
      name[0] = '\0';
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    // A longer name would match after a cut that the table never meant.
    if (trimmed.size() >= sizeof r.name) continue;
    std::memcpy(r.name, trimmed.c_str(), trimmed.size() + 1);
    rows->push_back(r);
  }
  if (!rcd_close(&h)) {
    rcd_put_message(&h);
    return false;
  }
  return true;
}

// The ".ptp" table beside the library: its path with the extension replaced.
std::string table_path(const char* library) {
  std::string path = library;
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ftype_ext(12);
}

// The entries of a list value between its byte-1 marks; false when the value
// is not such a list.
bool split_list(const char* bytes, std::int32_t size, std::vector<std::string>* entries) {
  if (!bytes || size < 2 || bytes[0] != 1) return false;
  for (std::int32_t at = 1; at < size && bytes[at] != 1;) {
    const std::size_t n = strnlen(bytes + at, static_cast<std::size_t>(size - at));
    entries->emplace_back(bytes + at, n);
    at += static_cast<std::int32_t>(n) + 1;
  }
  return true;
}

bool read_number(const std::string& text, double* out) {
  std::int16_t error = 0;
  return text_parse_number_only(text.c_str(), out, &error) != 0;
}

// The entries after the first two rewritten for parameter id with value:
// its pair dropped when the value is the default, else given the value
// (appended when the list had none); the closing "0" added.
std::vector<std::string> rewrite(const std::vector<std::string>& entries, double id, double def, double value) {
  const std::string id_text = text_number_slot(id, 1, 6);
  const std::string value_text = text_number_slot(value, 2, 6);
  std::vector<std::string> out(entries.begin(), entries.begin() + 2);
  bool had = false;
  for (std::size_t i = 2; i < entries.size() && entries[i] != "0"; i += 2) {
    double n = 0;
    if (read_number(entries[i], &n) && n == id) {
      had = true;
      if (value == def) continue;
      out.push_back(id_text);
      out.push_back(value_text);
      continue;
    }
    out.push_back(entries[i]);
    if (i + 1 < entries.size()) out.push_back(entries[i + 1]);
  }
  if (!had && value != def) {
    out.push_back(id_text);
    out.push_back(value_text);
  }
  out.emplace_back("0");
  return out;
}

int room_info_change(const void* object, const char* name, double value) {
  std::int32_t reference = 0;
  std::memcpy(&reference, object, sizeof reference);
  auto* e = app_seams.mac_ref_object ? static_cast<ENT_HEADER*>(app_seams.mac_ref_object(reference)) : nullptr;
  return e ? ChangeProtoParameter(e, name, value) : 0;
}

}  // namespace proto_param_detail

int ChangeProtoParameter(ENT_HEADER* object, const char* name, double value) {
  using namespace proto_param_detail;
  const char* library = room_seams.proto_current_library ? room_seams.proto_current_library() : nullptr;
  if (!object || !name || !library || !*library) return 0;
  std::vector<ParamRow> rows;
  if (!read_rows(table_path(library), &rows)) return 0;

  const std::int32_t definition = blk_find_by_name("$ProtoInfo");
  const std::int32_t stored = definition > 0 ? obj_attr_find0(definition, object) : 0;
  std::uint8_t type = 0;
  std::int32_t size = 0;
  auto* bytes = static_cast<char*>(stored ? attr_value_copy(stored, &type, &size) : nullptr);
  std::vector<std::string> entries;
  const bool list = split_list(bytes, size, &entries);
  if (bytes) VFree(bytes);
  double prototype = 0;
  if (!list || entries.size() < 2 || !read_number(entries[1], &prototype)) return 0;

  std::stable_sort(rows.begin(), rows.end(),
                   [](const ParamRow& a, const ParamRow& b) { return a.prototype < b.prototype; });
  auto at = std::lower_bound(rows.begin(), rows.end(), prototype,
                             [](const ParamRow& r, double p) { return r.prototype < p; });
  for (; at != rows.end() && at->prototype == prototype; ++at)
    if (text_cmp_nocase(at->name, name) == 0) break;
  if (at == rows.end() || at->prototype != prototype) return 0;

  std::string joined(1, '\1');
  for (const std::string& entry : rewrite(entries, at->id, at->default_value, value)) {
    joined += entry;
    joined.push_back('\0');
  }
  joined.push_back('\1');
  undo_save_object_data(UNDO_KIND_ATTR_SET, object);
  return obj_set_attr(definition, object, joined.c_str()) ? 1 : 0;
}

void proto_param_install() { app_seams.room_info_change = &proto_param_detail::room_info_change; }

void proto_param_uninstall() { app_seams.room_info_change = nullptr; }

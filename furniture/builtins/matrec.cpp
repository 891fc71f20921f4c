/*
 * Answers one field of one material to a macro. MatTableFieldBuiltin checks its arguments, asks
 * matrec_get_field, and turns the status into the value, the default or a failure.
 * matrec_get_field looks in g_cache first and scans the table file only for an id not found there.
 * The cache holds records of one table, named by g_cache_path, so the path is compared before each
 * lookup.
 */
#include "furniture/builtins/matrec.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/app/mac_errors.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/records/rcd.h"
#include "core/text/pathname.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/builtins/builtin_args.h"
#include "furniture/state/module_state.h"
#include "macro/macro_state.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"

namespace {

constexpr int kShortText = 19;   // the record's 20-byte texts
constexpr int kNameText = 256;   // "MatName"
constexpr int kFieldName = 255;  // a field name is compared up to this length
constexpr int kUnknownFieldText = 5868;
constexpr int kNoRecordText = 29401;
constexpr int kNoTableMessage = 13007;

// Members of type MatRecValue can be empty, which makes the built-in fall back to its default. The
// plain members answer as a number or text even when the table lacks them, then with 0 or an empty
// text.
struct MaterialRecord {
  std::int32_t cod = 0;
  std::int32_t mat_type = 0;
  std::string mat_type_name;
  std::string mat_name;
  MatRecValue articul;
  std::int16_t units = 0;
  std::string units_name;
  MatRecValue price, n1, n2, n3, s1, s2, s3, image;
};

// Read records in the order read; lives until matrec_cache_free, or until
// the scene's table is another one.
std::vector<MaterialRecord> g_cache;
// The table g_cache was read from; the two must change together.
std::string g_cache_path;

// The pointer leads into g_cache and holds until a record is added or the cache is freed.
const MaterialRecord* cached(std::int32_t id) {
  for (const MaterialRecord& r : g_cache)
    if (r.cod == id) return &r;
  return nullptr;
}

// A missing field or a value that does not read leaves the out value as it is.
double read_number(RCD* h, const char* name, bool* present) {
  std::int16_t n = 0;
  double x = 0;
  *present = rcd_field_index(h, name, &n) && rcd_get(h, n, &x, 0);
  // The flag tells a stored 0 from a missing field; number_value makes the latter an empty value.
  return *present ? x : 0.0;
}

std::string read_text(RCD* h, const char* name, int limit) {
  std::int16_t n = 0;
  char text[256] = "";
  if (!rcd_field_index(h, name, &n) || !rcd_get(h, n, text, sizeof text)) return {};
  std::string s(text);
  if (static_cast<int>(s.size()) > limit) s.resize(static_cast<std::size_t>(limit));
  return s;
}

MatRecValue number_value(RCD* h, const char* name) {
  bool present = false;
  const double x = read_number(h, name, &present);
  MatRecValue v;
  if (present) {
    v.tag = MATREC_NUMBER;
    v.number = x;
  }
  return v;
}

MatRecValue text_value(RCD* h, const char* name) {
  MatRecValue v;
  v.text = read_text(h, name, kNameText);
  // A blank text counts as empty, so the macro gets its default and not "".
  if (!v.text.empty()) v.tag = MATREC_TEXT;
  return v;
}

// Reads the record of the id from the table into the cache; false when the
// file does not open or holds no such record (the cache then unchanged).
bool load_record(const char* path, std::int32_t id) {
  RCD h{};
  if (!rcd_open(&h, nullptr, path, nullptr, 1)) return false;
  std::int16_t key = 0;
  bool found = false;
  if (rcd_field_index(&h, "COD", &key)) {
    // Reads from the first record on and stops at the first match, so of two records with the same
    // id the earlier one counts.
    for (int more = rcd_first(&h); more && !rcd_eof(&h); more = rcd_skip_fwd(&h)) {
      double cod = 0;
      // The key is stored as a number and compared as a whole one. A record whose key does not
      // read is passed over.
      if (!rcd_get(&h, key, &cod, 0) || arg_whole(cod) != id) continue;
      MaterialRecord r;
      // The helper needs this flag but nothing here asks it: a missing MatType or Units simply
      // becomes 0.
      bool present = false;
      r.cod = id;
      r.mat_type = arg_whole(read_number(&h, "MatType", &present));
      r.mat_type_name = read_text(&h, "MatTypeNam", kShortText);
      r.mat_name = read_text(&h, "MatName", kNameText);
      r.articul = text_value(&h, "Articul");
      r.units = static_cast<std::int16_t>(arg_whole(read_number(&h, "Units", &present)));
      r.units_name = read_text(&h, "UnitsName", kShortText);
      r.price = number_value(&h, "Price");
      r.n1 = number_value(&h, "N1");
      r.n2 = number_value(&h, "N2");
      r.n3 = number_value(&h, "N3");
      r.s1 = text_value(&h, "S1");
      r.s2 = text_value(&h, "S2");
      r.s3 = text_value(&h, "S3");
      r.image = text_value(&h, "Image");
      g_cache.push_back(std::move(r));
      found = true;
      break;
    }
  }
  // Reached whether or not a record was found, so an opened table is closed on each path.
  rcd_close(&h);
  return found;
}

MatRecValue number_of(double x) { return MatRecValue{MATREC_NUMBER, x, {}}; }
MatRecValue text_of(const std::string& s) { return MatRecValue{MATREC_TEXT, 0, s}; }

// The field by its upper-case name; false for a name the record has not.
bool field_of(const MaterialRecord& r, const std::string& upper, MatRecValue* out) {
  struct Row {
    const char* name;
    MatRecValue (*get)(const MaterialRecord&);
  };
  // The names must be in upper case, since the asked name has been through upper_name and is
  // compared exactly. The lambdas capture nothing, so they fit the plain function pointer in Row.
  static const Row kRows[] = {
      {"COD", [](const MaterialRecord& m) { return number_of(m.cod); }},
      {"MATTYPE", [](const MaterialRecord& m) { return number_of(m.mat_type); }},
      {"MATTYPENAM", [](const MaterialRecord& m) { return text_of(m.mat_type_name); }},
      {"MATNAME", [](const MaterialRecord& m) { return text_of(m.mat_name); }},
      {"ARTICUL", [](const MaterialRecord& m) { return m.articul; }},
      {"UNITS", [](const MaterialRecord& m) { return number_of(m.units); }},
      {"UNITSNAME", [](const MaterialRecord& m) { return text_of(m.units_name); }},
      {"PRICE", [](const MaterialRecord& m) { return m.price; }},
      {"N1", [](const MaterialRecord& m) { return m.n1; }},
      {"N2", [](const MaterialRecord& m) { return m.n2; }},
      {"N3", [](const MaterialRecord& m) { return m.n3; }},
      {"S1", [](const MaterialRecord& m) { return m.s1; }},
      {"S2", [](const MaterialRecord& m) { return m.s2; }},
      {"S3", [](const MaterialRecord& m) { return m.s3; }},
      {"IMAGE", [](const MaterialRecord& m) { return m.image; }},
  };
  for (const Row& row : kRows)
    if (upper == row.name) {
      *out = row.get(r);
      return true;
    }
  return false;
}

std::string upper_name(const char* name) {
  // A null name becomes an empty one, which matches no row and so ends as an unknown field.
  std::string s(name ? name : "");
  if (s.size() > kFieldName) s.resize(kFieldName);
  for (char& c : s) c = static_cast<char>(text_to_upper(c));
  return s;
}

// Looks at the type without taking the value, so the argument can still be read or released
// afterwards. 0 stands for one that cannot be looked at.
std::uint8_t arg_tag(MAC_REF ref) {
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  return mac_peek(ref, &tag, &size, nullptr, 0) ? tag : 0;
}

bool report_failures() { return macro_state.mac_position_report != 0; }

// For calls refused before an argument was read: the temporaries are released and the type error
// set, while the error hook runs only when reporting is on. The 0 is the built-in's own failure
// result.
int fail_arguments(MAC_REF* args, int count) {
  for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
  mac_set_error(MAC_ERR_TYPE, nullptr);
  if (report_failures()) mac_call_error_hook(nullptr);
  return 0;
}

}  // namespace

std::string matrec_table_path() {
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  if (!info || !info->path[0]) return {};
  char path[SCENE_PATH_SIZE + 8];
  // strnlen bounds the read, so a path that fills its whole array without a terminator is still
  // copied correctly.
  std::snprintf(path, sizeof path, "%.*s", static_cast<int>(strnlen(info->path, sizeof info->path)), info->path);
  if (!path_replace_ext(path, static_cast<int>(sizeof path), ".ptm")) return {};
  return path;
}

int matrec_get_field(std::int32_t id, const char* name, MatRecValue* value, int* status) {
  const std::string path = matrec_table_path();
  // Another scene's table holds other materials under the same ids.
  if (path != g_cache_path) {
    matrec_cache_free();
    g_cache_path = path;
  }
  const MaterialRecord* r = cached(id);
  if (!r) {
    // Tested apart from the reading, so that a missing table can fail the built-in while a missing
    // record still yields the default.
    if (path.empty() || !file_exists(path.c_str(), 0)) {
      *status = MATREC_NO_TABLE;
      return 0;
    }
    // Adding a record may move the vector's storage, so the pointer is looked up again after
    // loading.
    if (!load_record(path.c_str(), id) || !(r = cached(id))) {
      *value = MatRecValue{};
      *status = MATREC_NO_RECORD;
      return 0;
    }
  }
  if (!field_of(*r, upper_name(name), value)) {
    *value = MatRecValue{};
    *status = MATREC_UNKNOWN_FIELD;
    return 0;
  }
  *status = 0;
  return 1;
}

void matrec_cache_free() {
  // Swapping with a temporary gives the memory back, which clear() would keep.
  std::vector<MaterialRecord>().swap(g_cache);
  g_cache_path.clear();
}

int MatTableFieldBuiltin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  // The types are checked by looking only, so fail_arguments can still release the arguments
  // untouched.
  if (count != 3 || arg_tag(args[0]) != MAC_NUMBER || arg_tag(args[1]) != MAC_STRING) return fail_arguments(args, count);
  const std::uint8_t default_tag = arg_tag(args[2]);
  if (default_tag != MAC_NUMBER && default_tag != MAC_STRING) return fail_arguments(args, count);
  double id = 0;
  char name[MAC_STRING_MAX + 1] = "";
  double default_number = 0;
  char default_text[MAC_STRING_MAX + 1] = "";
  if (!mac_get_number(args[0], &id) || !mac_get_string_arg(args[1], name)) return 0;
  // The default is read before the lookup, in the type it came with, so one that does not read
  // fails the call even if the field has a value.
  if (default_tag == MAC_NUMBER ? !mac_get_number(args[2], &default_number)
                                : !mac_get_string_arg(args[2], default_text))
    return 0;
  // The database back end keeps its materials elsewhere.
  if (furn_module_state.furn_catalogue_db) return 0;
  const std::int32_t material = arg_whole(id);
  MatRecValue value;
  int status = 0;
  matrec_get_field(material, name, &value, &status);
  // A missing table fails the call in spite of the default; an unknown field or record goes on to
  // it below.
  if (status == MATREC_NO_TABLE) {
    if (report_failures()) msg_show(kNoTableMessage, matrec_table_path().c_str(), 0);
    return 0;
  }
  if (status == MATREC_UNKNOWN_FIELD && report_failures())
    msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kUnknownFieldText, 0), name).c_str(), 0);
  // Material 0 gets the default without a message.
  if (status == MATREC_NO_RECORD && material != 0 && report_failures())
    msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kNoRecordText, 0), static_cast<int>(material)).c_str(), 0);
  if (value.tag == MATREC_NUMBER) return mac_number_result(value.number);
  if (value.tag == MATREC_TEXT) {
    // A field text longer than a macro text is cut to MAC_STRING_MAX bytes.
    char text[MAC_STRING_MAX + 1];
    std::snprintf(text, sizeof text, "%s", value.text.c_str());
    return mac_set_result(MAC_STRING, text);
  }
  return default_tag == MAC_NUMBER ? mac_number_result(default_number) : mac_set_result(MAC_STRING, default_text);
}

/*
 * Looks up one number for a macro in two places: first the attribute text stored on the object,
 * then a cached table of default rows. protopar_value splits the text into items, turns the
 * library item into a table path, resolves a name to a parameter number and scans the object's
 * pairs, so a pair found there wins over the table. The lookups by name and by default share find,
 * which fills g_rows on demand while g_loaded records what was read. Rows of different tables and
 * prototypes lie in one array, so a search compares both. proto_builtin converts the macro's
 * arguments around this.
 */
#include "macro/proto_builtins.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/files/filetest.h"
#include "core/records/proto_params.h"
#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "macro/array_builtins.h"
#include "macro/builtins.h"
#include "macro/number_builtins.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "geom/model/o_attr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

namespace mac_protopar {

// Parameter rows read so far, and the (table, prototype) pairs whose rows
// were read (a prototype with no rows is not read again either).
BARR g_rows{};
std::vector<std::pair<std::string, std::int32_t>> g_loaded;

// Null gives an empty key instead of a crash.
std::string lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) c = static_cast<char>(text_to_lower(c));
  return out;
}

const PROTO_PARAM* row_at(std::int32_t i) { return static_cast<const PROTO_PARAM*>(barr_at(&g_rows, i)); }

bool loaded(const std::string& table, std::int32_t prototype) {
  for (const auto& [t, p] : g_loaded)
    if (p == prototype && t == table) return true;
  return false;
}

// Reads the prototype's rows once; false when they were read already or the
// table is not there.
bool load(const char* table, std::int32_t prototype) {
  // A missing table is not recorded, so a file that appears later is still found by the next
  // lookup.
  if (loaded(table, prototype) || !file_exists(table, 0)) return false;
  // An element size of 0 marks an array not set up yet; protopar_cache_free brings it back to this
  // state.
  if (!g_rows.element_size) barr_init(&g_rows, sizeof(PROTO_PARAM));
  proto_params_load(&g_rows, table, prototype);
  // Recorded whatever proto_params_load did, which keeps a prototype without rows from being read
  // at each lookup.
  g_loaded.emplace_back(table, prototype);
  return true;
}

// The first pass searches the rows already cached; on a miss the prototype is loaded and the
// second pass searches again. When load has nothing new to read, the miss is final after one pass.
template <typename Match>
const PROTO_PARAM* find(const char* table, std::int32_t prototype, Match match) {
  for (int pass = 0; pass < 2; ++pass) {
    for (std::int32_t i = 0; i < g_rows.count; ++i) {
      const PROTO_PARAM* r = row_at(i);
      if (r->proto_id == prototype && std::strcmp(r->file, table) == 0 && match(*r)) return r;
    }
    if (pass == 0 && !load(table, prototype)) return nullptr;
  }
  return nullptr;
}

// The ".ptp" table of the library of that name, through the library folder's seam.
bool table_of(const char* library, std::string* out) {
  char folder[512] = "";
  if (!array_builtin_seams.proto_library_folder || !array_builtin_seams.proto_library_folder(library, folder))
    return false;
  // The folder part goes first, so that a dot in a folder name is not taken for the extension:
  // "a.b/parts.x" with the folder "/lib" gives "/lib/parts.ptp".
  std::string name = library;
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  *out = path + name + ".ptp";
  return true;
}

bool parse_int(const char* text, std::int32_t* out) {
  double x = 0;
  std::int16_t error = 0;
  // The truncation test refuses fractions and also NaN, which is unequal to itself; the bound of
  // 2e9 keeps the cast within 32 bits.
  if (!text_parse_number_only(text, &x, &error) || x != std::trunc(x) || std::fabs(x) > 2e9) return false;
  *out = static_cast<std::int32_t>(x);
  return true;
}

}  // namespace mac_protopar

std::int32_t protopar_number_by_name(const char* table, const char* name, std::int32_t prototype) {
  using namespace mac_protopar;
  // Just the requested name is lowered; the comparison with the row's name is exact.
  const std::string key = lower(name);
  const PROTO_PARAM* r = find(table, prototype, [&](const PROTO_PARAM& p) { return key == p.name; });
  return r ? r->par_id : 0;
}

int protopar_default_by_number(const char* table, double* out, std::int32_t number, std::int32_t prototype) {
  using namespace mac_protopar;
  const PROTO_PARAM* r = find(table, prototype, [&](const PROTO_PARAM& p) { return p.par_id == number; });
  if (!r) return 0;
  *out = r->default_value;
  return 1;
}

int protopar_value(ENT_HEADER* object, const char* name, std::int32_t number, double* out) {
  using namespace mac_protopar;
  const std::int32_t definition = blk_find_by_name("$ProtoInfo");
  if (!object || definition <= 0) return 0;
  std::uint8_t type = 0;
  std::int32_t size = 0;
  const std::int32_t value = obj_attr_find0(definition, object);
  auto* text = static_cast<char*>(value ? attr_value_copy(value, &type, &size) : nullptr);
  if (!text) return 0;
  // The items below point into this copy, so it has to live until the function returns; the
  // destructor releases it on each path out.
  struct Free {
    char* p;
    ~Free() { VFree(p); }
  } free_text{text};
  if (size < 2 || text[0] != 1 || (type != 3 && type != 0)) return 0;
  // Items: zero-terminated, from after the leading 1 to an item starting with 1.
  std::vector<const char*> items;
  // The bytes 1 "parts" 0 "12" 0 "3" 0 "2.5" 0 1 give the items "parts", "12", "3" and "2.5":
  // prototype 12 with parameter 3 set to 2.5.
  for (std::int32_t at = 1; at < size && text[at] != 1;) {
    const std::size_t n = strnlen(text + at, static_cast<std::size_t>(size - at));
    if (static_cast<std::int32_t>(n) == size - at) return 0;  // an item without its end
    items.push_back(text + at);
    at += static_cast<std::int32_t>(n) + 1;
  }
  std::string table;
  if (items.size() < 2 || !table_of(items[0], &table)) return 0;
  std::int32_t prototype = 0;
  if (!parse_int(items[1], &prototype)) return 0;
  if (number == 0) {
    if (!name || !*name) {
      *out = prototype;
      return 1;
    }
    number = protopar_number_by_name(table.c_str(), name, prototype);
    if (!number) return 0;
  }
  // The step of two needs a full pair, so a closing "0" that is the last item ends the loop by the
  // bound; the test for 0 matters when more items follow it.
  for (std::size_t i = 2; i + 1 < items.size(); i += 2) {
    std::int32_t m = 0;
    double v = 0;
    std::int16_t error = 0;
    if (!parse_int(items[i], &m)) return 0;
    if (m == 0) break;
    if (m == number) {
      // An unreadable value for the wanted parameter fails the call; the table's default does not
      // replace it.
      if (!text_parse_number_only(items[i + 1], &v, &error)) return 0;
      *out = v;
      return 1;
    }
  }
  return protopar_default_by_number(table.c_str(), out, number, prototype);
}

void protopar_cache_free() {
  barr_free(&mac_protopar::g_rows);
  // Clearing the whole header makes load set the array up again; the list of pairs must go with
  // the rows, or find would trust rows that are no longer there.
  mac_protopar::g_rows = BARR{};
  mac_protopar::g_loaded.clear();
}

int proto_builtin(int, int, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  std::uint8_t tag = 0;
  if (!mac_peek(args[1], &tag, nullptr, nullptr, 0)) return 0;
  char name[MAC_STRING_MAX + 1] = "";
  std::int32_t number = 0;
  if (tag == MAC_NUMBER) {
    double x = 0;
    if (!mac_get_number(args[1], &x)) return 0;
    // Fractions are cut, so 3.9 asks for parameter 3. A result of 0 goes on with the empty name,
    // which asks for the prototype number.
    number = std::isfinite(x) && std::fabs(x) < 2e9 ? static_cast<std::int32_t>(std::trunc(x)) : 0;
  } else if (tag == MAC_STRING) {
    if (!mac_get_string_arg(args[1], name)) return 0;
  } else {
    // No getter reads the argument on this path, so its temporary is released here.
    mac_release_temp(args[1]);
    return mac_number_result(0);
  }
  double v = 0;
  // The third argument is written only after a value was found; otherwise the macro's variable
  // keeps what it held.
  const int found = protopar_value(object, name, number, &v) && mac_store_value(args[2], MAC_NUMBER, &v);
  return mac_number_result(found ? 1 : 0);
}

void mac_proto_builtins_install() {
  static const std::int16_t kCodes[] = {151, -1};
  mac_builtin_set_handler(&proto_builtin, kCodes);
  mac_builtin_store_add(&protopar_cache_free);
}

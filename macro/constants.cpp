/*
 * Fills the macro language's named constants from a table and answers the built-in function that
 * looks one up by name. const_load_sets stores the rows of the wanted sets as numbers or strings;
 * const_builtin loads set 0 before a lookup unless the named values are marked as changed, and
 * falls back to its second argument. mac_constants_install has to run before macros can reach the
 * function.
 */
#include "macro/constants.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/filetest.h"
#include "core/records/rcd.h"
#include "core/text/numbers/numtext.h"
#include "macro/builtins.h"
#include "macro/value.h"
#include "platform/files/paths.h"

namespace mac_constants {

// The table's text of a field, trailing blanks dropped.
bool text_field(RCD* h, std::int16_t field, std::string* out) {
  // Zero-filled and longer than a whole record, so the text ends with a terminator even if the
  // field fills the record.
  std::vector<char> buffer(static_cast<std::size_t>(h->record_length) + 2, '\0');
  if (!rcd_get(h, field, buffer.data(), static_cast<int>(buffer.size()))) return false;
  *out = buffer.data();
  while (!out->empty() && out->back() == ' ') out->pop_back();
  return true;
}

bool listed(std::int32_t set, const std::int32_t* sets, std::int16_t count) {
  for (std::int16_t i = 0; i < count; ++i)
    if (sets[i] == set) return true;
  return false;
}

}  // namespace mac_constants

void const_load_sets(const char* table, const std::int32_t* sets, std::int16_t count, int clear) {
  using namespace mac_constants;
  // Comes before the other checks, so a call with clear and no sets, or with a missing table,
  // still empties the named values.
  if (clear) mac_named_clear();
  if (count <= 0 || !sets) return;
  const std::string path = table ? std::string(table) : plat::program_folder() + CONST_TABLE_NAME;
  if (!file_exists(path.c_str(), 0)) return;
  RCD h{};
  if (!rcd_open(&h, nullptr, path.c_str(), nullptr, 1)) return;
  std::int16_t f_set = 0, f_name = 0, f_type = 0, f_value = 0;
  if (!rcd_field_index(&h, "VarSetID", &f_set) || !rcd_field_index(&h, "VarName", &f_name) ||
      !rcd_field_index(&h, "VarType", &f_type) || !rcd_field_index(&h, "VarValue", &f_value) || !rcd_first(&h)) {
    rcd_close(&h);
    return;
  }
  for (int more = 1; more && !rcd_eof(&h) && !rcd_bof(&h); more = rcd_skip_fwd(&h)) {
    double set = 0, type = 0;
    // The set number is stored as a double and cut to a whole number, 2.7 to 2. Infinite and NaN
    // values are sorted out first because converting them to an integer is undefined.
    if (!rcd_get(&h, f_set, &set, 0) || !std::isfinite(set) ||
        !listed(static_cast<std::int32_t>(std::trunc(set)), sets, count))
      continue;
    std::string name, value;
    if (!text_field(&h, f_name, &name) || !rcd_get(&h, f_type, &type, 0) || !text_field(&h, f_value, &value))
      continue;
    const int number = mac_named_find(name.c_str(), 0);
    int stored = 0;
    // Type 0 is a number and any other type a string. A row whose number cannot be parsed is
    // skipped, but a value that cannot be stored ends the loading; the rows stored before it
    // remain.
    if (type == 0) {
      double x = 0;
      std::int16_t error = 0;
      if (!text_parse_number_only(value.c_str(), &x, &error)) continue;
      stored = number && mac_named_set(number, MAC_NUMBER, &x);
    } else {
      if (value.size() > MAC_STRING_MAX) value.resize(MAC_STRING_MAX);
      stored = number && mac_named_set(number, MAC_STRING, value.c_str());
    }
    if (!stored) break;
  }
  rcd_close(&h);
}

int const_builtin(int code, int, void* arguments) {
  if (code != 138) return 0;
  MAC_REF* args = mac_args(arguments);
  if (!mac_interp.named_changed) {
    const std::int32_t set0 = 0;
    const_load_sets(nullptr, &set0, 1, 1);
  }
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[0], name)) return 0;
  const int number = mac_named_find(name, 1);
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  std::vector<char> data(MAC_DATA_MAX);
  if (number) {
    if (mac_named_get(number, &tag, &size, data.data())) return mac_set_result(tag, data.data());
    mac_set_error(MAC_ERR_NONE, nullptr);  // an unreadable constant falls back like a missing one
  }
  // The second argument as it is.
  void* copy = mac_copy_value_out(args[1], &tag, &size);
  // The copy belongs to this function, so it is freed only after the result has been made from it.
  if (!copy) return 0;
  const MAC_REF result = mac_set_result(tag, copy);
  VFree(copy);
  return result;
}

void mac_constants_install() {
  static const std::int16_t kCodes[] = {138, 315, -1};
  mac_builtin_set_handler(&const_builtin, kCodes);
}

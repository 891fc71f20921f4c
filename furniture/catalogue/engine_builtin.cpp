/*
 * Runs one numbered engine command for a macro: it copies two macro arrays into vectors, passes
 * them to DbBridgeEngineCall and writes them back when the answer is not negative. The references
 * gathered while reading are kept beside the values, so each result returns to the element it came
 * from. A wrong element type or command raises the macro error hook and ends the call before the
 * engine is reached.
 */
#include "furniture/catalogue/engine_builtin.h"

#include <string>
#include <vector>

#include "furniture/catalogue/bridge.h"
#include "macro/builtins.h"
#include "macro/value.h"

namespace {

// A column count of 0 marks a one-dimensional array: 3 rows give 3 elements, 3 rows by 2 columns
// give 6.
int elements_of(const MAC_ARRAY& a) { return a.columns ? a.rows * a.columns : a.rows; }

// Every element of the array (an array's elements all hold a value); each
// must have the tag. False (error set) for one of another type.
template <typename Read>
bool read_list(const MAC_ARRAY& a, std::uint8_t wanted, Read read) {
  // One running index from 1 covers both shapes, with the second index left at 0.
  for (int k = 1; k <= elements_of(a); ++k) {
    const MAC_REF e = mac_array_elem_ptr(a, k, 0);
    std::uint8_t tag = 0;
    if (!e || !mac_get_type_tag(e, &tag)) return false;
    if (tag != wanted) {
      mac_set_error(MAC_ERR_TYPE, "OBEngine");
      mac_call_error_hook(nullptr);
      return false;
    }
    if (!read(e)) return false;
  }
  return true;
}

}  // namespace

int ob_engine_builtin(int, int, void* arguments) {
  const MAC_REF* args = mac_args(arguments);
  double command = 0;
  MAC_ARRAY nums_array{}, texts_array{};
  if (!mac_get_number(args[0], &command) || !mac_get_array_arg(args[1], &nums_array) ||
      !mac_get_array_arg(args[2], &texts_array))
    return 0;
  std::vector<double> numbers;
  std::vector<std::string> texts;
  std::vector<MAC_REF> number_refs, text_refs;
  if (!read_list(nums_array, MAC_NUMBER, [&](MAC_REF e) {
        double x = 0;
        if (!mac_get_number(e, &x)) return false;
        numbers.push_back(x);
        number_refs.push_back(e);
        return true;
      }))
    return 0;
  if (!read_list(texts_array, MAC_STRING, [&](MAC_REF e) {
        char s[MAC_STRING_MAX + 1];
        if (!mac_get_string_arg(e, s)) return false;
        texts.emplace_back(s);
        text_refs.push_back(e);
        return true;
      }))
    return 0;
  std::int32_t action = 0;
  // The command must be a whole 32-bit number; 1.5 is a type error.
  if (!unipar_whole(command, &action)) {
    mac_set_error(MAC_ERR_TYPE, "OBEngine");
    mac_call_error_hook(nullptr);
    return 0;
  }
  const int answer = DbBridgeEngineCall(action, &numbers, &texts);
  if (answer >= 0) {
    // The references are indexed by the vectors' sizes, so the engine call must not leave the
    // vectors longer than it got them.
    for (std::size_t k = 0; k < numbers.size(); ++k)
      if (!mac_store_value(number_refs[k], MAC_NUMBER, &numbers[k])) return 0;
    for (std::size_t k = 0; k < texts.size(); ++k)
      if (!mac_store_value(text_refs[k], MAC_STRING, texts[k].c_str())) return 0;
  }
  return mac_number_result(answer);
}

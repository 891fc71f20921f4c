/*
 * Checks and takes the arguments of the model database's macro built-ins, then runs the writers.
 * Kinds are peeked at first, so a wrong argument can still be released before the type error is
 * set. A writer's 0 is mostly handed back as a number, while a plain return of 0 fails the
 * built-in.
 */
#include "furniture/frame/model_builtins.h"

#include <cstdint>
#include <string>

#include "core/app/mac_errors.h"
#include "core/msg/msg.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/modeldb.h"
#include "furniture/model/modeldb_write.h"
#include "furniture/model/prod_tables.h"
#include "macro/value.h"

namespace {

constexpr int kTableWrittenText = 12560;

// The argument's value kind without taking it.
std::uint8_t model_arg_tag(MAC_REF ref) {
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  return mac_peek(ref, &tag, &size, nullptr, 0) ? tag : 0;
}

// Releases only the arguments from index from on; those before it have already gone to a getter.
int model_fail_from(MAC_REF* args, int from, int count) {
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
  mac_set_error(MAC_ERR_TYPE, nullptr);
  return 0;
}

}  // namespace

int model_db_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count < 1 || count > 2) return model_fail_from(args, 0, count);
  if (model_arg_tag(args[0]) != MAC_STRING) return model_fail_from(args, 0, count);
  char path[MAC_STRING_MAX + 1] = {};
  if (!mac_get_string_arg(args[0], path)) return model_fail_from(args, 1, count);
  int prices = 0;
  if (count == 2) {
    if (model_arg_tag(args[1]) != MAC_NUMBER) return model_fail_from(args, 1, count);
    double v = 0;
    if (!mac_get_number(args[1], &v)) return 0;
    // Only a positive number asks for prices: 0.5 gives 1, -1 gives 0.
    prices = v > 0 ? 1 : 0;
  }
  return mac_number_result(ModelDbWrite(path, prices));
}

int renumerate_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count > 1) return model_fail_from(args, 0, count);
  double flag = 0;
  if (count == 1) {
    if (model_arg_tag(args[0]) != MAC_NUMBER) return model_fail_from(args, 0, count);
    if (!mac_get_number(args[0], &flag)) return 0;
  }
  // Here any nonzero flag counts, negative ones too.
  return mac_number_result(ModelDbRenumber(flag != 0 ? 1 : 0));
}

int ProductionTableBuiltin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count != 1) return model_fail_from(args, 0, count);
  if (code == 1216) {
    double mode = -1;
    if (model_arg_tag(args[0]) != MAC_NUMBER) return model_fail_from(args, 0, count);
    if (!mac_get_number(args[0], &mode)) return 0;
    // The mode must be exactly 0 or 1, so 0.5 is refused before the writer runs.
    if ((mode != 0 && mode != 1) || !WriteStdDetailTable(static_cast<int>(mode))) {
      mac_set_error(MAC_ERR_TYPE, nullptr);
      return 0;
    }
    return mac_number_result(1);
  }
  // Unlike mode 1216, a name of the wrong kind is no error: it is released and the macro gets 0.
  if (model_arg_tag(args[0]) != MAC_STRING) {
    mac_release_temp(args[0]);
    return mac_number_result(0);
  }
  char name[MAC_STRING_MAX + 1] = {};
  if (!mac_get_string_arg(args[0], name)) return 0;
  const std::string catalogue = CuttingCatalogueText(3);
  const std::size_t cut = catalogue.find_last_of("/\\");
  // Keeps the separator: "d:/cat/main.dbf" with "units" gives "d:/cat/units"; without a separator
  // the name stands alone.
  std::string path = (cut == std::string::npos ? std::string() : catalogue.substr(0, cut + 1)) + name;
  const std::size_t base = path.find_last_of("/\\");
  // Looks for the dot after the last separator, so "d:/v1.2/units" still gets ".dbf".
  if (path.find('.', base == std::string::npos ? 0 : base + 1) == std::string::npos) path += ".dbf";
  const int written = code == 1217 ? WriteUnitOutTable(path.c_str(), 1) : WriteLongOutTable(path.c_str(), 1);
  if (!written) return mac_number_result(0);
  msg_show(kTableWrittenText, path.c_str(), 1);
  return mac_number_result(1);
}

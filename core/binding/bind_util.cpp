/*
 * Gives the binders one version test, one export look-up and one error box, so that each of them
 * only has to list its exports and act on the answers.
 */
#include "core/binding/bind_util.h"

#include <string>

#include "core/app/product.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/types/wintypes.h"
#include "platform/ui/ui.h"

bool lib_version_ok(const plat::DynLib& lib, std::uint32_t major, std::uint32_t min_minor) {
  DLLVERSIONINFO info{};
  if (!lib.version(info)) return false;
  // The major must match exactly and the minor is a floor: asked for 3 and 1, version 3.4 passes
  // while 3.0 and 4.1 fail.
  return info.dwMajorVersion == major && info.dwMinorVersion >= min_minor;
}

bool lib_resolve(const plat::DynLib& lib, const char* name, void*& slot, bool required) {
  // The slot is overwritten on a miss too, so an address from an earlier binding does not survive.
  slot = lib.symbol(name);
  if (slot || !required) return slot != nullptr;
  // Nothing is shown for a missing entry point; the journal keeps what failed.
  const std::string file = plat::utf8_to_cp1251(plat::path_file_name(lib.path()));
  const std::string line = "В библиотеке " + file + " нет функции " + name;
  jou_append(line.c_str(), 1, 0);
  return false;
}

void lib_version_box(int text_id) {
  plat::ui().message_box(nullptr, txt_load(text_id), app_window_title(), plat::MB_OK | plat::MB_ICONERROR);
}

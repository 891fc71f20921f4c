/*
 * Loads the program's string resources by id through one cache, which is built on first use and
 * then shared.
 */
#include "tesmar/qt/texts.h"

#include "platform/ui/embedded_res.h"

namespace tesmar::qt {

CResStr& strings() {
  static CResStr cache([](unsigned id, std::string& text) {
    std::string_view found;
    if (!plat::program_resources().text(static_cast<int>(id), found)) return false;
    text.assign(found);
    return true;
  });
  return cache;
}

}  // namespace tesmar::qt

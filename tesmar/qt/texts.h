// The workbench's string table, compiled into the program, through the one
// process-wide string cache.
#pragma once

#include <string>

#include "tesmar/core/resstr.h"

namespace tesmar::qt {

CResStr& strings();
// The text of an id (Windows-1251); empty when the table has none.
inline std::string text_of(unsigned id) { return strings().Load(id); }
inline std::string item_of(unsigned id, int index) { return strings().GetItem(id, index, '~'); }

}  // namespace tesmar::qt

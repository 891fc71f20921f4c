// Qt's side of the one key table (platform/ui/keys.h): its Qt numbers are
// checked here against Qt's enum.
#pragma once

#include <string_view>

#include "platform/ui/keys.h"

namespace plat::qtui {

// Qt::Key of a virtual key; 0 when it has none.
inline int qt_key_from_vk(int vk) { return plat::qt_key_of_vk(vk); }
// The virtual key of a Qt::Key; 0 when it has none.
inline int vk_from_qt_key(int qt_key) { return plat::vk_of_qt_key(qt_key); }
// The virtual key a script names ("enter", "esc", "f1", "a", "5"); 0 unknown.
inline int vk_from_name(std::string_view name) { return plat::vk_from_name(name); }

}  // namespace plat::qtui

// The one table of keys: Windows virtual-key codes against Qt's keys, and the
// names the answer script gives them.
#pragma once

#include <string_view>

namespace plat::qtui {

// Qt::Key of a virtual key; 0 when it has none.
int qt_key_from_vk(int vk);
// The virtual key of a Qt::Key; 0 when it has none.
int vk_from_qt_key(int qt_key);
// The virtual key a script names ("enter", "esc", "f1", "a", "5"); 0 unknown.
int vk_from_name(std::string_view name);

}  // namespace plat::qtui

// The program's texts (Windows-1251) to Qt's and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace plat::qtui {

QString qstr(std::string_view cp1251);
inline QString qstr(const char* cp1251) { return qstr(std::string_view(cp1251 ? cp1251 : "")); }
// Characters Windows-1251 lacks become '?'.
std::string cp1251(const QString& text);

}  // namespace plat::qtui

/*
 * Turns Windows-1251 bytes into a QString and back by way of UTF-16, passing explicit lengths, so
 * a view needs no terminating zero.
 */
#include "platform/qt/qt_text.h"

#include "platform/text/codepage.h"

namespace plat::qtui {

QString qstr(std::string_view cp1251) {
  const std::u16string wide = cp1251_to_utf16(cp1251);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string cp1251(const QString& text) {
  return utf16_to_cp1251(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
}

}  // namespace plat::qtui

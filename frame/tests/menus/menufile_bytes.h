// Menu files built field by field in tests, independently of the writer.
#pragma once

#include <cstdint>
#include <string>

#include "testing/bmp_bytes.h"

namespace menufile_test {

struct FileBytes {
  std::string s;
  FileBytes& head(const char* version) {
    s += "J7MenuFile V";
    s.append(version, 3);
    return *this;
  }
  FileBytes& u8(int v) {
    s += static_cast<char>(v);
    return *this;
  }
  FileBytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  FileBytes& i32(std::int64_t v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
  FileBytes& str(const std::string& t) {
    u8(int(t.size()) + 1);
    s += t;
    return u8(0);
  }
  FileBytes& raw(const std::string& t) {
    s += t;
    return *this;
  }
};

// A strip bitmap file (24 bits).
inline std::string strip_bitmap(int width, int height = 15) {
  return testing_bmp::bmp_24(width, height, [](int x, int y) { return std::uint32_t(0x010203 * (x + 3 * y)); });
}

// Every section and every optional field, version 3, as the program writes
// them (a changed status text is a store text: flags2 0x0080 with 0x0100).
// It refers to a built-in list "Tools" of at least six pictures, hook 6017,
// items 1300 and 1332 of table 0 and 1500 and 1597 (an id without a language text) of table 2, and replaces
// the panel "MyPanel" that had a window.
inline std::string every_field_file() {
  const std::string bmp = strip_bitmap(32);
  FileBytes b;
  b.head("3\0\0");
  b.i32(1).i32(std::int64_t(bmp.size())).raw(bmp).i32(0);                            // image lists
  b.i32(1).i32(1).i32(2).i32(0).str("Tools").i32(0);                                 // list table
  b.i32(18000).i32(0).str("Мой пункт").str("line 0,0 1,1;").u16(0x0851).i32(6017)    // user items
      .i32(1).i32(1).i32(0)
      .i32(18001).i32(1).str("").str("").u16(0).i32(0).i32(2).i32(5).i32(1).i32(0)
      .i32(0);
  b.i32(1300).i32(0).u16(0x0180).str("Выход")                                        // item changes
      .i32(1332).i32(0).u16(0x0040).u16(0x0370)
      .i32(1500).i32(2).u16(0x0020).i32(0).i32(1).i32(1)
      .i32(1597).i32(2).u16(0x0160).str("").u16(0x0451).i32(2).i32(3).i32(0)
      .i32(0);
  b.str("MyPanel").str("Моя панель").u16(0x0110).u8(1)                                // panels
      .str("cmd").str("Линия").u16(0x0401).i32(1).i32(0).i32(2).i32(1).str("line;").i32(1305).i32(0)
      .str("sub").str("Ещё").u16(0x0002).str("").i32(18002).i32(0)
          .str("sep").str("").u16(0x0004)
          .str("inner").str("Круг").u16(0x0001).str("circle;").i32(1306).i32(1307)
          .u8(0)
      .u8(0)
      .str("Other").str("").u16(0x0410).u8(0).u8(0)
      .u8(0);
  return b.s;
}

}  // namespace menufile_test

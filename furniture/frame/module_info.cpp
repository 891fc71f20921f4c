/*
 * Answers product information queries by writing the value for a numbered kind into the caller's
 * buffer. Most kinds give text, either fixed or from the language resources, while 8, 22 and 24
 * give raw binary values, so the caller must know which form a kind has. The helpers return 1 so
 * that a case can write and report success in one step.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "furniture/frame/module_info.h"
#include "furniture/frame/neighbours.h"

namespace {

// The size assumed for the caller's buffer: out must hold at least 260 bytes, since no size is
// passed in.
constexpr int kOut = 260;

// A database file of the back end: item 1 for the in-memory catalogue (selector 0), else item 0.
int put_database(char* out, int text) {
  // An empty back-end entry counts as selector 0 and so picks item 1.
  const int selector = furn_neighbours.catalogue_backend ? furn_neighbours.catalogue_backend() : 0;
  const char* name = txt_res_field(text, selector == 0 ? 1 : 0);
  std::snprintf(out, kOut, "%s", name ? name : "");
  return 1;
}

int put(char* out, const char* text) {
  std::snprintf(out, kOut, "%s", text);
  return 1;
}

// Copies the value's bytes in memory order without a terminator, so the result must not be read as
// a string.
template <typename T>
int put_bytes(char* out, const T& value) {
  std::memcpy(out, &value, sizeof value);
  return 1;
}

}  // namespace

int ProductInfo(int kind, char* out) {
  switch (kind) {
    case 0: return put(out, "Ordel");
    case 1: return put(out, "6.4");
    case 2: return put(out, "2009,05,22");
    case 3: txt_lang_string(4001, out, kOut); return 1;
    case 4: txt_lang_string(4126, out, kOut); return 1;
    case 5: return put(out, "J7W");
    case 6: return put(out, "AAA");
    case 7: return put(out, "OrdelLogo");
    case 8: return put_bytes(out, std::uint16_t{0x0C01});
    case 10: txt_lang_string(29153, out, kOut); return 1;
    case 11: return put(out, "ABOUT_P");
    case 12: return put_database(out, 29309);
    case 13: return put_database(out, 29308);
    case 17: return put(out, "0");
    case 18: {
      char library[kOut];
      txt_lang_string(29356, library, kOut);
      // No separator is put between folder and library name; without an application record the
      // name stands alone.
      const std::string path = std::string(app_record ? app_record->user_folder : "") + library;
      return put(out, path.c_str());
    }
    case 19: {
      // The leading blank takes one byte, so the text starts at out + 1 with one byte less room.
      out[0] = ' ';
      txt_lang_string(29155, out + 1, kOut - 1);
      return 1;
    }
    case 20: return put(out, "https://ordel.example/");
    case 21: return put(out, "help@ordel.example");
    case 22: {
      const std::uint16_t list[] = {2, 0, 3};
      std::memcpy(out, list, sizeof list);
      return 1;
    }
    case 24: return put_bytes(out, std::int32_t{0x000C000A});
    // Kinds without a case, such as 9 or 23, leave the buffer untouched.
    default: return 0;
  }
}

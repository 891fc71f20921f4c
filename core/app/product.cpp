/*
 * Answers product questions by kind, from the hook if it gives a nonzero result and otherwise from
 * the built-in table; the window title is kind 0 asked the same way.
 */
#include "core/app/product.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/app/hooks.h"
#include "core/msg/lang_text.h"
#include "core/text/textutil.h"

namespace {

constexpr int kProductOut = 260;

void put(char* out, const char* text) { std::snprintf(out, kProductOut, "%s", text); }

}  // namespace

int app_product_info(int kind, char* out) {
  // Emptied first, so a kind without an entry, such as 8, gives an empty text although the result
  // is still 1.
  out[0] = '\0';
  if (auto hook = hook_get<HookProductInfoFn>(HOOK_PRODUCT_INFO)) {
    if (const int answered = hook(kind, out)) return answered;
  }
  switch (kind) {
    case 0:
    case 10: put(out, "D7Adir"); break;
    case 1: put(out, "6.0"); break;
    case 2: put(out, "2006,1,25"); break;
    case 3: txt_lang_string(4001, out, kProductOut); break;
    case 4: txt_lang_string(4126, out, kProductOut); break;
    case 5: put(out, "J7W32"); break;
    case 6: put(out, "ABC"); break;
    case 7: put(out, "CoreLogo"); break;
    case 9: put(out, "Repvex.DLL"); break;
    case 11: put(out, "ABOUT"); break;
    case 12:
    case 13: put(out, "CoreMain.mdb"); break;
    case 14: put(out, "0"); break;
    case 17: text_format_number(-1.0, 0, 3, 1, 0, 0, out); break;
    case 20: put(out, "https://vorn.example/"); break;
    case 21: put(out, "support@vorn.example"); break;
    case 22: {
      // Kinds 22 to 24 copy raw bytes (6, 4 and 4) without a terminator, so callers must not read
      // them as text.
      const std::uint16_t list[] = {2, 0, 1};
      std::memcpy(out, list, sizeof list);
      break;
    }
    case 23: {
      const std::int32_t zero = 0;
      std::memcpy(out, &zero, sizeof zero);
      break;
    }
    case 24: {
      const std::int32_t where = 0x10004;
      std::memcpy(out, &where, sizeof where);
      break;
    }
    default: break;
  }
  return 1;
}

const char* app_window_title() {
  // Every call refills this one buffer, so a title returned earlier changes with it if the hook's
  // answer does.
  static char title[kProductOut];
  app_product_info(0, title);
  return title;
}

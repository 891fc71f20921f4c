// A language library for the fatal path's tests: its texts, less those whose ids
// the environment variable ORDEL_TEST_LANG_WITHOUT lists ("5353,4176"), read at
// each look-up.
#include <cstdlib>
#include <cstring>

#include "lang/lang_api.h"
#include "platform/libraries/export.h"

namespace {

struct Text {
  int id;
  const char* text;
};
constexpr Text kTexts[] = {
    {4176, "Copies:"}, {5324, "Stopped "}, {5353, "An internal error. "},
    {5354, "Please report it."}, {5355, " Save the scene to "}, {5356, "?"},
};

bool left_out(int id) {
  const char* list = std::getenv("ORDEL_TEST_LANG_WITHOUT");
  for (const char* p = list; p && *p;) {
    char* end = nullptr;
    if (std::strtol(p, &end, 10) == id) return true;
    if (end == p) break;
    p = *end == ',' ? end + 1 : end;
  }
  return false;
}

}  // namespace

ORDEL_EXPORT int LangTextById(int id, const char** text, int* length) {
  if (left_out(id)) return 0;
  for (const Text& t : kTexts) {
    if (t.id != id) continue;
    *text = t.text;
    *length = static_cast<int>(std::strlen(t.text));
    return 1;
  }
  return 0;
}

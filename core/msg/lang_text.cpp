/*
 * Holds the loaded language library and copies its texts by id into caller or static buffers. The
 * function pointer doubles as the loaded flag: while it is null, look-ups give empty texts and no
 * symbols. The static buffers have no locking.
 */
#include "core/msg/lang_text.h"

#include <cstring>
#include <utility>

#include "lang/lang_api.h"
#include "platform/libraries/dynlib.h"

namespace {

plat::DynLib g_lang;
LangTextByIdFn g_text_by_id = nullptr;

// txt_load's results: each call takes the next buffer, so texts loaded for one
// expression or one message stand side by side.
constexpr int TXT_LOAD_RING = 16;
char g_ring[TXT_LOAD_RING][TXT_BUFFER_SIZE];
int g_ring_next = 0;
char g_buf_b[TXT_BUFFER_SIZE];
char g_buf_c[TXT_BUFFER_SIZE];

}  // namespace

int txt_lang_load(const char* utf8_path) {
  // The old library goes first, so a failed load leaves none loaded.
  txt_lang_free();
  plat::DynLib lib = plat::DynLib::load_path(utf8_path);
  auto fn = lib.function<LangTextByIdFn>(LANG_TEXT_BY_ID);
  if (!fn) {
    lib.close();
    return 0;
  }
  g_lang = std::move(lib);
  g_text_by_id = fn;
  return 1;
}

void txt_lang_free() {
  // Cleared before closing, because the pointer leads into the library's code.
  g_text_by_id = nullptr;
  g_lang.close();
}

int txt_lang_loaded() { return g_text_by_id != nullptr; }

void* txt_lang_symbol(const char* name) { return g_text_by_id ? g_lang.symbol(name) : nullptr; }

int txt_lang_string(int id, char* buf, int cap) {
  if (cap <= 0) return 0;
  buf[0] = '\0';
  const char* text = nullptr;
  int length = 0;
  if (!g_text_by_id || !g_text_by_id(id, &text, &length)) return 0;
  // Longer texts are cut to leave room for the NUL: cap 128 keeps 127 characters.
  if (length > cap - 1) length = cap - 1;
  std::memcpy(buf, text, static_cast<std::size_t>(length));
  buf[length] = '\0';
  return length;
}

char* txt_load(int id) {
  char* buf = g_ring[g_ring_next];
  // Wraps from 15 to 0, so the seventeenth load overwrites the first.
  g_ring_next = (g_ring_next + 1) % TXT_LOAD_RING;
  txt_lang_string(id, buf, TXT_BUFFER_SIZE);
  return buf;
}

char* txt_load2(int id) {
  txt_lang_string(id, g_buf_b, TXT_BUFFER_SIZE);
  return g_buf_b;
}

char* txt_load3(int id) {
  txt_lang_string(id, g_buf_c, TXT_BUFFER_SIZE);
  return g_buf_c;
}

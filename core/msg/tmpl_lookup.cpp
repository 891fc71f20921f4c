#include "core/msg/tmpl_lookup.h"

#include "core/msg/txt.h"
#include "lang/lang_api.h"
#include "platform/ui/dlg_template.h"

bool tmpl_find_in_language(const char* name, std::string& ui_xml) {
  // Looked up on each call, so the finder follows a language library that is replaced.
  auto find = reinterpret_cast<LangResourceFn>(txt_lang_symbol(LANG_RESOURCE));
  const void* data = nullptr;
  int length = 0;
  if (!find || !name || !find(name, LANG_RES_DIALOG, &data, &length) || !data || length <= 0) return false;
  ui_xml.assign(static_cast<const char*>(data), static_cast<std::size_t>(length));
  return true;
}

bool tmpl_find_picture_in_language(const char* name, int kind, std::string& png) {
  auto find = reinterpret_cast<LangResourceFn>(txt_lang_symbol(LANG_RESOURCE));
  if (!find || !name) return false;
  const void* data = nullptr;
  int length = 0;
  // Pictures are kept under their file names; "#4004" asks for the numbered one.
  if (!find(name, kind, &data, &length) && !(name[0] == '#' && find(name + 1, kind, &data, &length))) return false;
  if (!data || length <= 0) return false;
  png.assign(static_cast<const char*>(data), static_cast<std::size_t>(length));
  return true;
}

void tmpl_language_finder_install() {
  plat::tmpl_set_finder(&tmpl_find_in_language);
  plat::tmpl_set_picture_finder(&tmpl_find_picture_in_language);
}

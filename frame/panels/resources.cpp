/*
 * Finds named resources through a module's function pointer, with the language library wrapped as
 * one such module.
 */
#include "frame/panels/resources.h"

#include "core/msg/txt.h"

namespace {

int language_find(const char* name, int kind, const void** data, int* length) {
  auto find = reinterpret_cast<LangResourceFn>(txt_lang_symbol(LANG_RESOURCE));
  return find ? find(name, kind, data, length) : 0;
}

const RES_MODULE kLanguage{&language_find};

}  // namespace

const RES_MODULE* res_language_module() { return &kLanguage; }

int res_find(const RES_MODULE* module, const char* name, int kind, const void** data, int* length) {
  if (!module || !module->find || !name) return 0;
  *data = nullptr;
  *length = 0;
  // Success reported with null data or a negative length counts as not found; a zero length with
  // data is accepted.
  return module->find(name, kind, data, length) && *data && *length >= 0 ? 1 : 0;
}

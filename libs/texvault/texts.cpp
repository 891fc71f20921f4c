/*
 * Serves the component's compiled-in texts and runs its dialogs, putting its own template finder
 * in front of the program's for as long as a dialog is up.
 */
#include "libs/texvault/texts.h"

#include "platform/ui/embedded_res.h"
#include "platform/ui/ui.h"

namespace texvault {

const std::string& text(int id) {
  // Kept for the process: callers hold references.
  static std::map<int, std::string> cache;
  // Adding to a std::map does not move its entries, so references handed out earlier stay valid as
  // the cache grows.
  auto it = cache.find(id);
  if (it == cache.end()) it = cache.emplace(id, plat::program_resources().text(id)).first;
  return it->second;
}

namespace {

plat::TmplFinder g_outer_finder = nullptr;

bool find_own_first(const char* name, std::string& ui_xml) {
  return plat::program_resources().find_template(name, ui_xml) || (g_outer_finder && g_outer_finder(name, ui_xml));
}

}  // namespace

int run_template(plat::WindowHandle owner, const char* name, plat::TmplProc proc, void* context) {
  const plat::TmplFinder outer = plat::tmpl_get_finder();
  // A dialog opened from another finds this finder already set. Saving it as the outer one would
  // make find_own_first call itself without end, so only the outermost call installs and restores.
  const bool nested = outer == &find_own_first;
  if (!nested) {
    g_outer_finder = outer;
    plat::tmpl_set_finder(&find_own_first);
  }
  const int code = plat::tmpl_host().run_modal(owner, name, proc, context, 0);
  if (!nested) plat::tmpl_set_finder(outer);
  return code;
}

void show_message(const std::string& cp1251, unsigned icon) {
  plat::ui().message_box(nullptr, cp1251.c_str(), text(TXT_PROJECT).c_str(), plat::MB_OK | icon);
}

}  // namespace texvault

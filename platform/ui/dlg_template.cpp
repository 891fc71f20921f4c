// The process-wide pieces of the template host: the finder, the modal hooks
// and the choice of host.
#include "platform/ui/dlg_template.h"

#include <cstring>

#include "platform/ui/tmpl_headless.h"

namespace plat {

namespace {
TmplFinder g_finder = nullptr;
ModalHook g_enter = nullptr;
ModalHook g_leave = nullptr;
TmplHost* g_host = nullptr;

struct ClassName {
  TmplClass cls;
  const char* name;
};
// The Windows class names a template may carry; the first of a class is the one written.
constexpr ClassName kClassNames[] = {
    {TmplClass::Button, "Button"},           {TmplClass::Static, "Static"},
    {TmplClass::Edit, "Edit"},               {TmplClass::ComboBox, "ComboBox"},
    {TmplClass::ListBox, "ListBox"},         {TmplClass::ScrollBar, "ScrollBar"},
    {TmplClass::UpDown, "msctls_updown32"},  {TmplClass::Tab, "SysTabControl32"},
    {TmplClass::Tree, "SysTreeView32"},      {TmplClass::Progress, "msctls_progress32"},
};
}  // namespace

TmplClass tmpl_class_from_name(const std::string& win_class) {
  for (const ClassName& c : kClassNames)
    if (strcasecmp(c.name, win_class.c_str()) == 0) return c.cls;
  return TmplClass::Unknown;
}

const char* tmpl_class_name(TmplClass cls) {
  for (const ClassName& c : kClassNames)
    if (c.cls == cls) return c.name;
  return "";
}

void tmpl_set_finder(TmplFinder finder) { g_finder = finder; }

bool tmpl_find(const char* name, std::string& ui_xml) {
  return g_finder && name && g_finder(name, ui_xml);
}

void set_modal_hooks(ModalHook enter, ModalHook leave) {
  g_enter = enter;
  g_leave = leave;
}

void modal_enter() {
  if (g_enter) g_enter();
}

void modal_leave() {
  if (g_leave) g_leave();
}

TmplHost& tmpl_host() { return g_host ? *g_host : headless_tmpl_host(); }

void tmpl_set_host(TmplHost* host) { g_host = host; }

}  // namespace plat

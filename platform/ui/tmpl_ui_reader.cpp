// Reading a Designer .ui document into the control table both template hosts
// work from: the headless host runs on the table alone, the Qt host matches
// it to the widgets its loader makes.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"

namespace plat {
namespace {

// Takes null, so the result of property() or child() can be passed straight in.
bool is_element(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

std::string attribute(const xmlNode* n, const char* name) {
  // libxml returns a copy the caller must free, hence the std::string made before xmlFree. A
  // missing attribute reads as an empty string.
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string out = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return out;
}

std::string content(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string out = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return out;
}

const xmlNode* child(const xmlNode* n, const char* name) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (is_element(c, name)) return c;
  return nullptr;
}

// The value element of a widget's property (<property name=...><string>...).
const xmlNode* property(const xmlNode* widget, const char* name) {
  // Takes the first element under the matching property, stepping over the whitespace text nodes
  // that indentation leaves in the tree.
  for (const xmlNode* c = widget->children; c; c = c->next)
    if (is_element(c, "property") && attribute(c, "name") == name)
      for (const xmlNode* v = c->children; v; v = v->next)
        if (v->type == XML_ELEMENT_NODE) return v;
  return nullptr;
}

// A number as Designer writes it, or as a style is easier read: decimal or 0x.
bool number(const xmlNode* v, long& out) {
  if (!v) return false;
  const std::string text = content(v);
  char* end = nullptr;
  // The whole text must be a number: "0x50" gives 80, while "12px" and an empty text return false.
  // On such a failure out has still been overwritten, so callers go by the result.
  out = std::strtol(text.c_str(), &end, 0);
  return end != text.c_str() && *end == '\0';
}

std::string text_property(const xmlNode* widget, const char* name) {
  const xmlNode* v = property(widget, name);
  return v && is_element(v, "string") ? utf8_to_cp1251(content(v)) : std::string();
}

bool bool_property(const xmlNode* widget, const char* name, bool fallback) {
  const xmlNode* v = property(widget, name);
  return v && is_element(v, "bool") ? content(v) == "true" : fallback;
}

UiRect geometry(const xmlNode* widget) {
  const xmlNode* r = property(widget, "geometry");
  long x = 0, y = 0, w = 0, h = 0;
  if (is_element(r, "rect")) {
    number(child(r, "x"), x);
    number(child(r, "y"), y);
    number(child(r, "width"), w);
    number(child(r, "height"), h);
  }
  // Turns Designer's position and size into edges: x 10 with width 75 gives left 10, right 85. A
  // widget without a geometry gets an empty rectangle at 0,0.
  return {int(x), int(y), int(x + w), int(y + h)};
}

void read_widgets(const xmlNode* parent, int dx, int dy, TmplDialogDesc& out);

void read_widget(const xmlNode* w, int dx, int dy, TmplDialogDesc& out) {
  const std::string widget_class = attribute(w, "class");
  UiRect r = geometry(w);
  // Designer places a widget relative to its parent, and dx, dy is that parent's corner in the
  // dialog. A button at 5,15 in a group at 10,20 lands at 15,35.
  r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  TmplControl c;
  const std::string win_class = text_property(w, "winClass");
  bool control = tmpl_kind_of_widget(widget_class, c.cls, c.style);
  // winClass overrides the class found from the Qt widget. A value starting with a brace makes the
  // control an Object and is kept whole as its class_id.
  if (!win_class.empty()) {
    c.cls = win_class.front() == '{' ? TmplClass::Object : tmpl_class_from_name(win_class);
    if (c.cls == TmplClass::Object) c.class_id = win_class;
    control = true;
  }
  if (!control) {  // a container: its children are the dialog's
    read_widgets(w, r.left, r.top, out);
    return;
  }
  long value = 0;
  // A readable winStyle, even 0, replaces the style and rules out the Designer flags below it.
  // Those flags only adjust the style that came with the widget class; check box and combo types
  // clear the old type bits first, as types are values and not flags to be combined.
  if (number(property(w, "winStyle"), value)) c.style = static_cast<unsigned>(value);
  else if (c.cls == TmplClass::Button && bool_property(w, "default", false)) c.style |= BS_DEFPUSHBUTTON;
  else if (c.cls == TmplClass::Button && (c.style & BS_TYPEMASK) == BS_AUTOCHECKBOX && bool_property(w, "tristate", false))
    c.style = (c.style & ~BS_TYPEMASK) | BS_AUTO3STATE;
  else if (c.cls == TmplClass::ComboBox && bool_property(w, "editable", false))
    c.style = (c.style & ~0x3u) | CBS_DROPDOWN;
  c.id = number(property(w, "ctlId"), value) ? static_cast<int>(value) : -1;
  c.rect = r;
  c.name = attribute(w, "name");
  c.text = text_property(w, "text");
  // The first of text, title and plainText that is not empty becomes the control's text.
  if (c.text.empty()) c.text = text_property(w, "title");
  if (c.text.empty()) c.text = text_property(w, "plainText");
  c.visible = bool_property(w, "visible", true);
  c.enabled = bool_property(w, "enabled", true);
  for (const xmlNode* i = w->children; i; i = i->next)
    if (is_element(i, "item")) c.items.push_back(text_property(i, "text"));
  // Pushed before its children are read, so a parent stands ahead of them in the table. c is moved
  // from here; only r is used afterwards.
  out.controls.push_back(std::move(c));
  read_widgets(w, r.left, r.top, out);  // a group box's or tab's own controls
}

// Widgets are children of a widget or sit in a layout's items.
void read_widgets(const xmlNode* parent, int dx, int dy, TmplDialogDesc& out) {
  // Layouts and their items pass dx, dy on unchanged, since they add no offset of their own. Other
  // elements, such as properties, are passed over.
  for (const xmlNode* c = parent->children; c; c = c->next) {
    if (is_element(c, "widget")) read_widget(c, dx, dy, out);
    else if (is_element(c, "layout") || is_element(c, "item")) read_widgets(c, dx, dy, out);
  }
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

bool tmpl_parse_ui(const std::string& ui_xml, TmplDialogDesc& out, std::string* error) {
  // Cleared first, so a failed parse leaves an empty description and not the previous one.
  out = TmplDialogDesc();
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // No network access while parsing, and libxml's own messages are kept quiet, since failures are
  // reported through error. The tree is freed on each return path, so no node pointer may outlive
  // this function.
  std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(ui_xml.data(), static_cast<int>(ui_xml.size()), "template.ui",
                                                     "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) return fail("not XML");
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!is_element(root, "ui")) return fail("not a form (no <ui>)");
  const xmlNode* top = child(root, "widget");
  if (!top) return fail("the form has no widget");
  const UiRect r = geometry(top);
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  out.caption = text_property(top, "windowTitle");
  // The top widget gives only size and caption. Its own position is left out, so the controls
  // count from 0,0.
  read_widgets(top, 0, 0, out);
  return true;
}

}  // namespace plat

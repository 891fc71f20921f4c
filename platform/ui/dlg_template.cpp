// The process-wide pieces of the template host: the finder, the modal hooks
// and the choice of host.
#include "platform/ui/dlg_template.h"
#include "platform/ui/tree_drag.h"

#include <cstring>

namespace plat {

namespace {
// These three hooks are null until set: without a finder a lookup finds nothing, and without a
// host the headless one serves.
TmplFinder g_finder = nullptr;
TmplPictureFinder g_picture_finder = nullptr;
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
    {TmplClass::Toolbar, "ToolbarWindow32"},  {TmplClass::ListView, "SysListView32"},
    {TmplClass::Pictures, "TitledPicsWnd"},
};

// Widget classes of the .ui files and the Windows control each stands for.
// The first row of a class and kind is the one a run-time control is made as.
struct WidgetKind {
  const char* widget;
  TmplClass cls;
  unsigned style;
};
// Row order decides in both directions. A lookup by widget name takes the first match, so
// QListWidget reads as ListBox and not ListView; a lookup by class falls back to the first row of
// that class, QPushButton for buttons and QLabel for statics.
constexpr WidgetKind kWidgetKinds[] = {
    {"QPushButton", TmplClass::Button, BS_PUSHBUTTON | WS_TABSTOP},
    {"QCheckBox", TmplClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"QRadioButton", TmplClass::Button, BS_AUTORADIOBUTTON},
    {"QGroupBox", TmplClass::Button, BS_GROUPBOX},
    {"QLabel", TmplClass::Static, SS_LEFT},
    {"QFrame", TmplClass::Static, SS_ETCHEDHORZ},
    {"QLineEdit", TmplClass::Edit, ES_AUTOHSCROLL | WS_TABSTOP},
    {"QPlainTextEdit", TmplClass::Edit, ES_MULTILINE | WS_TABSTOP},
    {"QComboBox", TmplClass::ComboBox, CBS_DROPDOWNLIST | WS_TABSTOP},
    {"QListWidget", TmplClass::ListBox, LBS_NOTIFY | WS_TABSTOP},
    {"QListWidget", TmplClass::ListView, WS_TABSTOP},
    {"QScrollBar", TmplClass::ScrollBar, SBS_VERT},
    {"QSpinBox", TmplClass::UpDown, 0},
    {"QTabWidget", TmplClass::Tab, WS_TABSTOP},
    {"QTreeWidget", TmplClass::Tree, WS_TABSTOP},
    {"QProgressBar", TmplClass::Progress, 0},
};

// The table's row for a control: buttons by their kind, edits by lines,
// statics by being a line; other classes have one row.
const WidgetKind* row_for(TmplClass cls, unsigned style) {
  // Kept as the fallback: a default or owner-drawn push button matches none of the special button
  // rows and ends as QPushButton. It stays null for a class without a row, such as Toolbar or
  // Pictures.
  const WidgetKind* first = nullptr;
  for (const WidgetKind& k : kWidgetKinds) {
    if (k.cls != cls) continue;
    if (!first) first = &k;
    switch (cls) {
      case TmplClass::Button: {
        const unsigned kind = style & BS_TYPEMASK;
        const unsigned row = k.style & BS_TYPEMASK;
        // The four check-box kinds share the single automatic row, as do the two radio kinds
        // below.
        const bool check = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
        const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
        if ((check && row == BS_AUTOCHECKBOX) || (radio && row == BS_AUTORADIOBUTTON) ||
            (kind == BS_GROUPBOX && row == BS_GROUPBOX))
          return &k;
        break;
      }
      case TmplClass::Edit:
        // Compares just the multi-line bit, so other style bits do not keep an edit from its row;
        // statics are matched the same way under SS_ETCHEDHORZ.
        if ((style & ES_MULTILINE) == (k.style & ES_MULTILINE)) return &k;
        break;
      case TmplClass::Static:
        if ((style & SS_ETCHEDHORZ) == (k.style & SS_ETCHEDHORZ)) return &k;
        break;
      default: return &k;
    }
  }
  return first;
}
}  // namespace

// The name must match exactly, case included. On false, cls and style keep what the caller had in
// them.
bool tmpl_kind_of_widget(const std::string& widget_class, TmplClass& cls, unsigned& style) {
  for (const WidgetKind& k : kWidgetKinds)
    if (widget_class == k.widget) {
      cls = k.cls;
      style = k.style;
      return true;
    }
  return false;
}

// Points into the static table, so it is not to be freed; null when the class has no widget row.
const char* tmpl_widget_for(TmplClass cls, unsigned style) {
  const WidgetKind* row = row_for(cls, style);
  return row ? row->widget : nullptr;
}

// Case is ignored, as Windows does for class names.
TmplClass tmpl_class_from_name(const std::string& win_class) {
  for (const ClassName& c : kClassNames)
    if (strcasecmp(c.name, win_class.c_str()) == 0) return c.cls;
  return TmplClass::Unknown;
}

// Gives an empty string, not null, for a class without a name in the table.
const char* tmpl_class_name(TmplClass cls) {
  for (const ClassName& c : kClassNames)
    if (c.cls == cls) return c.name;
  return "";
}

// NO_NOTIFY means there is nothing to send. A list box reports focus just when its style has
// LBS_NOTIFY; edits and combo boxes need no such bit.
unsigned tmpl_focus_notification(const TmplControl& c, bool gained) {
  switch (c.cls) {
    case TmplClass::Edit: return gained ? EN_SETFOCUS : EN_KILLFOCUS;
    case TmplClass::ComboBox: return gained ? CBN_SETFOCUS : CBN_KILLFOCUS;
    case TmplClass::ListBox: if (!(c.style & LBS_NOTIFY)) return NO_NOTIFY;
      return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
    default: return NO_NOTIFY;
  }
}

unsigned tmpl_change_notification(const TmplControl& c) {
  if (c.cls == TmplClass::Edit) return EN_CHANGE;
  // The low two bits hold the combo box's type; a drop-down list has no edit field whose text
  // could change.
  if (c.cls == TmplClass::ComboBox && (c.style & 0x3u) != CBS_DROPDOWNLIST) return CBN_EDITCHANGE;
  return NO_NOTIFY;
}

unsigned tmpl_select_notification(const TmplControl& c) {
  if (c.cls == TmplClass::ComboBox) return CBN_SELCHANGE;
  if (c.cls == TmplClass::ListBox && (c.style & LBS_NOTIFY)) return LBN_SELCHANGE;
  return NO_NOTIFY;
}

unsigned tmpl_dblclick_notification(const TmplControl& c) {
  if (c.cls == TmplClass::ListBox && (c.style & LBS_NOTIFY)) return LBN_DBLCLK;
  return NO_NOTIFY;
}

// Classes not named here, Unknown among them, count as taking focus. Among buttons just the group
// box is left out.
bool tmpl_takes_focus(const TmplControl& c) {
  switch (c.cls) {
    case TmplClass::Static:
    case TmplClass::Progress:
    case TmplClass::Toolbar:
    case TmplClass::ScrollBar: return false;
    case TmplClass::Button: return (c.style & BS_TYPEMASK) != BS_GROUPBOX;
    default: return true;
  }
}

// Radio buttons count as well, despite the name.
bool tmpl_is_check_box(const TmplControl& c) {
  // Button kinds are numbers, not flags: BS_AUTOCHECKBOX (3) contains the bit of BS_CHECKBOX (2),
  // so the masked value has to be compared whole.
  const unsigned kind = c.style & BS_TYPEMASK;
  return c.cls == TmplClass::Button &&
         (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
          kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

bool tmpl_is_push_button(const TmplControl& c) {
  const unsigned kind = c.style & BS_TYPEMASK;
  return c.cls == TmplClass::Button && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW);
}

bool tmpl_multi_select(const TmplControl& c) {
  return c.cls == TmplClass::ListBox && (c.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}

bool tmpl_multi_column(const TmplControl& c) {
  return c.cls == TmplClass::ListBox && (c.style & LBS_MULTICOLUMN);
}

// The result is the ODT_ control type, or 0 when the control draws itself.
unsigned tmpl_owner_drawn(const TmplControl& c) {
  if (c.cls == TmplClass::ComboBox && (c.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) return ODT_COMBOBOX;
  if (c.cls == TmplClass::ListBox && (c.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return ODT_LISTBOX;
  if (c.cls == TmplClass::ListView && (c.style & LVS_OWNERDRAWFIXED)) return ODT_LISTVIEW;
  return 0;
}

// Multiple choice mapped onto a single selection. Switching off clears it just when index is the
// selected item or negative: with item 2 selected, off for 5 changes nothing, off for 2 or -1
// clears. Switching on a negative index does nothing.
void TmplDialog::list_choose(int id, int index, bool on) {
  if (on && index >= 0) list_select(id, index);
  else if (!on && (index < 0 || list_selection(id) == index)) list_select(id, -1);
}
// The first test keeps a negative index from counting as chosen even if list_selection returns the
// same negative number.
bool TmplDialog::list_chosen(int id, int index) { return index >= 0 && list_selection(id) == index; }

// These default bodies do nothing and answer zero, null or false, so callers must be ready for
// null from toolbar, pictures and tab_make_page.
int TmplDialog::tab_count(int) { return 0; }
ToolbarCtl* TmplDialog::toolbar(int) { return nullptr; }
CTitledPicsWnd* TmplDialog::pictures(int) { return nullptr; }
IUnknown* TmplDialog::control_object(int) { return nullptr; }
bool TmplDialog::embed_window(WindowHandle) { return false; }
void TmplDialog::tab_set_data(int, int, std::intptr_t) {}
std::intptr_t TmplDialog::tab_data(int, int) { return 0; }
TmplDialog* TmplDialog::tab_make_page(int, int, const char*, TmplProc, void*, std::intptr_t) { return nullptr; }
void TmplDialog::tab_set_image_list(int, TabImageDraw, void*, int, int) {}
bool TmplDialog::focus_next(bool) { return false; }

int tmpl_next_in_order(const std::vector<int>& order, int current, bool back) {
  if (order.empty()) return 0;
  const int n = int(order.size());
  // Wraps at both ends; going back adds n - 1 instead of subtracting 1, which keeps the remainder
  // from going negative. In {10, 20, 30}, back from 10 is (0 + 2) % 3, which is 30. If current is
  // not listed, the walk enters at the first or, going back, the last entry.
  for (int i = 0; i < n; ++i)
    if (order[std::size_t(i)] == current) return order[std::size_t((i + (back ? n - 1 : 1)) % n)];
  return back ? order.back() : order.front();
}
// An item number of 0 stands for no item: the drag and label-edit functions refuse 0 and below.
int TmplDialog::tree_add(int, int, const char*, std::intptr_t) { return 0; }
void TmplDialog::tree_reset(int) {}
void TmplDialog::tree_expand(int, int, bool) {}
void TmplDialog::tree_select(int, int) {}
int TmplDialog::tree_selection(int) { return 0; }
std::intptr_t TmplDialog::tree_data(int, int) { return 0; }
std::string TmplDialog::tree_text(int, int) { return {}; }
int TmplDialog::tree_visible_item(int, int) { return 0; }
int TmplDialog::tree_item_at(int, int, int) { return 0; }
void TmplDialog::tree_set_text(int, int, const char*) {}
void TmplDialog::tree_set_state(int, int, int) {}
int TmplDialog::tree_state(int, int) { return 0; }

// The item made the selected one as a click would (the procedure may refuse).
static bool tmpl_tree_click_select(TmplDialog& d, int id, int item) {
  // Already selected counts as success, and the procedure gets no message.
  if (d.tree_selection(id) == item) return true;
  const int old = d.tree_selection(id);
  // Filled before the selection moves, because old must still be the previous item; the same
  // record then serves for TVN_SELCHANGED.
  TreeViewNotify n{{id, TVN_SELCHANGING}, old, item, d.tree_data(id, old), d.tree_data(id, item)};
  // A nonzero answer refuses the change. The answer to TVN_SELCHANGED is ignored, as the selection
  // has moved by then.
  if (d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n))) return false;
  d.tree_select(id, item);
  n.hdr.code = TVN_SELCHANGED;
  d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
  return true;
}

// Plays a whole drag in one call: select, begin, over, end. False means the item was invalid or
// the procedure refused the selection or the start; true means the drag ran to its end, not that
// the target accepted it.
bool tmpl_tree_drag(TmplDialog& d, int id, int item, int target, bool copy) {
  if (item <= 0 || !tmpl_tree_click_select(d, id, item)) return false;
  TreeDragNotify n{{id, TVN_BEGINDRAG}, item, 0, copy, false};
  if (d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n))) return false;
  n.target = target;
  // Without a target no TVN_DRAGOVER is sent and accepted stays false, so the drag ends as a drop
  // on nothing.
  if (target > 0) {
    n.hdr.code = TVN_DRAGOVER;
    n.accepted = d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n)) != 0;
  }
  // Sent for a refused drop too, so that a procedure which saw the drag begin also sees it end.
  n.hdr.code = TVN_ENDDRAG;
  d.send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n));
  return true;
}

// Selects the item first, as a drag does, so a refused selection also stops the edit. True means
// the edit ran to its end, even if the new text was not taken.
bool TmplDialog::tree_label_edit(int id, int item, const char* text) {
  if (item <= 0 || !tmpl_tree_click_select(*this, id, item)) return false;
  TreeLabelNotify n{{id, TVN_BEGINLABELEDIT}, item, tree_data(id, item), nullptr};
  if (send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n))) return false;
  n.hdr.code = TVN_ENDLABELEDIT;
  n.text = text;
  // The answer's sense is reversed from the begin message: nonzero here accepts. The message goes
  // out before text is tested, so the procedure also hears of an edit ended with null text, which
  // leaves the label alone.
  if (send(WM_NOTIFY, std::uintptr_t(id), reinterpret_cast<std::intptr_t>(&n)) && text) tree_set_text(id, item, text);
  return true;
}
TmplDialog* TmplDialog::child_make(const char*, int, int, TmplProc, void*, std::intptr_t) { return nullptr; }
bool TmplDialog::tab_has_image_list(int) { return false; }
void TmplDialog::tab_set_image(int, int, int) {}
int TmplDialog::tab_image(int, int) { return -1; }

void tmpl_set_finder(TmplFinder finder) { g_finder = finder; }
TmplFinder tmpl_get_finder() { return g_finder; }

bool tmpl_find(const char* name, std::string& ui_xml) {
  // With no finder or a null name the result is false and ui_xml is left untouched.
  return g_finder && name && g_finder(name, ui_xml);
}

void tmpl_set_picture_finder(TmplPictureFinder finder) { g_picture_finder = finder; }

bool tmpl_find_picture(const char* name, int kind, std::string& png) {
  return g_picture_finder && name && g_picture_finder(name, kind, png);
}

// Chosen anew at each call, so a reference kept from before tmpl_set_host may name the previous
// host.
TmplHost& tmpl_host() { return g_host ? *g_host : tmpl_headless_host(); }

// Stores the pointer without taking ownership: the host must outlive its use here. Null goes back
// to the headless host.
void tmpl_set_host(TmplHost* host) { g_host = host; }

}  // namespace plat

// One template dialog and one user, played against a template host; the
// headless and the Qt host must record the same messages.
#pragma once

#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/tree_drag.h"
#include "platform/ui/tree_pics.h"
#include "platform/ui/titled_pics.h"
#include "platform/ui/tmpl_more.h"
#include "platform/ui/ui_headless.h"

namespace tmpl_scenario {

using namespace plat;

// Two edits, a check box, a drop list, a list, an up-down, an owner-drawn
// drop list, OK hidden, Cancel and a button that ends the dialog.
inline const char* kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Order</class>
 <widget class="QDialog" name="Order">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>260</height></rect></property>
  <property name="windowTitle"><string>Заказ</string></property>
  <widget class="QLabel" name="nameLabel">
   <property name="geometry"><rect><x>8</x><y>8</y><width>80</width><height>20</height></rect></property>
   <property name="text"><string>Название</string></property>
  </widget>
  <widget class="QLineEdit" name="name">
   <property name="geometry"><rect><x>96</x><y>8</y><width>120</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>101</number></property>
  </widget>
  <widget class="QLineEdit" name="width">
   <property name="geometry"><rect><x>96</x><y>36</y><width>120</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>102</number></property>
   <property name="text"><string>600</string></property>
  </widget>
  <widget class="QCheckBox" name="shelves">
   <property name="geometry"><rect><x>8</x><y>64</y><width>120</width><height>20</height></rect></property>
   <property name="ctlId" stdset="0"><number>103</number></property>
   <property name="text"><string>Полки</string></property>
  </widget>
  <widget class="QComboBox" name="material">
   <property name="geometry"><rect><x>8</x><y>90</y><width>140</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>104</number></property>
   <item><property name="text"><string>ДСП</string></property></item>
   <item><property name="text"><string>МДФ</string></property></item>
   <item><property name="text"><string>Массив</string></property></item>
  </widget>
  <widget class="QListWidget" name="parts">
   <property name="geometry"><rect><x>160</x><y>90</y><width>150</width><height>80</height></rect></property>
   <property name="ctlId" stdset="0"><number>105</number></property>
  </widget>
  <widget class="QSpinBox" name="count">
   <property name="geometry"><rect><x>8</x><y>120</y><width>60</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>106</number></property>
   <property name="winClass" stdset="0"><string>msctls_updown32</string></property>
  </widget>
  <widget class="QComboBox" name="colour">
   <property name="geometry"><rect><x>8</x><y>150</y><width>140</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>107</number></property>
   <property name="winStyle" stdset="0"><number>0x10013</number></property>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>8</x><y>220</y><width>90</width><height>26</height></rect></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
   <property name="text"><string>OK</string></property>
   <property name="visible"><bool>false</bool></property>
  </widget>
  <widget class="QPushButton" name="cancel">
   <property name="geometry"><rect><x>110</x><y>220</y><width>90</width><height>26</height></rect></property>
   <property name="ctlId" stdset="0"><number>2</number></property>
   <property name="text"><string>Отмена</string></property>
  </widget>
  <widget class="QPushButton" name="done">
   <property name="geometry"><rect><x>212</x><y>220</y><width>90</width><height>26</height></rect></property>
   <property name="ctlId" stdset="0"><number>110</number></property>
   <property name="text"><string>Готово</string></property>
  </widget>
 </widget>
</ui>
)";

// The user: what a person does in the dialog, in the script's words.
inline const char* kSteps =
    "dialog\n"
    "set 101 ab\n"
    "focus 102\n"
    "enter\n"           // OK is hidden: still COMMAND 1
    "check 103 1\n"     // the procedure shows OK
    "press 1\n"
    "select 104 2\n"
    "dblclick 105 1\n"
    "scroll 106 7\n"
    "esc\n"
    "help\n"
    "close\n"
    "select 107 1\n"
    "press 110\n";

// What the procedure saw, drawing left out (it differs between hosts); the
// owner-drawn items drawn are counted apart.
struct Recorder {
  std::vector<std::string> messages;
  int drawn = 0;
  int painted = 0;
  std::string name_seen;  // the text of 101 when the dialog ended
  std::string combo_seen;

  static std::string line(unsigned m, std::uintptr_t w, std::intptr_t l) {
    auto n = [](std::uintptr_t v) { return std::to_string(v); };
    switch (m) {
      case WM_INITDIALOG: return "init " + std::to_string(l);
      case WM_COMMAND: return "command " + n(lo_word(w)) + " " + n(hi_word(w));
      case WM_CLOSE: return "close";
      case WM_HELP: return "help " + std::to_string(l);
      case WM_DESTROY: return "destroy";
      case WM_GETMINMAXINFO: return "minmax";
      case WM_VSCROLL: return "vscroll " + std::to_string(l) + " " + n(lo_word(w)) + " " + n(hi_word(w));
      case WM_NOTIFY: {
        const auto* h = reinterpret_cast<const UpDownNotify*>(l);
        return "notify " + std::to_string(h->hdr.id) + " " + std::to_string(h->hdr.code) + " " + std::to_string(h->pos) +
               " " + std::to_string(h->delta);
      }
      case WM_MEASUREITEM: {
        const auto* mi = reinterpret_cast<const MeasureItem*>(l);
        return "measure " + std::to_string(mi->ctl_id) + " " + std::to_string(mi->item_id);
      }
      default: return "message " + n(m);
    }
  }

  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    auto& self = *static_cast<Recorder*>(context);
    if (m == WM_PAINT || m == WM_SIZE || m == WM_TIMER) {
      self.painted += m == WM_PAINT;
      return 0;
    }
    if (m == WM_DRAWITEM) {
      const auto* di = reinterpret_cast<const DrawItem*>(l);
      ++self.drawn;
      di->surface->fill_rect(di->rect, (di->state & ODS_SELECTED) ? 0x00FF0000 : 0x0000FF00);
      return 1;
    }
    self.messages.push_back(line(m, w, l));
    switch (m) {
      case WM_INITDIALOG:
        for (const char* part : {"Дверь", "Полка", "Стенка"}) d.list_add(105, part);
        d.list_add(107, "Белый");
        d.list_add(107, "Орех");
        d.list_select(107, 0);
        d.list_select(104, 0);
        d.set_range(106, 0, 10);
        d.set_pos(106, 5);
        return 1;
      case WM_MEASUREITEM: reinterpret_cast<MeasureItem*>(l)->item_height = 20; return 1;
      case WM_COMMAND:
        if (lo_word(w) == 103 && hi_word(w) == BN_CLICKED) d.show(1, true);
        if (lo_word(w) == 110) {
          self.name_seen = d.text(101);
          self.combo_seen = d.text(104);
          d.end(d.pos(106) * 100 + d.list_selection(107));
        }
        return 1;
      default: return 0;
    }
  }
};

inline const std::vector<std::string> kExpected = {
    "minmax",
    "init 77",
    "measure 107 0",    // items added to the owner-drawn list
    "measure 107 1",
    "command 101 256",  // the first control with a tab stop gets the focus
    "command 101 768",  // "ab" typed
    "command 101 512",  // leaving the field
    "command 102 256",
    "command 1 0",      // Enter with OK hidden
    "command 102 512",
    "command 103 0",
    "command 1 0",      // OK clicked
    "command 104 3",
    "command 104 1",    // the combo's selection
    "command 104 4",
    "command 105 4",
    "command 105 1",
    "command 105 2",    // the list's double click
    "command 105 5",
    "notify 106 -722 5 1",
    "vscroll 106 4 6",
    "notify 106 -722 6 1",
    "vscroll 106 4 7",
    "command 2 0",      // Esc
    "help 106",         // F1 with the up-down focused
    "close",
    "command 2 0",      // the close box
    "command 107 3",
    "command 107 1",
    "command 107 4",
    "command 110 0",
    "destroy",
};

// A hook on the name field keeps Enter to itself and sees its focus.
struct Hooked {
  std::vector<std::string> hook, dialog;
  static std::intptr_t hook_proc(TmplDialog&, unsigned m, std::uintptr_t w, std::intptr_t, void* c) {
    auto& self = *static_cast<Hooked*>(c);
    self.hook.push_back(std::to_string(m) + "/" + std::to_string(w));
    return m == WM_KEYDOWN && w == 0x0D;
  }
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* c) {
    auto& self = *static_cast<Hooked*>(c);
    if (m == WM_INITDIALOG) {
      d.set_hook(101, hook_proc, c);
      d.post(WM_USER + 5, 1, 2);
      self.dialog.push_back("init");
      return 0;  // the focus stays where the procedure put it: nowhere
    }
    if (m == WM_USER + 5) self.dialog.push_back("user " + std::to_string(w) + " " + std::to_string(l));
    if (m == WM_COMMAND) {
      self.dialog.push_back("command " + std::to_string(lo_word(w)));
      if (lo_word(w) == IDCANCEL) d.end(-5);
    }
    return 0;
  }
};

inline const char* kHookSteps = "dialog\nfocus 101\nenter\nfocus 102\nenter\n";
// The hook's last message is the dialog's end (WM_DESTROY).
inline const std::vector<std::string> kHookExpected = {"7/0", "256/13", "8/102", "2/0"};
// The first Enter stays with the hook; the second, and the script's own
// Enter and Esc at its end, reach the dialog.
inline const std::vector<std::string> kHookDialogExpected = {
    "init", "user 1 2", "command 101", "command 101", "command 102", "command 1", "command 1", "command 2"};

// A hook on the name field that hears each typed character first: it keeps
// letters, putting them in upper-cased, and leaves digits to the edit. The
// width field (102) has no hook and takes its text as typed.
struct Typed {
  std::vector<std::string> chars;
  std::string name, width;
  static std::intptr_t hook_proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* c) {
    if (m != WM_CHAR) return 0;
    static_cast<Typed*>(c)->chars.push_back(std::to_string(w));
    if (w < 'a' || w > 'z') return 0;
    const std::string text = d.text(101) + char(w - 'a' + 'A');
    d.set_text(101, text.c_str());
    d.edit_select(101, int(text.size()), int(text.size()));
    return 1;
  }
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* c) {
    auto& self = *static_cast<Typed*>(c);
    if (m == WM_INITDIALOG) d.set_hook(101, hook_proc, c);
    if (m == WM_COMMAND && lo_word(w) == 110) {
      self.name = d.text(101), self.width = d.text(102);
      d.end(1);
    }
    return 0;
  }
};
inline const char* kTypedSteps = "dialog\nset 101 a1b\nset 102 750\npress 110\n";
inline const std::vector<std::string> kTypedChars = {"97", "49", "98"};

// Limited edits: the name (101, subclassed, its hook keeping no key) takes 3
// characters, the width (102) 4, which cuts the program's "600000" and what
// the user types.
struct Limited {
  std::string name, width, given;
  static std::intptr_t hook_proc(TmplDialog&, unsigned, std::uintptr_t, std::intptr_t, void*) { return 0; }
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* c) {
    auto& self = *static_cast<Limited*>(c);
    if (m == WM_INITDIALOG) {
      d.set_hook(101, hook_proc, c);
      tmpl_edit_set_limit(d, 101, 3);
      tmpl_edit_set_limit(d, 102, 4);
      d.set_text(102, "600000");
      self.given = d.text(102);
    }
    if (m == WM_COMMAND && lo_word(w) == 110) {
      self.name = d.text(101), self.width = d.text(102);
      d.end(1);
    }
    return 0;
  }
};
inline const char* kLimitedSteps = "dialog\nset 101 abcde\nset 102 123456\npress 110\n";

// A list of several chosen rows (105) beside a list of one (106), and a
// button whose end code is the mask of the rows chosen in 105.
inline const char* kMultiForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Rows</class>
 <widget class="QDialog" name="Rows">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>200</height></rect></property>
  <widget class="QListWidget" name="many">
   <property name="geometry"><rect><x>8</x><y>8</y><width>140</width><height>120</height></rect></property>
   <property name="ctlId" stdset="0"><number>105</number></property>
   <property name="winStyle" stdset="0"><string>0x50A10009</string></property>
  </widget>
  <widget class="QListWidget" name="one">
   <property name="geometry"><rect><x>160</x><y>8</y><width>140</width><height>120</height></rect></property>
   <property name="ctlId" stdset="0"><number>106</number></property>
  </widget>
  <widget class="QPushButton" name="done">
   <property name="geometry"><rect><x>8</x><y>160</y><width>90</width><height>26</height></rect></property>
   <property name="ctlId" stdset="0"><number>110</number></property>
  </widget>
 </widget>
</ui>
)";

// Several rows, none, and the list of one refusing both.
inline const char* kMultiSteps =
    "dialog\n"
    "select 105 0 2\n"
    "select 106 0 1\n"
    "select 106 none\n"
    "select 105 none\n"
    "select 105 3\n"
    "press 110\n";

struct Rows {
  std::vector<std::string> messages;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    auto& self = *static_cast<Rows*>(context);
    if (m == WM_PAINT || m == WM_SIZE || m == WM_TIMER || m == WM_GETMINMAXINFO) return 0;
    self.messages.push_back(Recorder::line(m, w, l));
    if (m == WM_INITDIALOG) {
      for (const char* row : {"a", "b", "c", "d"}) d.list_add(105, row), d.list_add(106, row);
      d.list_choose(105, 1, true);
      d.list_select(106, 0);
      return 0;
    }
    if (m == WM_COMMAND && lo_word(w) == 110) {
      int mask = 0;
      for (int i = 0; i < d.list_count(105); ++i) mask |= d.list_chosen(105, i) ? 1 << i : 0;
      d.end(mask + 100 * d.list_selection(106));
    }
    return 0;
  }
};
inline const std::vector<std::string> kMultiExpected = {
    "init 0",
    "command 105 4",  // the focus
    "command 105 1",  // row 0 chosen, row 1 left, row 2 chosen: one click each
    "command 105 1",
    "command 105 1",
    "command 105 1",  // none: rows 0 and 2 left
    "command 105 1",
    "command 105 1",  // row 3
    "command 105 5",
    "command 110 0",
    "destroy",
};

// A dialog template with a strip: the answer script's select and dblclick
// click its pictures, and the procedure gets the posted codes.
inline const char* kStripForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Strip</class>
 <widget class="QDialog" name="Strip">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>200</height></rect></property>
  <widget class="QWidget" name="pics">
   <property name="geometry"><rect><x>4</x><y>4</y><width>300</width><height>150</height></rect></property>
   <property name="ctlId" stdset="0"><number>301</number></property>
   <property name="winClass" stdset="0"><string>TitledPicsWnd</string></property>
  </widget>
 </widget>
</ui>)";

inline bool find_strip(const char* name, std::string& xml) {
  if (std::string(name) != "Strip") return false;
  xml = kStripForm;
  return true;
}

struct StripLog {
  std::vector<int> codes;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* context) {
    auto& self = *static_cast<StripLog*>(context);
    if (m == WM_INITDIALOG) {
      CTitledPicsWnd* strip = d.pictures(301);
      if (!strip || d.pictures(1)) return d.end(-7), 0;
      for (int i = 0; i < 3; ++i) {
        StripPicture p;
        p.width = p.height = 40;
        p.pixels.assign(1600, 0x00FF0000u * unsigned(i + 1) / 3);
        strip->AddPicture(std::move(p), "P" + std::to_string(i));
      }
      return 1;
    }
    if (m == WM_COMMAND && (w & 0xFFFF) == 301) {
      const int code = static_cast<int>(w >> 16);
      self.codes.push_back(code);
      if (code == TPN_DBLCLK) d.end(100 + d.pictures(301)->selected());
    }
    return 0;
  }
};

// Select picture 1; picture 5 is not there; double-click picture 2.
inline const char* kStripSteps = "dialog\nselect 301 1\nselect 301 5\ndblclick 301 2\n";
// A picture that is not there is no click; a double click is a click and the
// second press; the change after it was still waiting when the dialog ended.
inline const std::vector<int> kStripCodes = {3, 1, 3, 1, 2};

// A tree of pages and a button that ends the dialog with the selected item's value.
inline const char* kTreeForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Tree">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>220</height></rect></property>
  <widget class="QTreeWidget" name="pages">
   <property name="geometry"><rect><x>8</x><y>8</y><width>180</width><height>200</height></rect></property>
   <property name="ctlId" stdset="0"><number>701</number></property>
  </widget>
  <widget class="QPushButton" name="done">
   <property name="geometry"><rect><x>200</x><y>8</y><width>80</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>110</number></property>
  </widget>
 </widget>
</ui>
)";

// Rows shown: 0 Общие, 1 Вид, 2 Цвета, 3 Export (its DXF is collapsed away).
// The procedure refuses Цвета.
inline const char* kTreeSteps = "dialog\nselect 701 1\nselect 701 2\nselect 701 3\nselect 701 4\nselect 701 3\npress 110\n";

struct TreeLog {
  std::vector<std::string> messages;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    auto& self = *static_cast<TreeLog*>(context);
    if (m == WM_INITDIALOG) {
      const int general = d.tree_add(701, 0, "Общие", 10);
      d.tree_add(701, general, "Вид", 11);
      d.tree_add(701, general, "Цвета", 12);
      const int exchange = d.tree_add(701, 0, "Export", 13);
      d.tree_add(701, exchange, "DXF", 14);
      d.tree_add(701, exchange, utf8_to_cp1251("Чертёж").c_str(), 15);
      d.tree_expand(701, general, true);
      if (d.tree_add(701, 99, "none", 0) || d.tree_visible_item(701, 4) || d.tree_visible_item(701, 3) != exchange)
        self.messages.push_back("bad tree");
      return 1;
    }
    if (m == WM_NOTIFY) {
      const auto* n = reinterpret_cast<const TreeViewNotify*>(l);
      if (n->hdr.id != 701) return 0;
      self.messages.push_back("tree " + std::to_string(n->hdr.code) + " " + std::to_string(n->old_item) + ">" +
                              std::to_string(n->new_item) + " " + std::to_string(n->old_data) + ">" +
                              std::to_string(n->new_data) + " now " + std::to_string(d.tree_selection(701)));
      return n->hdr.code == TVN_SELCHANGING && n->new_data == 12;
    }
    if (m == WM_COMMAND && lo_word(w) == 110)
      d.end(int(d.tree_data(701, d.tree_selection(701))) * 100 + int(d.tree_text(701, d.tree_selection(701)).size()));
    return 0;
  }
};

inline const std::vector<std::string> kTreeExpected = {
    "tree -401 0>2 0>11 now 0", "tree -402 0>2 0>11 now 2",
    "tree -401 2>3 11>12 now 2",  // refused: Вид stays
    "tree -401 2>4 11>13 now 2", "tree -402 2>4 11>13 now 4",
    // row 4 is not shown; clicking the selected item changes nothing
};
// Export's value and its text's length.
constexpr int kTreeCode = 13 * 100 + 6;

// Nodes by their texts: a collapsed branch is opened for its node, a path that
// names no node is refused, a top-level text alone names the top node.
inline const char* kTreePathSteps = "dialog\nnode 701 Export|Чертёж\nnode 701 Export|PDF\nnode 701 Export\npress 110\n";
inline const std::vector<std::string> kTreePathExpected = {
    "tree -401 0>6 0>15 now 0", "tree -402 0>6 0>15 now 6",
    "tree -401 6>4 15>13 now 6", "tree -402 6>4 15>13 now 4",
};

// Labels edited by the user: the top item refuses its edit, an accepted end
// makes the text the label (blanks kept in quotes, '|' as typed), a cancelled
// edit tells no text, a row that is not shown is refused. Each edit selects
// its row first, as a click would.
inline const char* kTreeLabelSteps =
    "dialog\ntreeedit 701 0 x\ntreeedit 701 1 \" Новый|вид \"\ntreeedit 701 3 esc\ntreeedit 701 9 y\npress 110\n";
struct TreeLabelLog {
  std::vector<std::string> messages;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    auto& self = *static_cast<TreeLabelLog*>(context);
    if (m == WM_INITDIALOG) {
      const int general = d.tree_add(701, 0, "Общие", 10);
      d.tree_add(701, general, "Вид", 11);
      d.tree_add(701, general, "Цвета", 12);
      d.tree_add(701, 0, "Export", 13);
      d.tree_expand(701, general, true);
      return 1;
    }
    if (m == WM_NOTIFY) {
      const auto* h = reinterpret_cast<const NotifyHeader*>(l);
      if (h->code == TVN_BEGINLABELEDIT || h->code == TVN_ENDLABELEDIT) {
        const auto* n = reinterpret_cast<const TreeLabelNotify*>(l);
        self.messages.push_back(std::string(h->code == TVN_BEGINLABELEDIT ? "begin " : "end ") +
                                std::to_string(n->item) + " " + std::to_string(n->data) + " " +
                                (h->code == TVN_BEGINLABELEDIT ? "" : n->text ? cp1251_to_utf8(n->text) : "<none>"));
        return h->code == TVN_BEGINLABELEDIT ? n->data == 10 : 1;
      }
      const auto* n = reinterpret_cast<const TreeViewNotify*>(l);
      self.messages.push_back("tree " + std::to_string(h->code) + " " + std::to_string(n->new_item));
      return 0;
    }
    if (m == WM_COMMAND && lo_word(w) == 110) {
      self.messages.push_back("label " + cp1251_to_utf8(d.tree_text(701, 2)));
      d.end(d.tree_selection(701));
    }
    return 0;
  }
};
inline const std::vector<std::string> kTreeLabelExpected = {
    "tree -401 1", "tree -402 1", "begin 1 10 ",                          // refused
    "tree -401 2", "tree -402 2", "begin 2 11 ", "end 2 11  Новый|вид ",
    "tree -401 4", "tree -402 4", "begin 4 13 ", "end 4 13 <none>",
    "label  Новый|вид ",
};

// Drags by the user: each selects its item first as a click would, asks the
// target (TVN_DRAGOVER: Цвета takes drops, Вид does not) and tells the end
// with that answer and Ctrl; the top item refuses to be dragged; a row that
// is not shown is refused.
inline const char* kTreeDragSteps =
    "dialog\ntreedrag 701 2 3 ctrl\ntreedrag 701 3 2\ntreedrag 701 0 2\ntreedrag 701 1 9\npress 110\n";
struct TreeDragLog {
  std::vector<std::string> messages;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    auto& self = *static_cast<TreeDragLog*>(context);
    if (m == WM_INITDIALOG) {
      const int general = d.tree_add(701, 0, "Общие", 10);
      d.tree_add(701, general, "Вид", 11);
      d.tree_add(701, general, "Цвета", 12);
      d.tree_add(701, 0, "Export", 13);
      d.tree_expand(701, general, true);
      return 1;
    }
    if (m == WM_NOTIFY) {
      const auto* h = reinterpret_cast<const NotifyHeader*>(l);
      if (h->code == TVN_BEGINDRAG || h->code == TVN_DRAGOVER || h->code == TVN_ENDDRAG) {
        const auto* n = reinterpret_cast<const TreeDragNotify*>(l);
        const char* what = h->code == TVN_BEGINDRAG ? "begin " : h->code == TVN_DRAGOVER ? "over " : "end ";
        self.messages.push_back(what + std::to_string(n->item) + ">" + std::to_string(n->target) +
                                (n->copy ? " copy" : "") + (n->accepted ? " accepted" : ""));
        if (h->code == TVN_BEGINDRAG) return d.tree_data(701, n->item) == 10;
        if (h->code == TVN_DRAGOVER) return d.tree_data(701, n->target) == 12;
        return 1;
      }
      const auto* n = reinterpret_cast<const TreeViewNotify*>(l);
      if (h->code == TVN_SELCHANGED) self.messages.push_back("selected " + std::to_string(n->new_item));
      return 0;
    }
    if (m == WM_COMMAND && lo_word(w) == 110) d.end(d.tree_selection(701));
    return 0;
  }
};
// Rows: 0 Общие (1), 1 Вид (2), 2 Цвета (3), 3 Export (4).
inline const std::vector<std::string> kTreeDragExpected = {
    "selected 3", "begin 3>0 copy", "over 3>4 copy", "end 3>4 copy",  // Export refuses the drop
    "selected 4", "begin 4>0", "over 4>3", "end 4>3 accepted",
    "selected 1", "begin 1>0",                                          // refused
};


// Item pictures: a list of two 2 x 1 pictures (red, then green with a
// masked blue pixel), items given theirs, read back, the list replaced, the
// tree emptied and filled again (handles and pictures start afresh).
inline TreePictures tree_pictures_two() {
  TreePictures list;
  list.width = 2, list.height = 1, list.mask = 0xFF0000;
  list.pictures = {{0x0000FF, 0x0000FF}, {0x00FF00, 0xFF0000}};
  return list;
}
struct TreePicturesLog {
  std::vector<std::string> messages;
  static std::string pics(TmplDialog& d, int item) {
    int normal = 0, selected = 0;
    const bool there = tmpl_tree_item_pictures(d, 701, item, &normal, &selected);
    return there ? std::to_string(normal) + "/" + std::to_string(selected) : "none";
  }
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    auto& self = *static_cast<TreePicturesLog*>(context);
    (void)l;
    if (m == WM_INITDIALOG) {
      const int folder = d.tree_add(701, 0, "Folder", 1);
      const int item = d.tree_add(701, folder, "Item", 2);
      self.messages.push_back("count " + std::to_string(tmpl_tree_picture_count(d, 701)));
      tmpl_tree_set_pictures(d, 701, tree_pictures_two());
      tmpl_tree_set_item_pictures(d, 701, folder, 0, 0);
      tmpl_tree_set_item_pictures(d, 701, item, 1, 0);
      tmpl_tree_set_item_pictures(d, 701, 9, 1, 1);  // no such item
      self.messages.push_back("count " + std::to_string(tmpl_tree_picture_count(d, 701)));
      for (int i : {folder, item, 9}) self.messages.push_back(std::to_string(i) + " " + pics(d, i));
      d.tree_expand(701, folder, true);
      d.tree_select(701, item);
      return 1;
    }
    if (m == WM_COMMAND && lo_word(w) == 110) {
      // A replaced list keeps the items' indexes; an emptied tree their pictures not.
      TreePictures one = tree_pictures_two();
      one.pictures.pop_back();
      tmpl_tree_set_pictures(d, 701, one);
      self.messages.push_back("count " + std::to_string(tmpl_tree_picture_count(d, 701)) + " 2 " + pics(d, 2));
      d.tree_reset(701);
      const int again = d.tree_add(701, 0, "New", 3);
      self.messages.push_back(std::to_string(again) + " " + pics(d, again));
      d.end(1);
    }
    return 0;
  }
};
inline const std::vector<std::string> kTreePicturesExpected = {
    "count 0", "count 2", "1 0/0", "2 1/0", "9 none", "count 1 2 1/0", "1 -1/-1",
};

}  // namespace tmpl_scenario

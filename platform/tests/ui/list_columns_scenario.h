// A list view of columns and one user, played against a template host: rows
// chosen, labels edited in place (one cut at the editor's limit, one
// refused, one cancelled) and a row
// activated by a double click; both hosts must record the same messages.
#pragma once

#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/tmpl_list_view.h"

namespace list_columns_scenario {

using namespace plat;

// The script and the procedure address the list by its control id 600, so the id here must change
// together with theirs. The button is never pressed: the double click ends the dialog.
inline const char* kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Columns</class>
 <widget class="QDialog" name="Columns">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
  <widget class="QListWidget" name="rows">
   <property name="geometry"><rect><x>8</x><y>8</y><width>284</width><height>150</height></rect></property>
   <property name="winClass" stdset="0"><string>SysListView32</string></property>
   <property name="ctlId" stdset="0"><number>600</number></property>
   <property name="winStyle" stdset="0"><string>0x5081020D</string></property>
  </widget>
  <widget class="QPushButton" name="cancel">
   <property name="geometry"><rect><x>200</x><y>166</y><width>90</width><height>26</height></rect></property>
   <property name="ctlId" stdset="0"><number>2</number></property>
   <property name="text"><string>Отмена</string></property>
  </widget>
 </widget>
</ui>
)";

// Rows count from 0. Row 0 is given eight letters, row 2 is cancelled, row 1 is refused by the
// procedure, and row 7 does not exist.
inline const char* kSteps =
    "dialog\nselect 600 1\nrowedit 600 0 Западный\nrowedit 600 2 esc\nrowedit 600 1 x\nrowedit 600 7 y\n"
    "dblclick 600 2\n";

// Plays the dialog's procedure and keeps what it heard. The procedure is static, so the Log
// arrives through the context pointer, which must stay valid while the dialog runs.
struct Log {
  std::vector<std::string> messages;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t, std::intptr_t l, void* context) {
    auto& self = *static_cast<Log*>(context);
    if (m == WM_INITDIALOG) {
      // Texts go into the list as CP1251 bytes, while the log and the expected lines are UTF-8;
      // hence the conversions wherever a text is recorded.
      tmpl_list_set_columns(d, 600, {{"\xC8\xEC\xFF", 150}, {"N", 100}});
      const char* names[] = {"\xD1\xE5\xE2\xE5\xF0", "\xDE\xE3", "\xC2\xEE\xF1\xF2\xEE\xEA"};
      for (int i = 0; i < 3; ++i) {
        const int row = d.list_add(600, names[i]);
        tmpl_list_set_cell(d, 600, row, 1, std::to_string(i + 1).c_str());
      }
      return 0;
    }
    // Only for WM_NOTIFY is l taken as a pointer to a notification header; the header's code then
    // decides which larger structure it is read as.
    if (m != WM_NOTIFY) return 0;
    const auto* h = reinterpret_cast<const NotifyHeader*>(l);
    switch (h->code) {
      case LVN_ITEMCHANGED: {
        const auto* n = reinterpret_cast<const ListViewNotify*>(l);
        // The mask keeps other state bits out of the log, so a row being chosen reads "0>2" and
        // one being left "2>0".
        self.messages.push_back("row " + std::to_string(n->item) + " " +
                                std::to_string(n->old_state & LVIS_SELECTED) + ">" +
                                std::to_string(n->new_state & LVIS_SELECTED));
        return 0;
      }
      case LVN_BEGINLABELEDIT: {
        const auto* n = reinterpret_cast<const ListLabelNotify*>(l);
        self.messages.push_back("begin " + std::to_string(n->item));
        // Set before the text arrives, so "Западный" ends as "Запад".
        tmpl_list_set_edit_limit(d, 600, 5);  // a longer text typed stops at five
        // A nonzero answer refuses the edit, and no end message follows for that row.
        return n->item == 1;  // the second row keeps its name
      }
      case LVN_ENDLABELEDIT: {
        const auto* n = reinterpret_cast<const ListLabelNotify*>(l);
        // A cancelled edit has a null text, which must not reach the conversion.
        self.messages.push_back("end " + std::to_string(n->item) + " " + (n->text ? cp1251_to_utf8(n->text) : "<none>"));
        return 1;
      }
      case LVN_ITEMACTIVATE: {
        const auto* n = reinterpret_cast<const ListActivateNotify*>(l);
        std::string rows;
        // The cells are read back from the control, so the line shows that the accepted label was
        // stored and the cancelled one left its row as it was.
        for (int i = 0; i < d.list_count(600); ++i)
          rows += cp1251_to_utf8(tmpl_list_cell(d, 600, i, 0)) + "=" + tmpl_list_cell(d, 600, i, 1) + " ";
        self.messages.push_back("activate " + std::to_string(n->item) + " " + rows);
        d.end(100 + n->item);
        return 0;
      }
      default: return 0;
    }
  }
};

// An edit first moves the selection to its row, hence the pair of row lines before each "begin".
// The missing row 7 leaves no line at all.
inline const std::vector<std::string> kExpected = {
    "row 1 0>2",
    "row 1 2>0", "row 0 0>2", "begin 0", "end 0 Запад",
    "row 0 2>0", "row 2 0>2", "begin 2", "end 2 <none>",
    "row 2 2>0", "row 1 0>2", "begin 1",  // refused
    "row 1 2>0", "row 2 0>2", "activate 2 Запад=1 Юг=2 Восток=3 ",
};
// The procedure ends the dialog with 100 plus the activated row, here row 2.
inline constexpr int kCode = 102;

}  // namespace list_columns_scenario

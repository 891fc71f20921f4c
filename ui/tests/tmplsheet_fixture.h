// The property sheet of the tests on both hosts: its template, three page
// templates (#901..#903, captions First, Second, Third, edit 101 each) and a
// page that writes down what it was asked and answers by its edit's text
// ("stay" refuses to be left, "refuse" refuses its apply).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "ui/dialogs/tmplsheet.h"

namespace sheet_test {

// The control numbers are what the scripts and the sheet go by: 12320 is the tab control, 1 is OK,
// 2 is Cancel and 12321 is Apply.
inline const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>S</class><widget class="QDialog" name="S">
 <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
 <widget class="QTabWidget" name="t"><property name="geometry"><rect><x>4</x><y>4</y><width>290</width><height>150</height></rect></property>
  <property name="ctlId" stdset="0"><number>12320</number></property></widget>
 <widget class="QPushButton" name="ok"><property name="geometry"><rect><x>4</x><y>160</y><width>60</width><height>24</height></rect></property>
  <property name="ctlId" stdset="0"><number>1</number></property></widget>
 <widget class="QPushButton" name="c"><property name="geometry"><rect><x>70</x><y>160</y><width>60</width><height>24</height></rect></property>
  <property name="ctlId" stdset="0"><number>2</number></property></widget>
 <widget class="QPushButton" name="a"><property name="geometry"><rect><x>136</x><y>160</y><width>60</width><height>24</height></rect></property>
  <property name="ctlId" stdset="0"><number>12321</number></property></widget>
</widget></ui>)";

// The caption is put into the XML as it is, so it must not contain markup characters such as & or
// <.
inline std::string page_form(const char* caption) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>P</class><widget class="QDialog" name="P">
 <property name="geometry"><rect><x>0</x><y>0</y><width>280</width><height>120</height></rect></property>
 <property name="windowTitle"><string>)") + caption + R"(</string></property>
 <widget class="QLineEdit" name="e"><property name="geometry"><rect><x>4</x><y>4</y><width>100</width><height>22</height></rect></property>
  <property name="ctlId" stdset="0"><number>101</number></property></widget>
</widget></ui>)";
}

// Serves as the template finder of the tests. For an unknown name it returns false and leaves xml
// as it was.
inline bool find_form(const char* name, std::string& xml) {
  const std::string n = name;
  if (n == "PropertySheet") xml = kSheet;
  else if (n == "#901") xml = page_form("First");
  else if (n == "#902") xml = page_form("Second");
  else if (n == "#903") xml = page_form("Third");
  else return false;
  return true;
}

// Pages share one log, so its entries show the order of calls across pages as well as within one.
// The tests compare this log line by line.
struct Page : uitmpl::TmplSheetPage {
  Page(int id, std::vector<std::string>& log) : TmplSheetPage(id), log(log) {}
  bool OnInitDialog() override {
    log.push_back(name() + " made");
    return true;
  }
  bool OnSetActive() override {
    log.push_back(name() + " shown");
    return true;
  }
  // The entry is written before the answer is worked out, so an attempt to leave that is refused
  // still shows up as "left". The edit's text is read afresh each time, so a script can mend it
  // and try again.
  bool OnKillActive() override {
    log.push_back(name() + " left");
    return window()->text(101) != "stay";
  }
  bool OnApply() override {
    // A refused apply is logged too, as in OnKillActive.
    log.push_back(name() + " applied");
    return window()->text(101) != "refuse";
  }
  void OnCancel() override { log.push_back(name() + " cancelled"); }
  std::intptr_t OnMessage(unsigned m, std::uintptr_t w, std::intptr_t) override {
    // The low word of w is the control and the high word the notification. Only a change in edit
    // 101 marks the page modified, and this is what makes the sheet's Apply button usable.
    if (m == plat::WM_COMMAND && plat::lo_word(w) == 101 && plat::hi_word(w) == plat::EN_CHANGE) SetModified();
    return 0;
  }
  std::string name() const { return std::to_string(template_id()); }
  // Refers to the caller's list, which must outlive the page.
  std::vector<std::string>& log;
};

}  // namespace sheet_test

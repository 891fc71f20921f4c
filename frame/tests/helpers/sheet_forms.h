// The forms the window helpers' tests run on both template hosts: a sheet with
// a tab control (id 300) and a toolbar (id 400), and a page with one edit (id 10).
#pragma once

#include <string>

namespace sheet_forms {

inline const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Sheet</class>
 <widget class="QDialog" name="Sheet">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
  <widget class="QTabWidget" name="tabs">
   <property name="geometry"><rect><x>10</x><y>40</y><width>280</width><height>120</height></rect></property>
   <property name="ctlId" stdset="0"><number>300</number></property>
  </widget>
  <widget class="QWidget" name="bar">
   <property name="geometry"><rect><x>0</x><y>170</y><width>200</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>400</number></property>
   <property name="winClass" stdset="0"><string>ToolbarWindow32</string></property>
  </widget>
 </widget>
</ui>)";

inline const char* kPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Page</class>
 <widget class="QDialog" name="Page">
  <property name="geometry"><rect><x>0</x><y>0</y><width>100</width><height>80</height></rect></property>
  <widget class="QLineEdit" name="value">
   <property name="geometry"><rect><x>4</x><y>4</y><width>80</width><height>20</height></rect></property>
   <property name="ctlId" stdset="0"><number>10</number></property>
  </widget>
 </widget>
</ui>)";

// The template finder over the two forms.
inline bool find(const char* name, std::string& xml) {
  const std::string n = name;
  xml = n == "Sheet" ? kSheet : n == "Page" ? kPage : "";
  return !xml.empty();
}

}  // namespace sheet_forms

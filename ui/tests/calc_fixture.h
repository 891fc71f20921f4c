// A dialog of number fields for the tests of both hosts: edits 101 and 102,
// a multi-line edit 103 and a read-only edit 104, and OK. The procedure runs
// the test's steps at WM_INITDIALOG and when OK is pressed; the language
// library gives "HISTORYCALC".
#pragma once

#include <cstring>
#include <functional>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "frame/panels/image_list.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/palette.h"
#include "ui/values/pval.h"

namespace calc_test {

inline const char* kCalcForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Calc">
  <property name="geometry"><rect><x>0</x><y>0</y><width>240</width><height>160</height></rect></property>
  <widget class="QLineEdit" name="a">
   <property name="geometry"><rect><x>8</x><y>8</y><width>100</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>101</number></property>
  </widget>
  <widget class="QLineEdit" name="b">
   <property name="geometry"><rect><x>8</x><y>36</y><width>100</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>102</number></property>
  </widget>
  <widget class="QPlainTextEdit" name="c">
   <property name="geometry"><rect><x>120</x><y>8</y><width>100</width><height>50</height></rect></property>
   <property name="ctlId" stdset="0"><number>103</number></property>
  </widget>
  <widget class="QLineEdit" name="d">
   <property name="geometry"><rect><x>8</x><y>64</y><width>100</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>104</number></property>
   <property name="winStyle" stdset="0"><string>0x50010880</string></property>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>8</x><y>120</y><width>60</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
   <property name="winStyle" stdset="0"><string>0x50010001</string></property>
  </widget>
 </widget>
</ui>)";

// An owner-drawn drop list 201 for value lists, and OK.
inline const char* kUnitsForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Units">
  <property name="geometry"><rect><x>0</x><y>0</y><width>220</width><height>90</height></rect></property>
  <widget class="QComboBox" name="units">
   <property name="geometry"><rect><x>8</x><y>8</y><width>200</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>201</number></property>
   <property name="winStyle" stdset="0"><string>0x50010013</string></property>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>8</x><y>56</y><width>60</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
   <property name="winStyle" stdset="0"><string>0x50010001</string></property>
  </widget>
 </widget>
</ui>)";

inline bool find_form(const char* name, std::string& xml) {
  if (std::strcmp(name, "Calc") == 0) {
    xml = kCalcForm;
    return true;
  }
  if (std::strcmp(name, "Units") == 0) {
    xml = kUnitsForm;
    return true;
  }
  return tmpl_find_in_language(name, xml);
}

// What the procedure does: at the start, and at OK (the dialog then ends with 1).
struct Script {
  std::function<void(plat::TmplDialog&)> init, ok;
  std::function<void(plat::TmplDialog&, int id, unsigned code)> command;  // every other command
};

inline std::intptr_t calc_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                               void* context) {
  auto* s = static_cast<Script*>(context);
  if (message == plat::WM_INITDIALOG) {
    if (s->init) s->init(d);
    return 1;
  }
  if (message == plat::WM_COMMAND && plat::lo_word(wparam) == plat::IDOK) {
    if (s->ok) s->ok(d);
    d.end(1);
    return 1;
  }
  if (message == plat::WM_COMMAND && plat::lo_word(wparam) == plat::IDCANCEL) {
    d.end(2);
    return 1;
  }
  if (message == plat::WM_COMMAND && s->command) s->command(d, int(plat::lo_word(wparam)), plat::hi_word(wparam));
  return 0;
}

using Step = plat::HeadlessUi::DialogStep;
inline Step step(Step::Kind kind, int id = 0, std::string text = {}, int value = 0, unsigned modifiers = 0) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text), s.value = value, s.modifiers = modifiers;
  return s;
}

inline int run(Script& s, const char* form = "Calc") {
  return plat::tmpl_host().run_modal(nullptr, form, &calc_proc, &s, 0);
}

// The units of length (1, 10, 25.4 with their texts), each with one picture:
// a green square added to the shared image list; the palette made. Null when
// the picture could not be added.
inline PVAL_LIST* unit_list_with_pictures() {
  PICTURE strip;
  strip.width = IMAGE_WIDTH, strip.height = IMAGE_HEIGHT;
  strip.pixels.assign(std::size_t(strip.width) * IMAGE_HEIGHT, 0x00FFFFFF);
  for (int y = 1; y < 14; ++y)
    for (int x = 1; x < IMAGE_WIDTH - 1; ++x) strip.pixels[std::size_t(y) * strip.width + x] = 0x0000FF00;
  std::int32_t count = 0;
  if (image_list_add_strip(strip, &count) != 0) return nullptr;
  ui_palette_init();
  static const double units[] = {1, 10, 25.4};
  static const std::int32_t texts[] = {16314, 16315, 16321};
  static const std::int16_t images[] = {0, 0, 0};
  return rval_list_create(PVAL_DOUBLE, 3, 1, units, texts, images, nullptr);
}

}  // namespace calc_test

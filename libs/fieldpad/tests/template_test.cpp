// The control in a dialog template, headless: the host makes it by class id,
// the procedure fills it, and the answer script's prop and propbutton lines
// play the user on its rows. A class that cannot be made ends the dialog.
#include <gtest/gtest.h>

#include "libs/fieldpad/control.h"
#include "platform/com/classes.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"

namespace fieldpad_template {

using plat::Variant;

// The number 401 ties this form to the rest of the test: the procedure asks for
// control_object(401), and the script lines address the same number.
const char* kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Pad</class>
 <widget class="QDialog" name="Pad">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>240</height></rect></property>
  <widget class="QWidget" name="pad">
   <property name="geometry"><rect><x>4</x><y>4</y><width>300</width><height>200</height></rect></property>
   <property name="ctlId" stdset="0"><number>401</number></property>
   <property name="winClass" stdset="0"><string>{75C461D9-9588-415A-8D8F-4EA2430703B9}</string></property>
  </widget>
 </widget>
</ui>)";

// Knows the one form "Pad" and refuses other names. The test installs it before the first
// run_modal.
bool find_form(const char* name, std::string& xml) {
  if (std::string(name) != "Pad") return false;
  xml = kForm;
  return true;
}

// Goes through code page 1251 on the way to UTF-16, so a literal passed here must consist of
// characters that page has.
Variant text(const char* utf8) { return Variant::from_text(plat::cp1251_to_utf16(plat::utf8_to_cp1251(utf8))); }
// A value that does not convert becomes a visible marker, so it fails the comparison of the heard
// lines instead of passing as an empty string.
std::string utf8_of(const Variant& v) {
  const auto t = v.to_utf8();
  return t ? t.value : "<not text>";
}

class Factory final : public plat::FixedClassFactory {
 protected:
  plat::IUnknown* make() override { return static_cast<plat::IDispatch*>(new fieldpad::Control(nullptr)); }
};

// Both the event sink of the control and the context of the dialog procedure. Names arrive from
// the control in code page 1251 and are turned to UTF-8 here, to compare with the literals of the
// test.
struct Host final : fieldpad::IFieldpadEvents {
  // Events and the final reads in the order they happened; the test compares the whole list, so
  // order counts too.
  std::vector<std::string> heard;
  // A counted reference taken in WM_INITDIALOG and given back in WM_DESTROY; null outside that
  // span.
  plat::IDispatch* pad = nullptr;
  void PropertyChanged(const std::string& c, const std::string& n, const Variant& v) override {
    heard.push_back("changed " + plat::cp1251_to_utf8(c + "|" + n) + "|" + utf8_of(v));
  }
  void ButtonClicked(const std::string& c, const std::string& n, short b, Variant& v) override {
    heard.push_back("button " + plat::cp1251_to_utf8(c + "|" + n) + "|" + std::to_string(b));
    // The reply goes back through v and becomes the value of the row, which is why a "changed"
    // line with the same text follows the "button" line.
    v = text("ответ");
  }
  Variant call(plat::DISPID id, const std::vector<Variant>& args) {
    Variant result;
    plat::dispatch_call(pad, id, plat::DISPATCH_METHOD, args, &result, nullptr);
    return result;
  }
  static std::intptr_t proc(plat::TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* context) {
    auto& self = *static_cast<Host*>(context);
    if (m == plat::WM_COMMAND && plat::lo_word(w) == plat::IDOK) d.end(plat::IDOK);
    if (m == plat::WM_INITDIALOG) {
      plat::IUnknown* object = d.control_object(401);
      plat::ComPtr<fieldpad::IFieldpadEventSource> events;
      if (!object || FAILED(object->QueryInterface(plat::IID_IDispatch, reinterpret_cast<void**>(&self.pad))) ||
          FAILED(object->QueryInterface(fieldpad::IID_IFieldpadEventSource, events.put_void())))
        return d.end(-7), 0;
      // The sink is connected before the rows are added, yet the expected list starts with the
      // script's first edit: adding a row is not reported as a change.
      events->Advise(&self);
      // One row each for text, a real number, a flag and a text with a button, so the script meets
      // different value types.
      for (const auto& [caption, value, button] :
           std::vector<std::tuple<const char*, Variant, int>>{{"Имя", text(""), 0},
                                                               {"Ширина", Variant::from_r8(1), 0},
                                                               {"Флаг", Variant::from_bool(false), 0},
                                                               {"Файл", text(""), fieldpad::ButtonElipsis}})
        self.call(fieldpad::kAddProperty, {text("Общие"), text(caption), value, text(" "), Variant::from_i4(button),
                                           Variant::from_bool(true)});
      return 1;
    }
    // The values are read while the control still exists. The check on pad skips this when the
    // initialisation never got the object.
    if (m == plat::WM_DESTROY && self.pad) {
      for (const char* caption : {"Имя", "Ширина", "Флаг", "Файл"})
        self.heard.push_back(std::string("read ") + caption + "=" +
                             utf8_of(self.call(fieldpad::kGetValue, {text("Общие"), text(caption)})));
      plat::ComPtr<fieldpad::IFieldpadEventSource> events;
      d.control_object(401)->QueryInterface(fieldpad::IID_IFieldpadEventSource, events.put_void());
      // The control is told to forget the sink before its reference goes, since the host is a
      // local of the test and the control must not call it later.
      events->Advise(nullptr);
      self.pad->Release();
      self.pad = nullptr;
    }
    return 0;
  }
};

TEST(FieldpadTemplate, ScriptLinesPlayTheRowsHeadless) {
  ordel_test::HeadlessBoxes boxes;
  plat::tmpl_set_finder(find_form);
  Host host;
  // Without the class the dialog does not open.
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "Pad", Host::proc, &host, 0), plat::TMPL_MISSING);

  Factory factory;
  std::uint32_t cookie = 0;
  ASSERT_EQ(plat::CoRegisterClassObject(fieldpad::kClassId, &factory, plat::CLSCTX_INPROC_SERVER, &cookie), S_OK);
  const std::vector<int> refused = boxes.ui().load_answer_script(
      "dialog\n"
      "prop 401 Общие|Имя|стол\n"
      "prop 401 Ширина|2\"\n"  // the first row of the caption; inches
      "prop 401 Общие|Флаг|1\n"
      "prop 401 Общие|Нет|x\n"  // no such row: refused
      "propbutton 401 Общие|Файл\n"
      "propbutton 401 Общие|Имя\n"  // no button: refused
      "prop 401\n"                  // no row: not understood
      "node 401 Общие|Имя\n"        // read, but no tree of the dialog takes it
      "node 401\n"                  // no path: not understood
      "enter\n");
  EXPECT_EQ(refused, (std::vector<int>{8, 10}));
  const int code = plat::tmpl_host().run_modal(nullptr, "Pad", Host::proc, &host, 0);
  EXPECT_EQ(code, plat::IDOK);
  // Two inches are stored as 2 * 25.4 = 50.8, and a true flag reads as -1, the automation value
  // for true.
  EXPECT_EQ(host.heard, (std::vector<std::string>{"changed Общие|Имя|стол", "changed Общие|Ширина|50.8",
                                                  "changed Общие|Флаг|-1", "button Общие|Файл|1",
                                                  "changed Общие|Файл|ответ", "read Имя=стол", "read Ширина=50.8",
                                                  "read Флаг=-1", "read Файл=ответ"}));
  // The factory is a local, so its registration has to end before the test returns.
  EXPECT_EQ(plat::CoRevokeClassObject(cookie), S_OK);
  plat::tmpl_set_finder(nullptr);
}

}  // namespace fieldpad_template

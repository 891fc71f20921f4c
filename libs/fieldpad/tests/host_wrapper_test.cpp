// The hosts' wrapper on the real control in a headless dialog: its members by
// dispatch id, and a failed call raised to the caller, which the toolkit's
// guard reports without ending the program.
#include <gtest/gtest.h>

#include "fieldpad/fieldpad_host.h"
#include "libs/fieldpad/control.h"
#include "platform/com/classes.h"
#include "platform/ui/guard.h"
#include "testing/headless_boxes.h"

namespace fieldpad_host_wrapper {

// Drives the wrapper against a real control placed in a modal dialog that is built from this form.
// The test installs the form finder and a class factory, then runs the dialog; the procedure does
// its work on WM_INITDIALOG and ends the dialog itself. Results travel back through the Seen
// passed as context and are checked once the dialog has closed. Both registrations must stand
// before run_modal and are taken back afterwards.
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

bool find_form(const char* name, std::string& xml) {
  if (std::string(name) != "Pad") return false;
  xml = kForm;
  return true;
}

class Factory final : public plat::FixedClassFactory {
 protected:
  // The new control's reference goes out with the returned pointer; the factory keeps none.
  plat::IUnknown* make() override { return static_cast<plat::IDispatch*>(new fieldpad::Control(nullptr)); }
};

// The starting values differ from the expected ones, so a step that did not run fails its check.
struct Seen {
  bool bound = false;
  std::string width;
  long lang = -1;
  HRESULT missing = S_OK;
  std::intptr_t guarded = -1;
};

std::intptr_t proc(plat::TmplDialog& d, unsigned m, std::uintptr_t, std::intptr_t, void* context) {
  auto& seen = *static_cast<Seen*>(context);
  if (m != plat::WM_INITDIALOG) return 0;
  using fieldpad::CFieldpad;
  CFieldpad pad;
  // 401 is the ctlId of the pad widget in the form.
  seen.bound = pad.Bind(d, 401);
  if (!seen.bound) return 0;
  seen.lang = pad.PropLang();
  pad.AddProperty("Общие", "Ширина", plat::Variant::from_r8(1), " ", 0, true);
  pad.SetValue("Общие", "Ширина", plat::Variant::from_r8(600));
  // A null category finds the row by its caption alone.
  seen.width = CFieldpad::text_of(pad.GetValue(nullptr, "Ширина"));
  pad.SetFirstColumnWidth(120, 0);
  try {
    pad.SetValue("Общие", "Нет", plat::Variant::from_r8(1));
  } catch (const plat::ComError& e) {
    seen.missing = e.code();
  }
  // Clearing takes away the row "Ширина", so the guarded SetValue below has an error to raise.
  pad.Clear();
  // Raised inside a handler, the guard answers 0 and the program goes on.
  seen.guarded = plat::call_guarded("pad", [&pad]() -> std::intptr_t {
    pad.SetValue("Общие", "Ширина", plat::Variant::from_r8(2));
    // Reached when no error is raised; guarded would then be 7 and not the expected 0.
    return 7;
  });
  d.end(plat::IDOK);
  return 1;
}

TEST(FieldpadHostWrapper, CallsTheRealControlAndRaisesItsErrors) {
  ordel_test::HeadlessBoxes boxes;
  plat::tmpl_set_finder(find_form);
  Factory factory;
  std::uint32_t cookie = 0;
  ASSERT_EQ(plat::CoRegisterClassObject(fieldpad::kClassId, &factory, plat::CLSCTX_INPROC_SERVER, &cookie), S_OK);
  Seen seen;
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "Pad", proc, &seen, 0), plat::IDOK);
  EXPECT_TRUE(seen.bound);
  EXPECT_GE(seen.lang, 0);
  EXPECT_EQ(seen.width, "600");
  EXPECT_EQ(seen.missing, fieldpad::kErrPropertyNotFound);
  EXPECT_EQ(seen.guarded, 0);
  EXPECT_EQ(plat::CoRevokeClassObject(cookie), S_OK);
  plat::tmpl_set_finder(nullptr);
  // An unbound wrapper raises E_POINTER.
  fieldpad::CFieldpad unbound;
  try {
    unbound.Clear();
    // Returning from Clear without an exception is itself the failure.
    ADD_FAILURE() << "no error raised";
  } catch (const plat::ComError& e) {
    EXPECT_EQ(e.code(), E_POINTER);
  }
}

}  // namespace fieldpad_host_wrapper

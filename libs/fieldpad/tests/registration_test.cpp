// Registration in the registry file and its removal, which leaves the
// component categories.
#include "libs/fieldpad/registration.h"

#include <gtest/gtest.h>

#include "platform/settings/registry.h"
#include "testing/temp_folder.h"

namespace fieldpad_registration {

// Registers the control's classes in a registry file inside a temporary folder, reads the keys
// back, then unregisters and checks what is gone and what stays. The registry must be pointed at
// that file before the first call, since registration and the checks share the one global
// registry. Unregistering is run twice to show that it also succeeds when the keys are already
// removed.
TEST(FieldpadRegistration, RegisterWritesTheClassesAndUnregisterLeavesTheCategories) {
  ordel_test::TempFolder dir("fieldpad_registry");
  plat::set_registry_file(dir.str() + "registry.reg");
  plat::Registry& r = plat::registry();
  const auto value = [&](const std::string& key, const char* name = "") {
    return r.read_string(plat::RegRoot::classes_root, key, name).value_or("<none>");
  };
  const std::string cls = "CLSID\\{75C461D9-9588-415A-8D8F-4EA2430703B9}";
  const std::string libid = "{92B4E763-AC66-4450-B681-900759D47E06}";
  // The path given here is the text expected under the type library's linux64 key.
  ASSERT_EQ(fieldpad::register_server("/opt/x/Fieldpad.xml"), S_OK);
  const std::pair<std::string, std::string> written[] = {
      {cls, "Fieldpad Control"},
      {cls + "\\InprocServer32", "Fieldpad.dll"},
      {cls + "\\ProgID", "FIELDPAD.FieldpadCtrl.1"},
      {cls + "\\MiscStatus\\1", "131473"},
      {cls + "\\TypeLib", libid},
      {"FIELDPAD.FieldpadCtrl.1\\CLSID", "{75C461D9-9588-415A-8D8F-4EA2430703B9}"},
      {"FIELDPAD.FieldpadPropPage.1\\CLSID", "{2F2CD1B5-0808-457E-B9D1-8B690F9B7443}"},
      {"TypeLib\\" + libid + "\\1.0\\0\\linux64", "/opt/x/Fieldpad.xml"},
      {cls + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", ""},
      {cls + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}", ""},
  };
  for (const auto& [key, text] : written) EXPECT_EQ(value(key), text) << key;
  EXPECT_EQ(value(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  // "409" is the name of a value in the category key, not a key below it.
  EXPECT_EQ(value("Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "409"), "Controls safely scriptable!");
  EXPECT_FALSE(r.key_exists(plat::RegRoot::classes_root, "CLSID\\" + libid));  // a type library, not a class

  ASSERT_EQ(fieldpad::unregister_server(), S_OK);
  // The literals are wrapped so that all the elements are std::string, which the braced list needs
  // to have one type.
  for (const std::string& gone : {cls + "\\InprocServer32", std::string("FIELDPAD.FieldpadCtrl.1"),
                                  std::string("CLSID\\{2F2CD1B5-0808-457E-B9D1-8B690F9B7443}"), "TypeLib\\" + libid})
    EXPECT_FALSE(r.key_exists(plat::RegRoot::classes_root, gone)) << gone;
  // The class's own key therefore survives too, as the parent of its category keys.
  EXPECT_EQ(value(cls + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"), "");
  EXPECT_TRUE(r.key_exists(plat::RegRoot::classes_root, "Component Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));
  EXPECT_EQ(fieldpad::unregister_server(), S_OK);  // again: nothing left to remove
  // The registry is global, so it is moved off the temporary file before dir goes out of scope.
  plat::set_registry_file("");
}

}  // namespace fieldpad_registration

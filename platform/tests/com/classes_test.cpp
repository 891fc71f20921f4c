/*
 * Checks the class table: where class ids and program names are looked up, and which class context
 * reaches which kind of class. The fixture points the process-wide registry at a file in its own
 * temporary folder, so registrations made through register_class start from nothing in each test.
 * One path hands a live factory to the table and takes it back by cookie; the other names a
 * library in the registry, which is then looked for in the program folder. In both, the object
 * comes back through CoCreateInstance.
 */
#include "testing/build_paths.h"
#include "platform/com/classes.h"

#include <gtest/gtest.h>

#include "counted_object.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "testing/temp_folder.h"

namespace {

constexpr plat::CLSID kClass{0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}};

// Lives on the test's stack, so Release only counts down and never deletes. The count starts at 1
// for the test itself; what is above that is held by others.
class Factory final : public plat::IClassFactory {
 public:
  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != plat::IID_IUnknown && iid != plat::IID_IClassFactory) return E_NOINTERFACE;
    AddRef();
    *out = this;
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  HRESULT CreateInstance(plat::IUnknown* outer, plat::REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* o = new com_test::CountedObject;
    const HRESULT hr = o->QueryInterface(iid, out);
    // Gives up the reference the object was born with. After a successful QueryInterface the
    // caller's reference keeps it alive; after a failed one the object goes here.
    o->Release();
    return hr;
  }
  HRESULT LockServer(int) override { return S_OK; }
  std::uint32_t refs = 1;
};

class ClassTable : public ::testing::Test {
 protected:
  void SetUp() override { plat::set_registry_file(tmp_.str() + "registry.reg"); }
  // Runs before tmp_ is destroyed, so the registry no longer points into the folder by then.
  void TearDown() override { plat::set_registry_file(""); }
  ordel_test::TempFolder tmp_{"classes_test"};
};

TEST_F(ClassTable, ProgIdsResolveInAnyCase) {
  ASSERT_EQ(plat::register_class("Test.Counted", kClass, ""), S_OK);
  plat::CLSID found{};
  EXPECT_EQ(plat::CLSIDFromProgID("test.COUNTED", &found), S_OK);
  EXPECT_EQ(found, kClass);
  for (const char* unknown : {"Test.Other", "", "Test.Counted\\CLSID"})
    EXPECT_EQ(plat::CLSIDFromProgID(unknown, &found), CO_E_CLASSSTRING) << unknown;
  // The last failed lookup has cleared the class id that the successful one left in found.
  EXPECT_EQ(found, plat::GUID_NULL);
}

TEST_F(ClassTable, LocalServerClassesExistWhileRegistered) {
  Factory factory;
  std::uint32_t cookie = 0;
  ASSERT_EQ(plat::CoRegisterClassObject(kClass, &factory, plat::CLSCTX_LOCAL_SERVER, &cookie), S_OK);
  // The test's own reference plus the one the registration keeps.
  EXPECT_EQ(factory.refs, 2u);

  plat::ComPtr<plat::IDispatch> object;
  ASSERT_EQ(plat::CoCreateInstance(kClass, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IDispatch,
                                   object.put_void()),
            S_OK);
  plat::DISPID id = 0;
  EXPECT_EQ(plat::dispatch_id_of(object.get(), "name", &id), S_OK);
  // Registered as a local server only: the in-process context does not reach it.
  void* none = nullptr;
  EXPECT_EQ(plat::CoCreateInstance(kClass, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch, &none),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(none, nullptr);

  ASSERT_EQ(plat::CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.refs, 1u);
  // A cookie is good for one revocation.
  EXPECT_EQ(plat::CoRevokeClassObject(cookie), E_INVALIDARG);
  EXPECT_EQ(plat::CoCreateInstance(kClass, nullptr, plat::CLSCTX_ALL, plat::IID_IDispatch, &none),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ClassTable, InProcessClassesComeFromTheirLibraryInTheProgramFolder) {
  // Must equal the id that com_server_lib.cpp serves; it differs from kClass in the last byte,
  // 0x77 against 0x66.
  constexpr plat::CLSID kServed{0x11112222, 0x3333, 0x4444, {0x55, 0x55, 0x66, 0x66, 0x66, 0x66, 0x66, 0x77}};
  plat::set_program_folder(ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR));
  // The registry names the library as the Windows file; a folder part is ignored.
  ASSERT_EQ(plat::register_class("Test.Served", kServed, "C:\\Elsewhere\\ComTestServer.dll"), S_OK);
  plat::CLSID clsid{};
  ASSERT_EQ(plat::CLSIDFromProgID("Test.Served", &clsid), S_OK);
  plat::ComPtr<plat::IDispatch> object;
  EXPECT_EQ(plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch, object.put_void()),
            S_OK);
  EXPECT_TRUE(object);
  void* none = nullptr;
  EXPECT_EQ(plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IDispatch, &none),
            REGDB_E_CLASSNOTREG);  // in-process only
  plat::set_program_folder("");
}

TEST_F(ClassTable, InProcessClassWithoutItsLibraryIsNotRegistered) {
  ASSERT_EQ(plat::register_class("Test.Inproc", kClass, "NoSuchLibrary.dll"), S_OK);
  void* none = nullptr;
  EXPECT_EQ(plat::CoCreateInstance(kClass, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch, &none),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(none, nullptr);
}

}  // namespace

// The material library object through Invoke: the two numberings, the
// methods that need an open library, the one library per process, the list
// dialog's answers through its slot, and registration in the registry file.
#include "libs/texvault/object.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "libs/texvault/texts.h"
#include "platform/com/classes.h"
#include "platform/com/connection.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "testing/build_paths.h"
#include "testing/exported_names.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using namespace texvault;
using plat::Variant;

// The tests call a RariZedLib through dispatch_call against two small libraries, "a" and "b", that
// SetUp writes to a temporary folder. A scripted function takes the place of the material list,
// its answer and run count kept in file-level variables, so no test needs a person at a dialog.
// The open library belongs to the process rather than to the object, so each test opens it by path
// and TearDown releases it. The last fixture instead loads the built module, registers it in a
// registry file of its own and makes the object by ProgID.
Variant text_arg(const std::string& cp1251) { return Variant::from_text(plat::cp1251_to_utf16(cp1251)); }
// A variant that does not convert gives "<not text>", so a failed comparison shows the reason
// instead of an empty string.
std::string text_of(const Variant& v) {
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string("<not text>");
}

// What the material list answers while a test runs.
int g_list_answer = plat::IDCANCEL;
// SetUp resets only the run count, so a test whose result depends on the answer or the choice sets
// them itself.
int g_list_chosen = 0;
int g_list_runs = 0;
// The choice is written even when the answer is cancel, so a -1 after a cancelled list can only
// come from the object under test.
int scripted_list(plat::WindowHandle, bool, int* chosen) {
  ++g_list_runs;
  *chosen = g_list_chosen;
  return g_list_answer;
}

class RariZedLibTest : public ::testing::Test {
 protected:
  // The local libraries are gone when SetUp returns, so the object finds them only by opening
  // their files. The slots are saved before being replaced because they outlive the test.
  void SetUp() override {
    CMatLibrary lib;
    ASSERT_TRUE(lib.Create(dir.path().string(), "a", "A"));
    for (const char* n : {"Oak", "Elm", "Ash"}) ASSERT_TRUE(lib.AddMaterial({n, 0}, MatRecord{}));
    // Elm, at position 1, is removed but keeps its slot: kTotal still answers 3.
    ASSERT_TRUE(lib.RemoveMaterial(1));
    CMatLibrary other;
    ASSERT_TRUE(other.Create(dir.path().string(), "b", "B"));
    saved_slots = editor_slots();
    editor_slots().material_list = scripted_list;
    g_list_runs = 0;
  }
  void TearDown() override {
    release_library();
    editor_slots() = saved_slots;
    // Null when the test has already released the object itself.
    if (object) object->Release();
  }
  // Leave result out when only the HRESULT matters.
  HRESULT call(plat::DISPID id, const std::vector<Variant>& args, Variant* result = nullptr) {
    return plat::dispatch_call(object, id, plat::DISPATCH_METHOD, args, result, nullptr);
  }
  // The name is appended without a separator, so the folder's string has to end in one.
  Variant path(const char* name) const { return text_arg(dir.str() + name); }

  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder dir{"texvault_object"};
  RariZedLib* object = new RariZedLib;
  EditorSlots saved_slots;
};

// Positions passed in count from 0, while kIndexByName answers numbers that count from 1.
TEST_F(RariZedLibTest, AnswersByNumberAndByPositionOverTheOpenLibrary) {
  ASSERT_EQ(call(kOpen, {Variant::from_i4(0), path("a.iml")}), S_OK);
  Variant r;
  EXPECT_EQ(call(kTotal, {}, &r), S_OK);
  EXPECT_EQ(r.integer(), 3);
  // A removed slot is still in range, so the call succeeds with the value 0. Position 3 is past
  // the three slots and the call itself answers S_FALSE.
  EXPECT_EQ(call(kIsValidIndex, {Variant::from_i4(1)}, &r), S_OK);
  EXPECT_EQ(r.integer(), 0);
  EXPECT_EQ(call(kIsValidIndex, {Variant::from_i4(2)}, &r), S_OK);
  EXPECT_EQ(r.integer(), 1);
  EXPECT_EQ(call(kIsValidIndex, {Variant::from_i4(3)}, &r), S_FALSE);
  EXPECT_EQ(call(kNameByIndex, {Variant::from_i4(1)}, &r), S_OK);
  EXPECT_EQ(text_of(r), "???");
  EXPECT_EQ(call(kNameByIndex, {Variant::from_i4(0)}, &r), S_OK);
  EXPECT_EQ(text_of(r), "Oak");
  // Oak sits at position 0 and is answered as 1; the removed slot at position 1 is found under
  // kRemovedName as 2.
  EXPECT_EQ(call(kIndexByName, {text_arg("Oak")}, &r), S_OK);
  EXPECT_EQ(r.integer(), 1);
  EXPECT_EQ(call(kIndexByName, {text_arg(kRemovedName)}, &r), S_OK);
  EXPECT_EQ(r.integer(), 2);
  // The search minds case: an unknown name is a successful call answering -1, while an empty name
  // is refused but still sets -1.
  EXPECT_EQ(call(kIndexByName, {text_arg("oak")}, &r), S_OK);
  EXPECT_EQ(r.integer(), -1);
  EXPECT_EQ(call(kIndexByName, {text_arg("")}, &r), S_FALSE);
  EXPECT_EQ(r.integer(), -1);

  g_list_answer = plat::IDOK;
  g_list_chosen = 3;
  // The number the list chose is passed on unchanged. Both kIndexSelect and kEdit run the list,
  // which makes two runs.
  EXPECT_EQ(call(kIndexSelect, {}, &r), S_OK);
  EXPECT_EQ(r.integer(), 3);
  EXPECT_EQ(call(kEdit, {}), S_OK);
  EXPECT_EQ(g_list_runs, 2);
  EXPECT_EQ(call(kTotal, {}, &r), S_OK);  // still open

  EXPECT_EQ(call(kClose, {}), S_OK);
  EXPECT_EQ(call(kClose, {}), S_FALSE);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(RariZedLibTest, SaysWhichInterfaceReportsErrorInformation) {
  plat::ISupportErrorInfo* info = nullptr;
  ASSERT_EQ(object->QueryInterface(plat::IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IRariZedLib), S_OK);
  EXPECT_EQ(info->InterfaceSupportsErrorInfo(plat::IID_IDispatch), S_FALSE);
  info->Release();
  plat::IDispatch* dispatch = nullptr;
  // The interface is used through an IDispatch pointer. QueryInterface added a reference, which
  // has to be given back or the object would outlive TearDown.
  ASSERT_EQ(object->QueryInterface(IID_IRariZedLib, reinterpret_cast<void**>(&dispatch)), S_OK);
  dispatch->Release();
}

// A listener on the event interface (which has nothing to say).
class EventSink final : public plat::TableDispatch {
 public:
  EventSink() : TableDispatch(DIID_IRariZedLibEvents, {}) {}

 protected:
  // The member table is empty, so there is nothing to answer but member not found.
  HRESULT invoke_member(const plat::Member&, std::uint16_t, plat::DISPPARAMS&, Variant*, plat::EXCEPINFO*,
                        std::uint32_t*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

TEST_F(RariZedLibTest, OffersTheEventInterfaceAsItsOneConnectionPoint) {
  plat::IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(object->QueryInterface(plat::IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
  plat::IConnectionPoint* point = nullptr;
  // Only the event interface is a source; asking for the object's own interface is refused and
  // leaves the pointer null.
  EXPECT_EQ(container->FindConnectionPoint(IID_IRariZedLib, &point), plat::CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point, nullptr);
  ASSERT_EQ(container->FindConnectionPoint(DIID_IRariZedLibEvents, &point), S_OK);
  plat::IID source{};
  EXPECT_EQ(point->GetConnectionInterface(&source), S_OK);
  EXPECT_EQ(source, DIID_IRariZedLibEvents);

  auto* sink = new EventSink;
  std::uint32_t first = 0, second = 0;
  ASSERT_EQ(point->Advise(sink, &first), S_OK);
  ASSERT_EQ(point->Advise(sink, &second), S_OK);
  EXPECT_NE(first, second);
  // One reference from new and one for each Advise: 1 + 2 = 3. The same sink advised twice holds
  // two separate cookies.
  EXPECT_EQ(sink->ref_count(), 3u);
  EXPECT_EQ(point->Unadvise(first), S_OK);
  // A cookie is spent after its first Unadvise, so the second try must not drop the other
  // connection's reference.
  EXPECT_EQ(point->Unadvise(first), plat::CONNECT_E_NOCONNECTION);
  EXPECT_EQ(sink->ref_count(), 2u);
  // The one still advised is let go with the object.
  point->Release();
  // Point and container go before the object: a reference still held would keep it alive, and the
  // sink's count would stay at 2 instead of falling to 1.
  container->Release();
  object->Release();
  // Keeps TearDown from releasing the object a second time.
  object = nullptr;
  EXPECT_EQ(sink->ref_count(), 1u);
  sink->Release();
}

TEST_F(RariZedLibTest, MethodsNeedingALibraryRefuseWithoutOne) {
  struct Case {
    plat::DISPID id;
    std::vector<Variant> args;
  };
  // The arguments would be valid with "a" open, so the missing library is the only ground for
  // refusal.
  const Case cases[] = {{kEdit, {}}, {kIndexSelect, {}}, {kTotal, {}}, {kNameByIndex, {Variant::from_i4(0)}},
                        {kIsValidIndex, {Variant::from_i4(0)}}, {kIndexByName, {text_arg("Oak")}}, {kClose, {}}};
  for (const Case& c : cases) {
    Variant r;
    EXPECT_EQ(call(c.id, c.args, &r), S_FALSE) << c.id;
  }
  EXPECT_EQ(g_list_runs, 0);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(RariZedLibTest, EditorCallsOpenTheirLibraryOnlyForTheirOwnTime) {
  ASSERT_EQ(call(kOpen, {Variant::from_i4(0), path("a.iml")}), S_OK);
  EXPECT_EQ(call(kEditTexvaultKeeper, {Variant::from_i4(0), path("b.iml")}), S_OK);
  EXPECT_EQ(g_list_runs, 1);
  // Library "a" was open before the editor call and is not opened again after it: the call leaves
  // the process with no library.
  EXPECT_EQ(call(kTotal, {}), S_FALSE);

  g_list_answer = plat::IDCANCEL;
  Variant r;
  EXPECT_EQ(call(kGetMaterialIndex, {Variant::from_i4(0), path("a.iml")}, &r), S_OK);
  EXPECT_EQ(r.integer(), -1);
  g_list_answer = plat::IDOK;
  g_list_chosen = 0;
  // The library is also found by the name of another of its files, here a.lbl instead of a.iml.
  EXPECT_EQ(call(kGetMaterialIndex, {Variant::from_i4(0), path("a.lbl")}, &r), S_OK);
  EXPECT_EQ(r.integer(), 0);
  EXPECT_EQ(call(kTotal, {}), S_FALSE);

  // A path without an extension is refused silently, whereas a library with one file missing
  // brings a box naming that file in full.
  EXPECT_EQ(call(kEditTexvaultKeeper, {Variant::from_i4(0), path("a")}), S_FALSE);
  EXPECT_EQ(boxes.count(), 0u);
  std::filesystem::remove(dir.str() + "b.ibl");
  EXPECT_EQ(call(kEditTexvaultKeeper, {Variant::from_i4(0), path("b.iml")}), S_FALSE);
  EXPECT_EQ(boxes.last_text(), text(TXT_LIB_FILE_MISSING) + "\r\n" + dir.str() + "b.ibl");
  // No path: the file dialog asks, and cancelled it opens nothing.
  EXPECT_EQ(call(kEditTexvaultKeeper, {Variant::from_i4(0), text_arg("")}), S_FALSE);
  // One edit and two index calls reached the list; the three refused calls stopped before it.
  EXPECT_EQ(g_list_runs, 3);
}

TEST_F(RariZedLibTest, CreateMakesTheFoldersAndRefusesToEmptyALibrary) {
  EXPECT_EQ(call(kCreateTexvaultKeeper, {text_arg(dir.str() + "x/y/new.iml")}), S_OK);
  CMatLibrary made;
  ASSERT_TRUE(made.Open(dir.str() + "x/y/new.iml"));
  EXPECT_EQ(made.title(), text(TXT_DEFAULT_TITLE));
  // Creating over an existing library answers S_OK but leaves it as it was, which the total of 3
  // below confirms.
  EXPECT_EQ(call(kCreateTexvaultKeeper, {path("a.iml")}), S_OK);
  Variant r;
  ASSERT_EQ(call(kOpen, {Variant::from_i4(0), path("a.iml")}), S_OK);
  EXPECT_EQ(call(kTotal, {}, &r), S_OK);
  EXPECT_EQ(r.integer(), 3);
  // No path: the new-library dialog asks; cancelled, nothing is made.
  plat::HeadlessUi::DialogStep esc;
  esc.kind = plat::HeadlessUi::DialogStep::Esc;
  boxes.ui().push_dialog_steps({esc});
  EXPECT_EQ(call(kCreateTexvaultKeeper, {text_arg("")}), S_OK);
  // The library opened above is closed by the create call, even though its dialog was cancelled.
  EXPECT_EQ(call(kTotal, {}), S_FALSE);
  // Libraries "a" and "b" have four files each, 8 in all, and the folder "x" is the ninth name.
  EXPECT_EQ(ordel_test::folder_names(dir.str()).size(), 8u + 1);
}

class TexvaultRegistration : public ::testing::Test {
 protected:
  // Both settings are process-wide. The registry file lies in the temporary folder, and the
  // program folder lets the module be loaded by its bare name.
  void SetUp() override {
    plat::set_registry_file(dir.str() + "registry.reg");
    plat::set_program_folder(ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR));
  }
  void TearDown() override {
    plat::set_registry_file("");
    plat::set_program_folder("");
  }
  ordel_test::TempFolder dir{"texvault_registry"};
};

TEST_F(TexvaultRegistration, RegisteredTheClassIsMadeByProgIdAndUnregisteredItIsNot) {
  const plat::DynLib lib = plat::DynLib::load("Texvault.dll");
  ASSERT_TRUE(lib.loaded()) << lib.error();
  std::string why;
  const auto names = ordel_test::exported_names(lib.path(), &why);
  ASSERT_TRUE(names) << why;
  // The whole list is compared, so an extra export fails the test just as a missing one does.
  EXPECT_EQ(*names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                              "DllUnregisterServer"}));
  const auto reg = lib.own_function<HRESULT (*)()>("DllRegisterServer");
  const auto unreg = lib.own_function<HRESULT (*)()>("DllUnregisterServer");
  ASSERT_TRUE(reg && unreg);

  void* none = nullptr;
  // Shows that the class is unknown at the start, so the later success is due to the registration.
  EXPECT_EQ(plat::CoCreateInstance(kClassId, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch, &none),
            REGDB_E_CLASSNOTREG);
  ASSERT_EQ(reg(), S_OK);
  plat::Registry& r = plat::registry();
  const std::string cls = "CLSID\\{1A2027F9-395D-4D6D-8F8D-8E224619A0FF}";
  const auto value = [&](const std::string& key, const char* name = "") {
    return r.read_string(plat::RegRoot::classes_root, key, name).value_or("<none>");
  };
  EXPECT_EQ(value(cls + "\\InprocServer32"), "Texvault.dll");
  EXPECT_EQ(value(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(value("Texvault.RariZedLib\\CurVer"), "Texvault.RariZedLib.1");
  EXPECT_EQ(value("Texvault.RariZedLib.1"), "RariZedLib Class");
  EXPECT_TRUE(plat::file_exists(value("TypeLib\\{EF4FF9E7-3B7E-4492-8EB1-8C2F5E8420D2}\\1.0\\0\\linux64")));

  for (const char* progid : {"Texvault.RariZedLib", "Texvault.RariZedLib.1"}) {
    plat::CLSID clsid{};
    ASSERT_EQ(plat::CLSIDFromProgID(progid, &clsid), S_OK);
    plat::IDispatch* object = nullptr;
    ASSERT_EQ(plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch,
                                     reinterpret_cast<void**>(&object)),
              S_OK);
    Variant total;
    // S_FALSE is the method's own answer with no library open, so the call did reach the new
    // object.
    EXPECT_EQ(plat::dispatch_call(object, kTotal, plat::DISPATCH_METHOD, {}, &total, nullptr), S_FALSE);
    object->Release();
  }

  ASSERT_EQ(unreg(), S_OK);
  EXPECT_FALSE(r.key_exists(plat::RegRoot::classes_root, cls));
  EXPECT_FALSE(r.key_exists(plat::RegRoot::classes_root, "Texvault.RariZedLib"));
  // Unregistering removes the class's own key but must leave the CLSID parent that other classes
  // share.
  EXPECT_TRUE(r.key_exists(plat::RegRoot::classes_root, "CLSID"));
  plat::CLSID clsid{};
  EXPECT_NE(plat::CLSIDFromProgID("Texvault.RariZedLib", &clsid), S_OK);
  EXPECT_EQ(plat::CoCreateInstance(kClassId, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch, &none),
            REGDB_E_CLASSNOTREG);
}

}  // namespace

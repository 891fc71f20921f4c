// Type libraries as the browser shows them: registered versions, type texts,
// declarations and values, over a description written here. Texts are
// Windows-1251.
#include "tesmar/core/typelibs.h"

#include <gtest/gtest.h>

#include "platform/settings/registry.h"
#include "tesmar/core/tests/typelibs_fixture.h"
#include "testing/temp_folder.h"

namespace {

// Every test works on a registry file in its own temporary folder. It is set before the library is
// loaded, so that registrations made by a test stay in that folder, and TearDown takes it back for
// the tests that follow.
class TypeLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_registry_file(folder_.str() + "registry.reg");
    tesmar_test::write_sample_type_lib(path_);
    ASSERT_EQ(plat::LoadTypeLib(path_, lib_.put()), S_OK);
  }
  void TearDown() override { plat::set_registry_file(""); }

  // The index is zero-based in the order of the description: 0 IShelf, 1 Util, 2 Colour, 3 Size.
  // On failure the check is reported and the pointer is returned all the same.
  plat::ComPtr<plat::ITypeLibInfo> type(unsigned index) {
    plat::ComPtr<plat::ITypeLibInfo> info;
    EXPECT_EQ(lib_->GetTypeInfo(index, info.put()), S_OK);
    return info;
  }

  ordel_test::TempFolder folder_{"tesmar_typelibs"};
  const std::string path_ = folder_.str() + "sample.xml";
  plat::ComPtr<plat::ITypeLib> lib_;
};

TEST_F(TypeLibraries, RegisteredVersionsGiveMajorAndMinor) {
  plat::Registry& reg = plat::registry();
  const std::string key = std::string("TypeLib\\") + tesmar_test::kSampleTypeLibGuid;
  ASSERT_EQ(plat::RegisterTypeLib(path_, "Sample objects"), S_OK);
  // Adds a version by its key and name alone, without a path. That is enough to be listed, but not
  // to be loaded, and the key "2" without a minor part reads as 2.0.
  reg.write_string(plat::RegRoot::classes_root, key + "\\2", "", "Sample two");
  const std::vector<tesmar::CTypeLibraryData> libs = tesmar::ReadRegisteredTypeLibraries();
  ASSERT_EQ(libs.size(), 2u);
  EXPECT_EQ(libs[0].guid, tesmar_test::kSampleTypeLibGuid);
  EXPECT_EQ(libs[0].display, "Sample objects 1.5");
  EXPECT_EQ(libs[0].major * 10 + libs[0].minor, 15);
  EXPECT_EQ(libs[1].display, "Sample two 2");
  EXPECT_EQ(libs[1].major * 10 + libs[1].minor, 20);
  ASSERT_NE(tesmar::FindTypeLibrary(libs, "Sample two 2"), nullptr);
  // The lookup compares the whole display text, version included, so the bare name finds nothing.
  EXPECT_EQ(tesmar::FindTypeLibrary(libs, "Sample two"), nullptr);

  // Loading by GUID and version finds the registered description.
  plat::ComPtr<plat::ITypeLib> loaded;
  ASSERT_EQ(plat::LoadRegTypeLib(*plat::guid_from_text(libs[0].guid), 1, 5, 0, loaded.put()), S_OK);
  plat::TypeDocumentation doc;
  // Index -1 asks for the documentation of the library itself and not of one of its types.
  ASSERT_EQ(loaded->GetDocumentation(-1, &doc), S_OK);
  EXPECT_EQ(doc.name + "|" + doc.doc + "|" + doc.help_file, "SampleLib|Образцы|sample.chm");
  // Version 2 has no description path: not loadable.
  EXPECT_EQ(plat::LoadRegTypeLib(*plat::guid_from_text(libs[0].guid), 2, 0, 0, loaded.put()), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(plat::LoadRegTypeLib(plat::GUID_NULL, 1, 0, 0, loaded.put()), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(TypeLibraries, FilesThatAreNoDescriptionAreRefused) {
  const std::string tlb = folder_.str() + "sample.tlb", text = folder_.str() + "notes.xml";
  std::ofstream(text) << "<notes/>";
  // The .tlb file holds a valid description and is refused all the same; notes.xml is well-formed
  // but has another root element, and none.xml does not exist. All three give the same code.
  tesmar_test::write_sample_type_lib(tlb);
  for (const std::string& path : {tlb, text, folder_.str() + "none.xml"}) {
    plat::ComPtr<plat::ITypeLib> lib;
    EXPECT_EQ(plat::LoadTypeLib(path, lib.put()), TYPE_E_CANTLOADLIBRARY) << path;
    EXPECT_FALSE(lib);
  }
}

TEST_F(TypeLibraries, DeclarationsTypeTextsAndValues) {
  ASSERT_EQ(lib_->GetTypeInfoCount(), 4u);
  plat::TYPEKIND kind;
  ASSERT_EQ(lib_->GetTypeInfoType(3, &kind), S_OK);
  // GetTypeInfoType takes an index and TypeKindName a kind: index 3 is the struct Size, while kind
  // 4 is a dispinterface.
  EXPECT_EQ(tesmar::TypeKindName(kind), "Struct");
  EXPECT_EQ(tesmar::TypeKindName(4), "Dispinterface");

  const auto shelf = type(0);
  // Two parameters are put on lines of their own. The help context 16 is printed as eight
  // hexadecimal digits, 0x00000010.
  EXPECT_EQ(tesmar::FunctionDeclaration(shelf.get(), 0),
            "[id(3), helpstring(\"Ставит\"), helpcontext(0x00000010)] long Place(\r\n[in] BSTR Item, \r\n[in, out] "
            "VARIANT* Where);");
  // A single parameter stays on the line, and one without a name is shown as rhs.
  EXPECT_EQ(tesmar::FunctionDeclaration(shelf.get(), 1), "[id(4), propput, hidden] void Width([in] double rhs);");
  EXPECT_EQ(tesmar::FunctionDeclaration(shelf.get(), 2), "[id(5), propget, helpcontext(0x00000020)] SAFEARRAY(BSTR) Items();");

  const auto util = type(1);
  // Functions of a module show entry where others show id. An optional count of -1 becomes vararg,
  // the array bounds follow the parameter's name, and Rest, which has no flags, is shown as
  // [optional].
  EXPECT_EQ(tesmar::FunctionDeclaration(util.get(), 0),
            "[entry(7), vararg] HRESULT _stdcall Sum(\r\n[in] long Grid[3][4], \r\n[optional] Size* Rest);");
  // A return type that the library does not define puts a marker in its place; the rest of the
  // declaration is still built.
  EXPECT_EQ(tesmar::FunctionDeclaration(util.get(), 1), "[entry(8)] <GetRefTypeInfo failed> _cdecl Lost();");

  const auto colour = type(2);
  plat::VarDesc var;
  ASSERT_EQ(colour->GetVarDesc(0, &var), S_OK);
  EXPECT_EQ(tesmar::VariableValueText(var), "Value = 255");
  ASSERT_EQ(colour->GetVarDesc(1, &var), S_OK);
  EXPECT_EQ(tesmar::VariableValueText(var), "Value = красный");
  ASSERT_EQ(type(3)->GetVarDesc(0, &var), S_OK);
  EXPECT_EQ(tesmar::VariableValueText(var), "Value = ???");

  // 15 and 40 are gaps in the VARTYPE numbering and give an empty text, while 73 lies past CLSID
  // and is reported as bad. 0x2003 is VT_ARRAY with VT_I4, and only the element type is named.
  const struct {
    int vt;
    const char* text;
  } texts[] = {{0, "void"}, {15, ""}, {19, "unsigned long"}, {40, ""}, {72, "CLSID"}, {73, "BAD VARTYPE"},
               {0x2003, "long"}};
  for (const auto& t : texts) EXPECT_EQ(tesmar::VarTypeText(t.vt), t.text) << t.vt;
}

}  // namespace

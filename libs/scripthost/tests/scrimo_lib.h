// What the library's tests share: libScrimo.so bound by name as the program
// binds it (version 3 with a minor of at least 1), a script database with the
// table VSCR made through the real libDabrix.so, and a registered local-server
// test class whose objects count their references.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix_flat.h"
#include "platform/com/classes.h"
#include "platform/com/table_dispatch.h"
#include "platform/libraries/dynlib.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "scrimo/scrimo.h"
#include "testing/headless_boxes.h"
#include "testing/suite_library.h"
#include "testing/temp_folder.h"

namespace scrimo_test {

// Asked for under its Windows name; the file behind it is libScrimo.so.
inline const plat::DynLib& library() { return ordel_test::suite_library("Scrimo.dll"); }

// An exported symbol carries no signature, so F must be the alias scrimo.h declares for that name;
// the compiler cannot notice a wrong one.
template <typename F>
F export_of(const char* name) {
  return ordel_test::suite_export<F>("Scrimo.dll", name);
}

inline const plat::DynLib& dabrix() { return ordel_test::suite_library("Dabrix.dll"); }

// One row to be made in VSCR; with the defaults it is a JScript module of type 0, the type whose
// function gets called.
struct Module {
  std::string name;
  std::string language = "JScript";
  int type = 0;
  std::string function;
  std::string parameters;
  std::string script;  // stored as it stands (a trailing NUL included when given)
};

// A script database: `unique` makes the table as the workbench's structure
// creation does (module names unique), otherwise by the plain statement.
inline bool make_script_database(const std::string& path, const std::vector<Module>& modules, bool unique = true) {
  const auto tree = dabrix().function<VCR_TreeFn>("VCR_Tree");
  const auto open = dabrix().function<VDB_OpenDBFn>("VDB_OpenDB");
  const auto close = dabrix().function<VDB_CloseDBFn>("VDB_CloseDB");
  const auto modify = dabrix().function<VDB_ModifyFn>("VDB_Modify");
  const auto execute = dabrix().function<VDB_ExecuteFn>("VDB_Execute");
  const auto call = [](const char* name) { return dabrix().function<VRS_Fn>(name); };
  const auto put_blob = dabrix().function<VRS_PutBlobFn>("VRS_PutBlob");
  const auto close_rs = dabrix().function<VRS_CloseRSFn>("VRS_CloseRS");
  if (!tree || !open) return false;

  // The order matters: the library reads language, type, function and parameters by position, as
  // fields 3 to 6 counted from 0.
  static const DbFieldDesc kFields[] = {
      {"VSCRNum", 3, 1, 0, 0, -1, 1, 1},     {"VSCRName", 202, 0, 128, 0, -1, 1, 0}, {"VSCRScript", 205, 0, 0, 0, 1, 0, 0},
      {"VSCRLang", 202, 0, 50, 0, 1, 0, 0}, {"VSCRType", 3, 0, 0, 0, 1, 0, 0},      {"VSCRFunc", 202, 0, 128, 0, 1, 0, 0},
      {"VSCRParam", 202, 0, 128, 0, 1, 0, 0}, {"VSCRReturn", 202, 0, 128, 0, 1, 0, 0}, {"VSCLine", 3, 0, 0, 0, 1, 0, 0},
      {"VSCREnv", 205, 0, 0, 0, 1, 0, 0}};
  static const DbFieldDesc kOther[] = {{"ID", 3, 1, 0, 0, 1, 0, 0}};
  // The counts 10 and 1 must match the arrays. Without `unique` the file is created with a table
  // Other, and VSCR follows by statement below.
  const DbTableDesc table = unique ? DbTableDesc{"VSCR", 10, kFields} : DbTableDesc{"Other", 1, kOther};
  const DbTreeDesc desc{path.c_str(), 1, &table, 0, nullptr};
  if (tree(&desc) != 1) return false;
  CADODataBase* db = open(path.c_str());
  if (db == nullptr) return false;
  bool ok = true;
  // VSCRName has no unique index here, so a test can store two modules of the same name and see
  // the lookup refuse them.
  if (!unique) {
    CADORecordset* made = modify(db,
        "CREATE TABLE VSCR (VSCRNum AUTOINCREMENT NOT NULL PRIMARY KEY,\t\t\t\t\t\t\tVSCRName VARCHAR(128),"
        "\t\t\t\t\t\t\tVSCRScript LongBinary,\t\t\t\t\t\t\tVSCRLang\tVARCHAR(50),\t\t\t\t\t\t\tVSCRType INTEGER NOT NULL,"
        "\t\t\t\t\t\t\tVSCRFunc\tVARCHAR(128),\t\t\t\t\t\t\tVSCRParam VARCHAR(128),\t\t\t\t\t\t\tVSCRReturn VARCHAR(128),"
        "\t\t\t\t\t\t\tVSCLine\t\tINTEGER,\t\t\t\t\t\t\tVSCREnv LongBinary)");
    ok = made != nullptr;
    if (made) close_rs(&made);
  }
  // The rows by statement, then each row's text as long binary data.
  const auto literal = [](const std::string& text) {
    std::string out = "'";
    // Apostrophes are doubled, as SQL text needs: it's becomes 'it''s'.
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  };
  for (const Module& m : modules) {
    const std::string insert = "INSERT INTO VSCR (VSCRName, VSCRLang, VSCRType, VSCRFunc, VSCRParam) VALUES (" +
                               literal(m.name) + ", " + literal(m.language) + ", " + std::to_string(m.type) + ", " +
                               literal(m.function) + ", " + literal(m.parameters) + ")";
    // After the first failure `ok` stays false, so the remaining rows are skipped and the function
    // returns false.
    CADORecordset* done = ok ? modify(db, insert.c_str()) : nullptr;
    ok = ok && done != nullptr;
    if (done) close_rs(&done);
  }
  int rows = 0, fields = 0;
  // VSCRNum counts up as rows are inserted, so ordering by it makes row i belong to modules[i],
  // which the loop below relies on.
  CADORecordset* rs = ok && !modules.empty() ? execute(db, "SELECT * FROM VSCR ORDER BY VSCRNum", &rows, &fields) : nullptr;
  ok = ok && (modules.empty() || (rs != nullptr && rows == static_cast<int>(modules.size())));
  for (std::size_t i = 0; ok && i < modules.size(); ++i) {
    const std::string& script = modules[i].script;
    // The steps depend on each other: move to the row, put the blob with its exact length, then
    // write the row back with VRS_Update. The && chain stops at the first that fails.
    ok = (i == 0 ? call("VRS_First")(rs) : call("VRS_Next")(rs)) == 1 &&
         put_blob(rs, "VSCRScript", script.data(), static_cast<std::uint32_t>(script.size())) == 1 &&
         call("VRS_Update")(rs) == 1;
  }
  if (rs) close_rs(&rs);
  close(&db);
  return ok;
}

inline constexpr plat::CLSID kCounterClass{0x5C0E7E57, 0x0A0B, 0x0C0D, {0x0E, 0x0F, 1, 2, 3, 4, 5, 6}};
// Registered with a server file and never given a factory, so that creating it as a local server
// must fail.
inline constexpr plat::CLSID kInprocOnlyClass{0x5C0E7E58, 0x0A0B, 0x0C0D, {0x0E, 0x0F, 1, 2, 3, 4, 5, 6}};
inline constexpr plat::IID kCounterIid{0x5C0E7E59, 0x0A0B, 0x0C0D, {0x0E, 0x0F, 1, 2, 3, 4, 5, 6}};

// The registered test class: Bump() counts, Count reads the count.
class Counter final : public plat::TableDispatch {
 public:
  explicit Counter(int* alive)
      : TableDispatch(kCounterIid, {{"Bump", 1, plat::MemberKind::method, 0}, {"Count", 2, plat::MemberKind::property, 0}}),
        alive_(alive) {
    ++*alive_;
  }

 protected:
  HRESULT invoke_member(const plat::Member& m, std::uint16_t, plat::DISPPARAMS&, plat::Variant* result,
                        plat::EXCEPINFO*, std::uint32_t*) override {
    // Both members answer with the count and only Bump, id 1, raises it first. The caller may pass
    // no result.
    if (m.id == 1) ++count_;
    if (result) *result = plat::Variant::from_i4(count_);
    return S_OK;
  }
  // The count goes down before the delete, since alive_ is a member of the object that is about to
  // vanish.
  void final_release() override {
    --*alive_;
    delete this;
  }

 private:
  // Points into the factory that made the object, so the factory must outlive its objects.
  int* alive_;
  int count_ = 0;
};

class CounterFactory final : public plat::FixedClassFactory {
 public:
  int alive = 0;  // objects of the class not yet released

 protected:
  plat::IUnknown* make() override { return new Counter(&alive); }
};

// A fresh registry file with the test classes, boxes recorded, a folder for files.
class LibraryTest : public ::testing::Test {
 protected:
  // The registry file is switched first, so that both registrations land in this test's folder.
  // TestCounter gets an empty server path and can be reached only through the factory registered
  // last; the cookie is kept for revoking it.
  void SetUp() override {
    ASSERT_TRUE(library().loaded()) << library().error();
    plat::set_registry_file(folder_.str() + "registry.reg");
    ASSERT_EQ(plat::register_class("Scrimo.TestCounter", kCounterClass, ""), S_OK);
    ASSERT_EQ(plat::register_class("Scrimo.InprocOnly", kInprocOnlyClass, "ScrimoNoSuchServer.dll"), S_OK);
    ASSERT_EQ(plat::CoRegisterClassObject(kCounterClass, &factory_, plat::CLSCTX_LOCAL_SERVER, &cookie_), S_OK);
  }
  void TearDown() override {
    // COM was given the address of a member of this fixture, so the factory must be revoked before
    // the fixture is destroyed.
    plat::CoRevokeClassObject(cookie_);
    plat::set_registry_file("");
    EXPECT_EQ(factory_.alive, 0);  // every test object released by the end of each export
    // S_OK means that nothing from the library is held any longer; a test that keeps a returned
    // object in a Variant must let go of it before its body ends.
    EXPECT_EQ(export_of<DllCanUnloadNowProc>("DllCanUnloadNow")(), S_OK);
  }
  // Written in binary mode and by length, so NULs and line ends reach the file exactly as given.
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = folder_.str() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }
  std::string text_of(const plat::Variant& v) { return plat::utf16_to_cp1251(v.to_text().value); }

  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder folder_{"scrimo"};
  CounterFactory factory_;
  std::uint32_t cookie_ = 0;
};

}  // namespace scrimo_test

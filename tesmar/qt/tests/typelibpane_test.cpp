// The pane "Объекты системы" and its picker offscreen, over a registry file of
// the test: registered descriptions (one written here, Fieldpad's own), a
// description chosen as a file, and what is not one.
#include "tesmar/qt/typelibpane.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <fstream>

#include "platform/libraries/dynlib.h"
#include "platform/qt/qt_text.h"
#include "platform/settings/registry.h"
#include "tesmar/core/tests/typelibs_fixture.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using plat::qtui::cp1251;
using plat::qtui::qstr;
using tesmar::qt::CTlbAllDlg;
using tesmar::qt::CTlbSelectedDlg;

// Every test starts with two registered libraries, the sample written into its folder and
// Fieldpad's own, in a registry file of its own. The history of the pane therefore starts empty
// too.
class TypeLibPane : public tesmar_test::QtFixture {
 protected:
  void SetUp() override {
    // Must come before the registrations, which are meant for this file and not for a shared one.
    plat::set_registry_file(folder_.str() + "registry.reg");
    tesmar_test::write_sample_type_lib(sample_);
    ASSERT_EQ(plat::RegisterTypeLib(sample_, "Sample objects"), S_OK);
    const plat::DynLib lib = plat::DynLib::load("libFieldpad.so");
    ASSERT_TRUE(lib.loaded()) << lib.error();
    // The control registers itself through its exported entry point, called here the way regsvr32
    // would.
    const auto register_server = lib.function<HRESULT (*)()>("DllRegisterServer");
    ASSERT_NE(register_server, nullptr);
    ASSERT_EQ(register_server(), S_OK);
  }
  void TearDown() override {
    // Restores the default runner, since the hook outlives the test.
    tesmar::qt::typelib_dialog_runner() = [](CTlbAllDlg& d) { return d.exec(); };
    plat::set_registry_file("");
  }

  // Every line is followed by a bar, the last one too, so two lines give "a|b|" and an empty list
  // gives an empty string.
  static std::string lines(QListWidget* list) {
    std::string out;
    for (int i = 0; i < list->count(); ++i) out += cp1251(list->item(i)->text()) + "|";
    return out;
  }
  static std::string text_of(QTextEdit* edit) { return cp1251(edit->toPlainText()); }

  ordel_test::TempFolder folder_{"tesmar_tlbpane"};
  ordel_test::HeadlessBoxes boxes_;
  const std::string sample_ = folder_.str() + "sample.xml";
};

TEST_F(TypeLibPane, ThePickerReturnsTheCheckedLibraries) {
  CTlbSelectedDlg pane;
  tesmar::qt::typelib_dialog_runner() = [](CTlbAllDlg& d) {
    EXPECT_EQ(lines(d.list()), "Fieldpad ActiveX Control module 1.0|Sample objects 1.5|");
    // Making a row current is what fills the GUID and version boxes; ticking it is a separate
    // step, and only ticks decide what the picker returns.
    d.list()->setCurrentRow(1);
    EXPECT_EQ(cp1251(d.edit(1000)->text()), tesmar_test::kSampleTypeLibGuid);
    EXPECT_EQ(d.edit(1012)->text().toStdString() + "." + d.edit(1013)->text().toStdString(), "1.5");
    EXPECT_FALSE(d.edit(1012)->isEnabled());
    d.list()->item(1)->setCheckState(Qt::Checked);
    d.accept();
    // The choice is collected by accept(), so it can be read only after that call.
    EXPECT_EQ(d.chosen().size(), 1u);
    return d.result();
  };
  pane.OnPickRegistered();
  ASSERT_EQ(pane.history()->count(), 1);
  EXPECT_EQ(cp1251(pane.history()->itemText(0)), "Sample objects 1.5");
  pane.OnClear();
  EXPECT_EQ(pane.history()->count(), 0);
}

TEST_F(TypeLibPane, ALibraryListsTypesMembersDeclarationsAndValues) {
  CTlbSelectedDlg pane;
  pane.OnOpenLibrary("Sample objects 1.5");
  EXPECT_EQ(lines(pane.types()), "IShelf|Util|Colour|Size|");
  EXPECT_EQ(pane.types()->item(0)->data(Qt::UserRole + 1).toInt(), 4);  // the dispinterface picture
  // The pane writes a carriage return and line feed, which the text control gives back as a single
  // newline.
  EXPECT_EQ(text_of(pane.description()), "Образцы\nHelp in: sample.chm");

  pane.types()->setCurrentRow(0);
  EXPECT_EQ(pane.kind_name(), "Dispinterface");
  EXPECT_EQ(lines(pane.members()), "Place|Width|Items|");
  EXPECT_EQ(text_of(pane.description()), "Полка");
  pane.members()->setCurrentRow(1);
  EXPECT_EQ(text_of(pane.description()), "[id(4), propput, hidden] void Width([in] double rhs);");

  pane.types()->setCurrentRow(2);
  pane.members()->setCurrentRow(0);
  EXPECT_EQ(text_of(pane.description()), "Value = 255");
  pane.types()->setCurrentRow(3);
  pane.members()->setCurrentRow(0);
  // A constant whose value cannot be put into text is shown with question marks.
  EXPECT_EQ(text_of(pane.description()), "Value = ???");

  // Fieldpad's registration names its own description.
  pane.OnOpenLibrary("Fieldpad ActiveX Control module 1.0");
  pane.types()->setCurrentRow(0);
  ASSERT_GT(pane.members()->count(), 0);
  EXPECT_EQ(cp1251(pane.members()->item(0)->text()), "AddProperty");
  pane.members()->setCurrentRow(0);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the declaration open.
  EXPECT_EQ(text_of(pane.description()).rfind("[id(6)", 0), 0u) << text_of(pane.description());
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(TypeLibPane, FilesAndFailures) {
  CTlbSelectedDlg pane;
  // A text that names no registered library is a path.
  pane.OnOpenLibrary(sample_);
  EXPECT_EQ(pane.types()->count(), 4);

  const std::string text = folder_.str() + "notes.txt";
  std::ofstream(text) << "no types here";
  pane.OnOpenLibrary(text);
  // The four types of the sample are gone as well, because the lists are emptied before the load
  // is tried.
  EXPECT_EQ(pane.types()->count(), 0);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), "Ошибка при загрузке библиотеки типов/DLL.");

  // A registered library whose description went away shows nothing but keeps why.
  std::remove(sample_.c_str());
  // The registry entry survives the deleted file, so a new pane still finds the name and fails
  // only at loading. That failure goes to error_text(), and the box count stays at 1 from the text
  // file above.
  CTlbSelectedDlg again;
  again.OnOpenLibrary("Sample objects 1.5");
  EXPECT_EQ(again.types()->count(), 0);
  EXPECT_EQ(again.error_text(), "LoadRegTypeLib returned a HRESULT of 80029c4a");
  EXPECT_EQ(boxes_.count(), 1u);
}

}  // namespace

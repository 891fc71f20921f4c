// The control's methods by dispatch id over its rows, without a window: the
// first-row rule, values and their editors, the two errors, the column clamp
// and the events a user's edit and button raise. Texts are Windows-1251.
#include "libs/fieldpad/control.h"

#include <gtest/gtest.h>

#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"

namespace {

using fieldpad::Control;
using plat::Variant;

// Checks the control's answers to calls made by dispatch id, with no window made. The fixture
// holds one control, and its call helper sends each method through dispatch_call, leaving the
// details of a failure in excep_ for the test to read before the next call overwrites them.
// Strings go in as UTF-16 variants and come back through text_of, so the comparisons are made in
// the code page. Where events matter, a Sink is advised on the control and keeps them as lines in
// the order they were raised.
Variant text(const std::string& cp1251) { return Variant::from_text(plat::cp1251_to_utf16(cp1251)); }
// A variant with no text form gives a marker instead of stopping, so the mismatch shows up in the
// compared strings.
std::string text_of(const Variant& v) {
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string("<not text>");
}

struct Sink final : fieldpad::IFieldpadEvents {
  std::vector<std::string> heard;
  Variant answer;  // stored through the reference when not empty
  void PropertyChanged(const std::string& c, const std::string& n, const Variant& v) override {
    heard.push_back("changed " + c + "|" + n + "|" + text_of(v));
  }
  void ButtonClicked(const std::string& c, const std::string& n, short b, Variant& v) override {
    // The state of v is noted before the answer is stored, so "empty" or "set" tells what the
    // control handed in.
    heard.push_back("button " + c + "|" + n + "|" + std::to_string(b) + "|" + (v.is_empty() ? "empty" : "set"));
    if (!answer.is_empty()) v = answer;
  }
};

class FieldpadControl : public ::testing::Test {
 protected:
  FieldpadControl() : control_(new Control(nullptr)) {}
  // The control is reference counted, so the fixture gives up its reference and does not delete
  // the object.
  ~FieldpadControl() override { control_->Release(); }

  HRESULT call(plat::DISPID id, const std::vector<Variant>& args, Variant* result = nullptr) {
    // Strings left by an earlier failure are given up before the struct is zeroed; the other way
    // round their pointers would be lost.
    plat::excepinfo_clear(&excep_);
    excep_ = {};
    return plat::dispatch_call(control_, id, plat::DISPATCH_METHOD, args, result, &excep_);
  }
  // A failed ASSERT here returns from this helper alone, and the calling test goes on with the row
  // not added.
  void add(const std::string& category, const std::string& caption, const Variant& value, short button = 0,
           bool enabled = true) {
    ASSERT_EQ(call(fieldpad::kAddProperty, {text(category), text(caption), value, text(" "), Variant::from_i4(button),
                                            Variant::from_bool(enabled)}),
              S_OK);
  }
  // A row that is not found still answers S_OK, with an empty variant, so tests ask for absent
  // rows through this too.
  Variant get(const std::string& category, const std::string& caption) {
    Variant v;
    EXPECT_EQ(call(fieldpad::kGetValue, {text(category), text(caption)}, &v), S_OK);
    return v;
  }

  Control* control_;
  plat::EXCEPINFO excep_{};
};

TEST_F(FieldpadControl, RowsAreFoundByCategoryAndCaptionOrTheFirstOfTheCaption) {
  EXPECT_TRUE(get("", "Имя").is_empty());  // before any row
  add("Б", "Имя", text("второй"));
  add("А", "Имя", text("первый"));
  add("Б", "Ещё", Variant::from_i4(7));
  // The third add goes under the category that already exists, giving Б, Имя, Ещё, А, Имя at
  // indexes 0 to 4.
  const auto& rows = control_->model().rows();
  ASSERT_EQ(rows.size(), 5u);  // two category rows, properties under their category
  EXPECT_TRUE(rows[0].is_category);
  EXPECT_EQ(rows[2].caption, "Ещё");
  EXPECT_EQ(text_of(get("", "Имя")), "второй");
  EXPECT_EQ(text_of(get("А", "Имя")), "первый");
  // With a category given there is no falling back to another category's row of the same caption.
  EXPECT_TRUE(get("В", "Имя").is_empty());
  // Enabling a row that does not exist is no error, unlike setting its value.
  EXPECT_EQ(call(fieldpad::kEnableProperty, {text(""), text("Нет"), Variant::from_bool(false)}), S_OK);
  ASSERT_EQ(call(fieldpad::kEnableProperty, {text("А"), text("Имя"), Variant::from_bool(false)}), S_OK);
  EXPECT_FALSE(rows[4].enabled);
}

TEST_F(FieldpadControl, ValuesPickTheEditorAndListsAnswerTheChosenIndex) {
  plat::SAFEARRAY* array = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    const Variant item = text(i == 0 ? "VBScript" : "JScript");
    plat::SafeArrayPutElement(array, &i, &item);
  }
  Variant list = Variant::from_array(array);
  // The array arrives behind a reference to another variant, and the row must still find its
  // entries.
  add("К", "Язык", Variant::by_ref(&list));
  add("К", "Пусто", Variant());
  add("К", "Флаг", Variant::from_bool(true));
  add("К", "День", Variant::from_date(2.0));
  add("К", "Цвет", Variant::from_i4(255), fieldpad::ButtonColor);
  add("К", "Текст", text("a"), fieldpad::ButtonMultyText);
  add("К", "Файл", text(""), fieldpad::ButtonOpen);
  using E = fieldpad::Editor;
  // The value's type decides first, and the button type can change it: an integer with the colour
  // button gets the colour editor, a text with the open button stays a plain edit.
  const std::vector<E> editors{E::list, E::list, E::check, E::date, E::colour, E::multiline, E::edit};
  // The row index is one ahead because row 0 is the category.
  for (std::size_t i = 0; i < editors.size(); ++i) EXPECT_EQ(control_->model().rows()[i + 1].editor, editors[i]) << i;
  EXPECT_EQ(control_->model().rows()[1].choices, (std::vector<std::string>{"VBScript", "JScript"}));
  EXPECT_TRUE(control_->model().rows()[7].has_button());

  EXPECT_TRUE(get("", "Пусто").is_empty());  // nothing to choose yet
  EXPECT_EQ(get("", "Язык").integer(), 0);   // the button type 0 chooses the first entry
  // A list row is set by an entry's text but read as its index: "JScript" is the second entry, so
  // 1 comes back.
  ASSERT_EQ(call(fieldpad::kSetValue, {text(""), text("Язык"), text("JScript")}), S_OK);
  EXPECT_EQ(get("", "Язык").vt(), plat::VT_I4);
  EXPECT_EQ(get("", "Язык").integer(), 1);
}

TEST_F(FieldpadControl, MethodsRaiseTheControlsErrors) {
  add("К", "Число", Variant::from_i4(1));
  add("К", "Язык", Variant());
  struct Case {
    plat::DISPID method;
    const char* caption;
    Variant value;
    HRESULT code;
    const char* text;
  } cases[] = {
      {fieldpad::kSetValue, "Нет такого", Variant::from_i4(1), fieldpad::kErrPropertyNotFound, "Property \"Нет такого\" not exist"},
      {fieldpad::kSetHelpValue, "Нет", text("x"), fieldpad::kErrPropertyNotFound, "Property \"Нет\" not exist"},
      {fieldpad::kSetValue, "Число", text("abc"), fieldpad::kErrInvalidValue, "Mistaken type of parameter"},
      {fieldpad::kSetValue, "Язык", text("нет в списке"), fieldpad::kErrInvalidValue, "Mistaken type of parameter"},
  };
  // The call itself answers the general DISP_E_EXCEPTION; the control's own code and message
  // travel in excep_.
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.method, {text(""), text(c.caption), c.value}), DISP_E_EXCEPTION) << c.caption;
    EXPECT_EQ(excep_.scode, c.code) << c.caption;
    EXPECT_EQ(plat::dispatch_name_text(excep_.bstrDescription), c.text);
  }
  plat::excepinfo_clear(&excep_);
  // A text, even one that reads as a number, is refused by a number row, which keeps its value.
  EXPECT_EQ(call(fieldpad::kSetValue, {text("К"), text("Число"), text("42")}), DISP_E_EXCEPTION);
  EXPECT_EQ(excep_.scode, fieldpad::kErrInvalidValue);
  EXPECT_EQ(get("К", "Число").integer(), 1);
  plat::excepinfo_clear(&excep_);
  EXPECT_EQ(call(fieldpad::kSetValue, {text("К"), text("Число"), Variant::from_i4(42)}), S_OK);
  EXPECT_EQ(get("К", "Число").integer(), 42);
}

TEST_F(FieldpadControl, TheCaptionColumnShareIsClamped) {
  EXPECT_EQ(control_->model().first_column_width(), 40);  // a new control's share
  // The share is kept within 15 to 85: 5 and -3 become 15, 99 becomes 85, and a value out of range
  // still answers S_OK.
  const std::pair<long, int> cases[] = {{25, 25}, {5, 15}, {10, 15}, {90, 85}, {99, 85}, {-3, 15}};
  for (const auto& [asked, kept] : cases) {
    ASSERT_EQ(call(fieldpad::kSetFirstColumnWidth, {Variant::from_i4(static_cast<std::int32_t>(asked)), Variant::from_i4(0)}), S_OK);
    EXPECT_EQ(control_->model().first_column_width(), kept) << asked;
  }
}

TEST_F(FieldpadControl, EventsCarryCategoryNameValueAndAnUnansweredButtonRunsItsOwnAction) {
  ordel_test::HeadlessBoxes boxes;
  Sink sink;
  plat::ComPtr<fieldpad::IFieldpadEventSource> source;
  ASSERT_EQ(control_->QueryInterface(fieldpad::IID_IFieldpadEventSource, source.put_void()), S_OK);
  source->Advise(&sink);
  add("Свойства", "Имя", text(""));
  add("Свойства", "Файл", text(""), fieldpad::ButtonOpen);
  ASSERT_EQ(call(fieldpad::kSetHelpValue, {text(""), text("Файл"), text("Open+*.vbs+*.vbs+Файл (*.vbs)|*.vbs||")}), S_OK);
  fieldpad::Model& m = control_->model();
  m.user_edit(m.find("", "Имя"), text("abc"));
  // The choice is queued before the press, because the button's file dialog takes its answer from
  // the queue while user_button runs.
  boxes.ui().push_file_choices({"/tmp/chosen.vbs"});
  m.user_button(m.find("", "Файл"));
  // From here the sink answers the button, so its value is stored and no second file choice needs
  // to be queued.
  sink.answer = text("/tmp/host.vbs");
  m.user_button(m.find("", "Файл"));
  // The second press also hands in an empty variant, although the row already holds the chosen
  // path.
  EXPECT_EQ(sink.heard, (std::vector<std::string>{
                            "changed Свойства|Имя|abc", "button Свойства|Файл|3|empty",
                            "changed Свойства|Файл|/tmp/chosen.vbs", "button Свойства|Файл|3|empty",
                            "changed Свойства|Файл|/tmp/host.vbs"}));
  // The control outlives this local sink, so it is detached before the sink is destroyed.
  source->Advise(nullptr);
}

}  // namespace

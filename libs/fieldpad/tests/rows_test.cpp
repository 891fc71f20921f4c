// The whole dispatch interface headless: the properties, the category and
// choice-list methods, the rows' texts, reading back typed text, heights, the
// check and button paths and the persisted state. Texts are Windows-1251.
#include "libs/fieldpad/control.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/com/safearray.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace fieldpad_rows {

using fieldpad::Control;
using plat::Variant;

// Takes the control through its dispatch methods and through the model calls that a user's typing,
// ticking and button presses lead to. The fixture sets its recording sink straight on the model,
// so each step can be checked three ways: by the method's answer, by the row's text or height, and
// by the events heard. Message boxes and file dialogs are caught by the headless boxes, which
// count them and supply queued answers. Many steps build on the rows and values left by the step
// before, so their order within a test matters.
Variant text(const std::string& cp1251) { return Variant::from_text(plat::cp1251_to_utf16(cp1251)); }
std::string text_of(const Variant& v) {
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string("<not text>");
}
// Packs the strings into a zero based array of variants, the form in which a list row receives its
// entries.
Variant texts(const std::vector<std::string>& items) {
  plat::SAFEARRAY* array = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, static_cast<std::uint32_t>(items.size()));
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(items.size()); ++i) {
    const Variant item = text(items[static_cast<std::size_t>(i)]);
    plat::SafeArrayPutElement(array, &i, &item);
  }
  return Variant::from_array(array);
}

struct Sink final : fieldpad::IFieldpadEvents {
  std::vector<std::string> heard;
  void PropertyChanged(const std::string& c, const std::string& n, const Variant& v) override {
    heard.push_back("changed " + c + "|" + n + "|" + text_of(v));
  }
  // The variant is left unanswered, so a button goes on to its own action after this event.
  void ButtonClicked(const std::string& c, const std::string& n, short b, Variant&) override {
    heard.push_back("button " + c + "|" + n + "|" + std::to_string(b));
  }
};

class FieldpadRows : public ::testing::Test {
 protected:
  FieldpadRows() : control_(new Control(nullptr)) { control_->model().sink = &sink_; }
  ~FieldpadRows() override {
    control_->Release();
    // The language is one setting shared by all controls, so it is put back for the tests that
    // follow.
    fieldpad::set_prop_lang(0);
  }
  // Clears the details of the previous call first and checks the outcome against expect, so
  // callers look only at the result. On a mismatch the dispatch id is printed, as the line number
  // would point here and not at the caller.
  Variant call(plat::DISPID id, const std::vector<Variant>& args, HRESULT expect = S_OK,
               std::uint16_t flags = plat::DISPATCH_METHOD) {
    plat::excepinfo_clear(&excep_);
    Variant result;
    EXPECT_EQ(plat::dispatch_call(control_, id, flags, args, &result, &excep_), expect) << id;
    return result;
  }
  long number(plat::DISPID id, const std::vector<Variant>& args) { return static_cast<long>(call(id, args).integer()); }
  void add(const std::string& category, const std::string& caption, const Variant& value, short button = 0) {
    call(fieldpad::kAddProperty,
         {text(category), text(caption), value, text(" "), Variant::from_i4(button), Variant::from_bool(true)});
  }
  fieldpad::Model& model() { return control_->model(); }
  // The caption must belong to an existing row, for the index is not checked. The reference is
  // meant for use at once, before rows are added or removed.
  const fieldpad::Row& row(const std::string& caption) {
    return model().rows()[static_cast<std::size_t>(model().find("", caption))];
  }

  // Declared first, so the boxes are in place before the control is made and remain until after
  // its release.
  ordel_test::HeadlessBoxes boxes_;
  Control* control_;
  Sink sink_;
  plat::EXCEPINFO excep_{};
};

TEST_F(FieldpadRows, PropertiesKeepTheirRules) {
  const auto get = [&](plat::DISPID id) { return call(id, {}, S_OK, plat::DISPATCH_PROPERTYGET).integer(); };
  const auto put = [&](plat::DISPID id, const Variant& v) { call(id, {v}, S_OK, plat::DISPATCH_PROPERTYPUT); };
  // Compared with 0 because a true VARIANT_BOOL is -1 and not 1.
  EXPECT_NE(get(fieldpad::kShowDescription), 0);
  EXPECT_EQ(get(fieldpad::kBorderStyle), 4);
  put(fieldpad::kPrecision, Variant::from_i2(3));
  put(fieldpad::kPrecision, Variant::from_i2(12));  // outside 0..9: ignored
  EXPECT_EQ(get(fieldpad::kPrecision), 3);
  put(fieldpad::kBorderStyle, Variant::from_i2(7));  // any value is kept
  EXPECT_EQ(get(fieldpad::kBorderStyle), 7);
  put(fieldpad::kShowDescription, Variant::from_bool(false));
  EXPECT_EQ(get(fieldpad::kShowDescription), 0);
  EXPECT_TRUE(model().modified);
  // The answer is the state after the call: the property had just been put to false.
  EXPECT_EQ(number(fieldpad::kShowDescr, {Variant::from_i4(1)}), 1);

  add("К", "Флаг", Variant::from_bool(true));
  put(fieldpad::kPropLang, Variant::from_i4(1));
  EXPECT_EQ(row("Флаг").display_text(), "Yes");
  EXPECT_STREQ(fieldpad::prop_text(fieldpad::Text::description), "Description:");
  Control* second = new Control(nullptr);  // a new control: Russian texts for every control
  EXPECT_EQ(get(fieldpad::kPropLang), 0);
  EXPECT_EQ(row("Флаг").display_text(), plat::utf8_to_cp1251("Да"));
  second->Release();

  EXPECT_EQ(number(fieldpad::kGetFirstColumnWidth, {}), 40);
  // The second argument, 7, leaves no mark on the share that is read back.
  call(fieldpad::kSetFirstColumnWidth, {Variant::from_i4(50), Variant::from_i4(7)});
  EXPECT_EQ(number(fieldpad::kGetFirstColumnWidth, {}), 50);
  call(fieldpad::kClear, {});
  EXPECT_TRUE(model().rows().empty());

  // The persisted part, field by field.
  fieldpad::PersistedState state{120, 80, 2, false}, read;
  const std::vector<std::uint8_t> bytes = fieldpad::save_state(state);
  // Numbers are stored low byte first: a leading 1, then 120, 80 and 2 in four bytes each, and the
  // flag in two, 18 bytes in all.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 0, 0, 0, 120, 0, 0, 0, 80, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(fieldpad::load_state(bytes, read));
  // Saving the loaded state again compares all the stored fields at once.
  EXPECT_EQ(fieldpad::save_state(read), bytes);
  // Three bytes do not even fill the first number, so loading answers false.
  EXPECT_FALSE(fieldpad::load_state({1, 0, 0}, read));
}

TEST_F(FieldpadRows, CategoriesExpandCollapseAndGo) {
  add("А", "a1", Variant::from_i4(1));
  add("Б", "b1", Variant::from_i4(2));
  add("А", "a2", Variant::from_i4(3));  // after the first category's last row
  add("В", "v1", Variant::from_i4(4));  // a new category after the others
  std::vector<std::string> order;
  for (const auto& r : model().rows()) order.push_back(r.caption);
  EXPECT_EQ(order, (std::vector<std::string>{"А", "a1", "a2", "Б", "b1", "В", "v1"}));

  // The answer is the new state, 0 for collapsed and 1 for expanded, while -1 below means there is
  // no such category.
  EXPECT_EQ(number(fieldpad::kExpandCategory, {text("Б"), Variant::from_i4(0)}), 0);
  EXPECT_EQ(row("b1").height(), 0);  // a collapsed category's rows measure 0
  EXPECT_EQ(row("Б").height(), 25);
  call(fieldpad::kCloseAll, {});  // each inverted
  EXPECT_EQ(row("b1").height(), 20);
  // "А" was open and "Б" collapsed before CloseAll, so now the rows of "А" measure 0 and those of
  // "Б" 20.
  EXPECT_EQ(row("a1").height(), 0);
  EXPECT_EQ(number(fieldpad::kExpandCategory, {text("Нет"), Variant::from_i4(1)}), -1);
  EXPECT_EQ(number(fieldpad::kExpandCategory, {text("А"), Variant::from_i4(1)}), 1);

  EXPECT_EQ(number(fieldpad::kDelProperty, {text("А"), text("a1")}), 1);
  // The first call removed the row, so the second finds nothing and answers 0.
  EXPECT_EQ(number(fieldpad::kDelProperty, {text("А"), text("a1")}), 0);
  EXPECT_EQ(number(fieldpad::kDelCategory, {text("Б")}), 1);
  EXPECT_EQ(number(fieldpad::kDelCategory, {text("Б")}), 0);
  // Of the seven rows "a1" is gone, and "Б" took "b1" with it, which leaves А, a2, В and v1.
  EXPECT_EQ(model().rows().size(), 4u);
  // An empty category name finds a category row of that caption too.
  EXPECT_TRUE(call(fieldpad::kGetValue, {text(""), text("В")}).is_empty());
}

TEST_F(FieldpadRows, ChoiceListsAndTheirMethods) {
  add("К", "Выбор", texts({"один", "два", "три"}), 1);
  add("К", "Пусто", Variant());
  add("К", "Текст", text("t"));
  EXPECT_EQ(row("Выбор").display_text(), "два");
  EXPECT_EQ(call(fieldpad::kGetValue, {text(""), text("Выбор")}).integer(), 1);
  // The user's choice is given as an index. The event carries the entry's text, "три", while
  // GetValue goes on answering the index.
  ASSERT_EQ(model().user_edit(model().find("", "Выбор"), Variant::from_i4(2)).code, S_OK);
  EXPECT_EQ(sink_.heard, std::vector<std::string>{"changed К|Выбор|три"});
  EXPECT_EQ(call(fieldpad::kGetValue, {text(""), text("Выбор")}).integer(), 2);

  // Puts the category and caption in front of the method's own arguments, as all the list methods
  // expect them.
  const auto cmb = [&](plat::DISPID id, const char* caption, std::vector<Variant> more = {}) {
    std::vector<Variant> args{text("К"), text(caption)};
    args.insert(args.end(), more.begin(), more.end());
    return number(id, args);
  };
  using fieldpad::kCmbAddString;
  EXPECT_TRUE(call(fieldpad::kGetValue, {text(""), text("Пусто")}).is_empty());
  // Adding answers the new entry's index, so the first entry of an empty list gives 0.
  EXPECT_EQ(cmb(kCmbAddString, "Пусто", {text("Alpha")}), 0);
  EXPECT_EQ(cmb(kCmbAddString, "Пусто", {text("beta")}), 1);
  // Inserting at 0 pushes the others down, giving Gamma, Alpha, beta.
  EXPECT_EQ(cmb(fieldpad::kCmbInsertString, "Пусто", {Variant::from_i4(0), text("Gamma")}), 0);
  // Position -1 appends, so "alpine" lands at index 3 and the entries are not sorted.
  EXPECT_EQ(cmb(fieldpad::kCmbInsertString, "Пусто", {Variant::from_i4(-1), text("alpine")}), 3);
  // The search starts after the given index, so -1 covers the list from its first entry. It
  // matches the beginning of an entry without regard to case: "AL" finds "Alpha" at 1.
  EXPECT_EQ(cmb(fieldpad::kCmbFindString, "Пусто", {Variant::from_i4(-1), text("AL")}), 1);
  // Starting after 1 passes over "Alpha" and finds "alpine" at 3.
  EXPECT_EQ(cmb(fieldpad::kCmbFindString, "Пусто", {Variant::from_i4(1), text("al")}), 3);
  EXPECT_EQ(cmb(fieldpad::kCmbSetItemData, "Пусто", {Variant::from_i4(2), Variant::from_i4(77)}), 0);
  EXPECT_EQ(cmb(fieldpad::kCmbGetItemData, "Пусто", {Variant::from_i4(2)}), 77);
  EXPECT_EQ(cmb(fieldpad::kCmbSetCurSel, "Пусто", {Variant::from_i4(2)}), 2);
  // Deleting answers how many entries are left, here 3 of 4.
  EXPECT_EQ(cmb(fieldpad::kCmbDeleteString, "Пусто", {Variant::from_i4(0)}), 3);
  EXPECT_EQ(cmb(fieldpad::kCmbGetCurSel, "Пусто"), 1);  // the chosen entry moved up
  EXPECT_EQ(cmb(fieldpad::kCmbGetCount, "Пусто"), 3);
  call(fieldpad::kCmbResetContent, {text("К"), text("Пусто")});
  EXPECT_EQ(cmb(fieldpad::kCmbGetCount, "Пусто"), 0);
  // A row that does not exist gives 0 or -1 quietly; the box count of 0 below confirms that no
  // message was shown.
  EXPECT_EQ(cmb(fieldpad::kCmbGetCount, "Нет"), 0);
  EXPECT_EQ(cmb(fieldpad::kCmbGetCurSel, "Нет"), -1);
  EXPECT_EQ(boxes_.count(), 0u);
  // On a row of another kind: the box, then -1 (0 for the count).
  EXPECT_EQ(cmb(fieldpad::kCmbGetCurSel, "Текст"), -1);
  EXPECT_EQ(boxes_.last_text(), plat::utf8_to_cp1251("Неверный тип!"));
  EXPECT_EQ(cmb(fieldpad::kCmbGetCount, "Текст"), 0);
  EXPECT_EQ(boxes_.count(), 2u);
}

TEST_F(FieldpadRows, TextRowsShowAndReadBackTheirValues) {
  add("К", "Дробь", Variant::from_r8(12.345));
  add("К", "Малое", Variant::from_i2(5));
  add("К", "Имя", text("x"));
  // A real is shown with two decimals unless the precision is changed, so 12.345 reads 12.35.
  EXPECT_EQ(row("Дробь").display_text(), "12.35");
  // The cases run in order on the same rows. The inch mark multiplies by 25.4, so 2 becomes 50.8,
  // and the refused "abc" then keeps that value. 70000 is above 32767, the largest 16 bit number;
  // " -12xyz" is read as far as the digits go.
  struct Case {
    const char* caption;
    const char* typed;
    const char* shown;  // after the edit ends
    const char* value;  // as the event carries it
  } cases[] = {
      {"Дробь", "2\"", "50.80", "50.8"},  // inches
      {"Дробь", "abc", "50.80", "50.8"},  // no number: kept
      {"Малое", "70000", "5", "5"},       // does not fit 16 bits: kept
      {"Малое", " -12xyz", "-12", "-12"}, // the number at the front
      {"Имя", "новое", "новое", "новое"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the check below also proves that exactly one event was raised.
    sink_.heard.clear();
    const int i = model().find("", c.caption);
    model().user_type(i, c.typed);
    // The second argument is false for an edit that ends normally and true for one left with
    // Escape.
    model().user_end_edit(i, false);
    EXPECT_EQ(row(c.caption).display_text(), c.shown) << c.typed;
    // The event follows also when the text was refused.
    EXPECT_EQ(sink_.heard, std::vector<std::string>{std::string("changed К|") + c.caption + "|" + c.value}) << c.typed;
  }
  // The stored value is the converted 50.8, not the 2 that was typed.
  EXPECT_DOUBLE_EQ(row("Дробь").value.real(), 50.8);
  // Dates by the button type: the short date, the long one, the time.
  const double day = 45000.75;  // 15.03.2023 18:00
  const std::pair<short, const char*> dates[] = {
      {0, "15.03.2023"}, {fieldpad::ButtonLongDate, "15 марта 2023 г."}, {fieldpad::ButtonTime, "18:00:00"}};
  for (const auto& [button, shown] : dates) {
    // The button type makes each caption different; with equal captions row would find the first
    // date each time.
    const std::string caption = "Дата" + std::to_string(button);
    add("К", caption, Variant::from_date(day), button);
    EXPECT_EQ(row(caption).display_text(), plat::utf8_to_cp1251(shown)) << button;
  }
  // Escape keeps the text in the edit without an event; it is taken over later.
  sink_.heard.clear();
  const int name = model().find("", "Имя");
  model().user_type(name, "позже");
  model().user_end_edit(name, true);
  EXPECT_TRUE(sink_.heard.empty());
  model().commit(name);
  EXPECT_EQ(row("Имя").display_text(), "позже");
  // EnableProperty raises the event with the value.
  sink_.heard.clear();
  call(fieldpad::kEnableProperty, {text("К"), text("Малое"), Variant::from_bool(false)});
  // The value is unchanged since the edit above; switching the row off is enough to raise the
  // event.
  EXPECT_EQ(sink_.heard, std::vector<std::string>{"changed К|Малое|-12"});
}

TEST_F(FieldpadRows, PictureRowsMeasureTheirPicture) {
  ordel_test::TempFolder dir("fieldpad_rows");
  add("К", "Рисунок", text(""), fieldpad::ButtonPicture);
  EXPECT_EQ(row("Рисунок").height(), 20);
  EXPECT_EQ(row("Рисунок").display_text(), plat::utf8_to_cp1251("Ничего не выбрано"));
  // Pairs of picture height and expected row height. Up to 200 the row is the picture plus 4, so
  // 200 gives 204, while the taller 201 gives a row of exactly 200.
  for (const auto& [high, rows] : std::vector<std::pair<int, int>>{{150, 154}, {200, 204}, {201, 200}}) {
    plat::RasterSurface picture(10, high, 0x00336699);
    const std::string path = dir.str() + "p" + std::to_string(high) + ".png";
    ASSERT_TRUE(plat::write_png(path, picture));
    ASSERT_EQ(call(fieldpad::kSetValue, {text(""), text("Рисунок"), text(path)}).vt(), plat::VT_EMPTY);
    EXPECT_EQ(row("Рисунок").height(), rows) << high;
  }
  // A file that is no picture, and an address, keep the picture and say why.
  call(fieldpad::kSetValue, {text(""), text("Рисунок"), text(dir.str() + "none.png")});
  call(fieldpad::kSetValue, {text(""), text("Рисунок"), text("http://example.invalid/p.png")});
  // Still the height of the 201 pixel picture set last in the loop; each of the two refused values
  // showed one box.
  EXPECT_EQ(row("Рисунок").height(), 200);
  EXPECT_EQ(boxes_.count(), 2u);
}

TEST_F(FieldpadRows, ChecksAndButtonsRaiseTheirEvents) {
  add("К", "Флаг", Variant::from_bool(false));
  add("К", "Файл", text("old.txt"), fieldpad::ButtonOpen);
  add("К", "Цвет", Variant::from_i4(255), fieldpad::ButtonColor);
  model().user_check(model().find("", "Флаг"));
  // A ticked box reaches the event as the text -1, the number behind a true VARIANT_BOOL.
  EXPECT_EQ(sink_.heard, std::vector<std::string>{"changed К|Флаг|-1"});
  EXPECT_EQ(row("Флаг").display_text(), plat::utf8_to_cp1251("Да"));

  struct Case {
    const char* help;
    bool save;
    const char* filter;
    const char* offered;
  } cases[] = {
      {"Save+txt+new.txt+Тексты|*.txt||", true, "Тексты|*.txt||", "old.txt"},
      {"Open++txt++a.txt+Все|*.*||", false, "Все|*.*||", "old.txt"},  // doubled "+" is one separator
      {"Open+a.txt", false, "", ""},                               // not four parts: a plain open dialog
  };
  for (const Case& c : cases) {
    call(fieldpad::kSetHelpValue, {text(""), text("Файл"), text(c.help)});
    // Queued before the press because the dialog takes its answer while user_button runs.
    boxes_.ui().push_file_choices({""});  // cancelled: the value stays
    sink_.heard.clear();
    model().user_button(model().find("", "Файл"));
    // Stops the test if no dialog was shown, as back on an empty list would be undefined.
    ASSERT_FALSE(boxes_.ui().file_choices().empty());
    const auto& shown = boxes_.ui().file_choices().back();
    EXPECT_EQ(shown.save, c.save) << c.help;
    EXPECT_EQ(shown.filter, c.filter) << c.help;
    // With a full help text the dialog starts at the row's own value, "old.txt", and not at the
    // name in the help text.
    EXPECT_EQ(shown.initial, c.offered) << c.help;
    // The button's event comes even though the dialog was cancelled, and no change event follows
    // it.
    EXPECT_EQ(sink_.heard, std::vector<std::string>{"button К|Файл|3"});
  }
  EXPECT_EQ(row("Файл").display_text(), "old.txt");
}

// Links, mail and a disabled row's file go to the desktop's opener as one
// argument each: a link without a scheme gets "http://", only http and https
// are opened, and only an existing regular file is.
TEST_F(FieldpadRows, AddressesAndFilesGoToTheOpenerAsOneArgument) {
  ordel_test::TempFolder bin("fieldpad_opener");
  const std::string log = bin.str() + "args.txt";
  {
    // The inner block closes the script before it is run, so its text is fully written and the
    // file is no longer open for writing.
    std::ofstream script(bin.str() + "xdg-open");
    // Writes each argument on a line of its own, so a value split at a space would show up as
    // extra lines.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\n";
  }
  // Without the execute permission the script could not be started as a program.
  ASSERT_EQ(chmod((bin.str() + "xdg-open").c_str(), 0755), 0);
  { std::ofstream(bin.str() + "a file.txt") << "x"; }
  // Copied into a string, since the pointer from getenv may no longer be valid after setenv.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The temporary folder goes in front, so a search of PATH finds this script before the desktop's
  // own xdg-open.
  setenv("PATH", (bin.str() + ":" + path).c_str(), 1);
  const struct {
    const char* caption;
    std::string value;
    short button;
  } rows[] = {{"a", "example.org/x y", fieldpad::ButtonLink}, {"b", "https://e.org/;rm", fieldpad::ButtonLink},
              {"c", "ftp://e.org/", fieldpad::ButtonLink},    {"d", "me@e.org", fieldpad::ButtonMail},
              {"e", bin.str() + "a file.txt", fieldpad::ButtonOpen}, {"f", bin.str() + "none.txt", fieldpad::ButtonOpen},
              {"g", bin.str(), fieldpad::ButtonOpen}};
  // Seven buttons are pressed but four openings are expected: the ftp link, the file that does not
  // exist and the folder are refused. The file rows are added disabled, which makes their button
  // open the file and not a dialog.
  for (const auto& r : rows) {
    call(fieldpad::kAddProperty, {text("К"), text(r.caption), text(r.value), text(" "), Variant::from_i4(r.button),
                                  Variant::from_bool(r.button != fieldpad::ButtonOpen)});
    model().user_button(model().find("", r.caption));
  }
  setenv("PATH", path.c_str(), 1);
  // The openers write on their own time, in any order.
  std::vector<std::string> lines;
  // Waits for up to 500 rounds of 10 ms, about 5 seconds, and stops as soon as four lines are
  // there.
  for (int i = 0; i < 500 && lines.size() < 4; ++i) {
    // The log is read whole in each round, so lines from the round before must go first.
    lines.clear();
    std::istringstream in(plat::read_file(log).value_or(""));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 4) usleep(10000);
  }
  // Both lists are sorted because the order in which the openers finish is not fixed.
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> want{"http://example.org/x y", "https://e.org/;rm", "mailto:me@e.org", bin.str() + "a file.txt"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(lines, want);
  // The opener leaves the values as they were, with no event but the button's.
  EXPECT_EQ(row("a").display_text(), "example.org/x y");
  // Searching backwards from position 0 can match at the very start alone, so this tests for the
  // prefix.
  for (const std::string& heard : sink_.heard) EXPECT_EQ(heard.rfind("button ", 0), 0u) << heard;
}

}  // namespace fieldpad_rows

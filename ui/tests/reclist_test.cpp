// The list record: growth, element size, cutting, selection flags, finding,
// sorting with the current element kept, and the mirror of a dialog's list.
#include "ui/values/reclist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"

namespace {

// An element begins with its NUL-terminated text, so strcmp can take the element pointers as they
// are.
int by_text(const void* a, const void* b) { return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)); }

std::vector<std::string> elements(const REC_LIST& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.emplace_back(rec_list_at(&list, i));
  return out;
}

TEST(RecList, GrowthAndElementSize) {
  struct Case {
    int text_length, growth, want;
  };
  // A growth of 0 or below becomes 30, and so does one too large for the text length: with 84
  // characters 390 is kept but 400 is not.
  for (const Case c : {Case{84, 0, 30}, Case{84, 400, 30}, Case{84, 390, 390}, Case{10, -5, 30}, Case{10, 7, 7}}) {
    REC_LIST list;
    rec_list_prepare(&list, c.text_length, c.growth, 1, 2, 0, 9);
    EXPECT_EQ(list.growth, c.want) << c.text_length << "/" << c.growth;
    // One byte more than the text; the selection test below finds the flag in that last byte.
    EXPECT_EQ(list.element_size, c.text_length + 1);
    EXPECT_EQ(list.parameter2, 2);
    EXPECT_EQ(list.user_value, 9);
  }

  REC_LIST list;
  rec_list_prepare(&list, 8, 30, 0, 0, 0, 0);
  // Collects each n at which adding gave the list another buffer. Room is made for 30 elements at
  // a time, hence 1, 31 and 61. A pointer from rec_list_at must not be kept across an add for the
  // same reason.
  std::vector<int> enlarged;
  for (int n = 1; n <= 70; ++n) {
    const char* before = list.buffer;
    ASSERT_EQ(rec_list_add(&list, ("e" + std::to_string(n)).c_str()), 1);
    if (list.buffer != before) enlarged.push_back(n);
  }
  EXPECT_EQ(enlarged, (std::vector<int>{1, 31, 61}));
  EXPECT_STREQ(rec_list_at(&list, 69), "e70");
  EXPECT_EQ(rec_list_at(&list, 70), nullptr);

  // A long text is cut and stays terminated; a null one is empty.
  ASSERT_EQ(rec_list_add(&list, "0123456789abc"), 1);
  ASSERT_EQ(rec_list_add(&list, nullptr), 1);
  EXPECT_STREQ(rec_list_at(&list, 70), "01234567");
  EXPECT_STREQ(rec_list_at(&list, 71), "");
  rec_list_clear(&list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.buffer, nullptr);
}

TEST(RecList, TheCountNeverWraps) {
  REC_LIST list;
  // One character per element and a very large growth, so that filling the list to its limit takes
  // few enlargements.
  rec_list_prepare(&list, 1, 0x7FFF, 0, 0, 0, 0);
  for (int n = 0; n < REC_LIST_MAX; ++n) ASSERT_EQ(rec_list_add(&list, "x"), 1);
  // A full list refuses the element with 0 and keeps its count.
  EXPECT_EQ(rec_list_add(&list, "y"), 0);
  EXPECT_EQ(list.count, REC_LIST_MAX);
  rec_list_clear(&list);
}

TEST(RecList, SelectionFindingAndSorting) {
  // The lists get the same elements and differ only in the sixth argument, which allows several
  // selected elements in multi.
  REC_LIST single, multi;
  rec_list_prepare(&single, 10, 0, 0, 0, 0, 0);
  rec_list_prepare(&multi, 10, 0, 0, 0, 1, 0);
  for (const char* t : {"delta", "alpha", "charlie", "bravo"}) rec_list_add(&single, t), rec_list_add(&multi, t);
  rec_list_set_sel(&single, 1, 1);
  EXPECT_EQ(rec_list_at(&single, 1)[10], 0);  // single selection: nothing
  rec_list_set_sel(&multi, 1, 1);
  // Elements are 11 bytes here, ten for the text and the flag at offset 10.
  EXPECT_EQ(rec_list_at(&multi, 1)[10], 1);

  // A hit also moves current to the element found, charlie at 2. A miss answers 0 and leaves
  // current alone.
  EXPECT_EQ(rec_list_find(&single, "charlie"), 1);
  EXPECT_EQ(single.current, 2);
  EXPECT_EQ(rec_list_find(&single, "echo"), 0);
  EXPECT_EQ(single.current, 2);

  // The second argument is not the direction but whether current follows its element. With 1,
  // charlie is looked up again after sorting. With 0, current goes back to the first element,
  // although delta, current before the call, is still at 3; the dialog test below shows that 0
  // sorts upwards too.
  rec_list_sort(&single, 1, by_text);
  EXPECT_EQ(elements(single), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
  EXPECT_EQ(single.current, 2);  // charlie again
  single.current = 3;
  rec_list_sort(&single, 0, by_text);
  EXPECT_EQ(single.current, 0);
  rec_list_clear(&single);
  rec_list_clear(&multi);
}

const char* kListForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>160</height></rect></property>
  <widget class="QListWidget" name="names">
   <property name="geometry"><rect><x>8</x><y>8</y><width>180</width><height>140</height></rect></property>
   <property name="ctlId" stdset="0"><number>401</number></property>
  </widget>
 </widget>
</ui>)";

// Answers with the same form whatever name is asked for.
bool find_list_form(const char*, std::string& xml) {
  xml = kListForm;
  return true;
}

// Carries the results out of the dialog procedure, which gets it as the context pointer; the
// checks run after the dialog has closed.
struct Mirrored {
  std::vector<std::string> after_add, after_sort;
  int selected = -2;
};

// Does all its work on WM_INITDIALOG and ends the dialog there with 1, so no script of answers is
// needed.
std::intptr_t mirror_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* context) {
  if (message != plat::WM_INITDIALOG) return 0;
  auto* m = static_cast<Mirrored*>(context);
  auto shown = [&d] {
    std::vector<std::string> out;
    for (int i = 0; i < d.list_count(401); ++i) out.push_back(d.list_text(401, i));
    return out;
  };
  REC_LIST list;
  rec_list_prepare(&list, 20, 0, 0, 0, 1, 0);
  rec_list_add(&list, "beta");
  // beta is added before the list is attached and alpha after it. Both must appear, so attaching
  // copies what is already there and later adds go to the control as well.
  rec_list_attach(&list, &d, 401);
  rec_list_add(&list, "alpha");
  m->after_add = shown();
  rec_list_sort(&list, 0, by_text);
  m->after_sort = shown();
  // Index 1 is beta after sorting; the control must select the same row.
  rec_list_set_sel(&list, 1, 1);
  m->selected = d.list_selection(401);
  rec_list_clear(&list);
  d.end(1);
  return 1;
}

TEST(RecList, TheListOfADialogMirrorsTheElements) {
  ordel_test::HeadlessBoxes boxes;
  plat::tmpl_set_finder(find_list_form);
  Mirrored m;
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "Names", mirror_proc, &m, 0), 1);
  plat::tmpl_set_finder(nullptr);
  EXPECT_EQ(m.after_add, (std::vector<std::string>{"beta", "alpha"}));
  EXPECT_EQ(m.after_sort, (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(m.selected, 1);
}

}  // namespace

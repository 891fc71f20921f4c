// A stacked dialog of three test pages on the template host, played by the
// answer script through its tree; the headless and the Qt host must give the
// same notifications and values.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "ui/dialogs/stacked_tmpl.h"

namespace stacked_scenario {

using namespace plat;

// Supplies what a host test needs to play one stacked dialog and judge the run: forms, dialog,
// pages, the user's script and the expected results. Forms are looked up by name through
// find_form, LogDialog adds its pages on init, and tree notifications then hide one page and show
// the next. Pages and dialog append their callbacks to the one list in log(), to compare with
// kExpected, while OK fills values, to compare with kValues. The form finder has to be set and the
// log cleared before a run, because the list outlives the dialog.
constexpr int kDialog = 9000, kTree = 701, kFrame = 1022;
constexpr int kPages[] = {9001, 9002, 9003};
// Each page's first edit: 9101, 9201, 9301; its second one follows.
constexpr int edit_of(int page) { return (page - 9000) * 100 + 9001; }

// Both edit ids follow from the page number: page 9002 gets 9201 and, 32 pixels lower, 9202. The
// script and kValues rely on these numbers.
inline std::string page_form(int page) {
  const std::string id = std::to_string(edit_of(page));
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Page)" + std::to_string(page) + R"(">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>120</height></rect></property>
  <widget class="QLineEdit" name="value">
   <property name="geometry"><rect><x>8</x><y>8</y><width>120</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>)" + id + R"(</number></property>
  </widget>
  <widget class="QLineEdit" name="more">
   <property name="geometry"><rect><x>8</x><y>40</y><width>120</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>)" + std::to_string(edit_of(page) + 1) + R"(</number></property>
  </widget>
 </widget>
</ui>
)";
}

// The ids 701 and 1022 repeat kTree and kFrame as plain text, so a change to either constant has
// to be made here and in kSteps too.
inline const char* kDialogForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Options">
  <property name="geometry"><rect><x>0</x><y>0</y><width>420</width><height>200</height></rect></property>
  <widget class="QTreeWidget" name="tree">
   <property name="geometry"><rect><x>8</x><y>8</y><width>150</width><height>150</height></rect></property>
   <property name="ctlId" stdset="0"><number>701</number></property>
  </widget>
  <widget class="QLabel" name="frame">
   <property name="geometry"><rect><x>170</x><y>8</y><width>10</width><height>10</height></rect></property>
   <property name="ctlId" stdset="0"><number>1022</number></property>
   <property name="visible"><bool>false</bool></property>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>250</x><y>168</y><width>75</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
   <property name="text"><string>OK</string></property>
  </widget>
  <widget class="QPushButton" name="cancel">
   <property name="geometry"><rect><x>335</x><y>168</y><width>75</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>2</number></property>
   <property name="text"><string>Cancel</string></property>
  </widget>
 </widget>
</ui>
)";

inline bool find_form(const char* name, std::string& xml) {
  if (std::strcmp(name, "#9000") == 0) return xml = kDialogForm, true;
  // The right side is a std::string, so == compares characters; two plain pointers would need
  // strcmp. An unknown name leaves xml untouched.
  for (int page : kPages)
    if (name == "#" + std::to_string(page)) return xml = page_form(page), true;
  return false;
}

// Being a static of an inline function, the list is one object for the whole program, and lines of
// an earlier run stay until a test clears them.
inline std::vector<std::string>& log() {
  static std::vector<std::string> lines;
  return lines;
}

class LogPage final : public uitmpl::TStackedPage {
 public:
  explicit LogPage(int id) : TStackedPage(id) {}
  void OnPageActivate() override { note("activate"); }
  void OnPageDeactivate() override { note("deactivate"); }
  void OnPageCreated() override { note("created"); }
  void OnPageDestroy() override { note("destroy"); }
  void OnPageShow(int data) override { note("show " + std::to_string(data)); }
  void OnPageHide(int data) override { note("hide " + std::to_string(data)); }

 private:
  void note(const std::string& what) { log().push_back(std::to_string(m_nTemplateId) + " " + what); }
};

// Its tree: Общие (page 9001) holding Размеры (9002), then Цвет (9003); each
// item's value is its page. OK reads every page's first edit and its focus.
class LogDialog final : public uitmpl::TStackedDialog {
 public:
  LogDialog() : TStackedDialog(kFrame, kDialog) {}
  bool OnInitDialog() override {
    for (int page : kPages) AddPage(page);
    plat::TmplDialog& d = *window();
    // The returned item becomes the parent of Sizes, while 0 puts an item at the top level. Read
    // from the top, the items are 0 General, 1 Sizes, 2 Colour, the numbers the script's select
    // steps use.
    const int general = d.tree_add(kTree, 0, "General", kPages[0]);
    d.tree_add(kTree, general, "Sizes", kPages[1]);
    d.tree_add(kTree, 0, "Colour", kPages[2]);
    d.tree_expand(kTree, general, true);
    d.tree_select(kTree, general);
    // kExpected has a single show of 9001, so selecting the item and showing its page here must
    // not log it twice.
    ShowPage(kPages[0], kPages[0]);
    return true;
  }
  uitmpl::TStackedPage* CreatePage(int id) override {
    auto* page = new LogPage(id);
    page->m_pOwner = this;
    return page;
  }
  void OnPageShown(int id, bool shown) override {
    log().push_back("shown " + std::to_string(id) + (shown ? " 1" : " 0"));
  }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t, std::intptr_t lparam) override {
    if (message != WM_NOTIFY) return 0;
    const auto* n = reinterpret_cast<const TreeViewNotify*>(lparam);
    if (n->hdr.id != kTree) return 0;
    // The old page is hidden before the selection moves and the new one shown after it. Going from
    // General to Sizes logs the hiding of 9001, then the showing of 9002, whose id is also passed
    // as the show data.
    if (n->hdr.code == TVN_SELCHANGING) HideCurrentPage();
    if (n->hdr.code == TVN_SELCHANGED) ShowPage(int(n->new_data), int(n->new_data));
    return 0;
  }
  // The edits are read before the base call, since the pages' destroy lines come after "ok" in
  // kExpected. A page that FindPage doesn't give is left out of the map.
  void OnOK() override {
    log().push_back("ok");
    for (int page : kPages)
      if (uitmpl::TStackedPageInfo* info = FindPage(page))
        values[page] = info->GetPage()->window()->text(edit_of(page)) + "@" +
                       std::to_string(info->GetPage()->window()->focus());
    TStackedDialog::OnOK();
  }
  // Filled only by OnOK, so it stays empty after a cancel.
  std::map<int, std::string> values;
};

// The user: types on the first page, picks Размеры in the tree, types there,
// presses Enter in its edit (the focus moves on, nothing closes), clicks
// Размеры again (nothing changes), picks Цвет, types, OK.
inline const char* kSteps =
    "dialog\n"
    "set 9101 first\n"
    "select 701 1\n"
    "set 9201 second\n"
    "key 9201 Enter\n"
    "select 701 1\n"
    "select 701 2\n"
    "set 9301 third\n"
    "press 1\n";

// All pages are created before the first is shown. The repeated select of Sizes adds no lines. At
// the end every page gets deactivate and destroy in page order, even those already hidden, and
// 9003 gets no hide.
inline const std::vector<std::string> kExpected = {
    "9001 created", "9002 created", "9003 created",
    "9001 show 9001", "9001 activate", "shown 9001 1",
    "9001 hide 0", "9001 deactivate", "shown 9001 0",  // the tree's selection about to change
    "9002 show 9002", "9002 activate", "shown 9002 1",
    "9002 hide 0", "9002 deactivate", "shown 9002 0",
    "9003 show 9003", "9003 activate", "shown 9003 1",
    "ok",
    "9001 deactivate", "9001 destroy", "9002 deactivate", "9002 destroy", "9003 deactivate", "9003 destroy",
};

// Each value is the first edit's text and the focused id. Page 9002 ends on 9202 because Enter in
// 9201 moved the focus to the next edit.
inline const std::map<int, std::string> kValues = {
    {9001, "first@9101"}, {9002, "second@9202"}, {9003, "third@9301"}};

}  // namespace stacked_scenario

// Tab controls of the class-library dialogs: one tab per page dialog object,
// with the text and the shared image list's picture the template dialogs'
// tab pages have (frame/helpers/wnd_helpers.h).
#pragma once

#include <cstdint>

class QTabWidget;

namespace uiqt {

class CDialogJ7;

// A page dialog object that makes its window itself when no template is given.
class TabPageCreation {
 public:
  virtual ~TabPageCreation() = default;
  // Makes the page's controls from the creation argument; false when it cannot.
  virtual bool CreatePage(std::intptr_t argument) = 0;
};

// Appends a tab with the text of text_id (0: none) and picture (-1: none; the
// shared image list set on the control when it has none); with select it
// becomes the current tab. The page object's window goes under the tab: made
// from template_id when one is given, else by the object's CreatePage with the
// argument (an object without it keeps the window it has), shown only when
// selected, and kept as the tab's value. The new tab's index; -1 without a
// control or a page, or when the page cannot be made.
int tabctrl_add_page(QTabWidget* tabs, int text_id, int picture, int select, CDialogJ7* page, int template_id,
                     std::intptr_t argument);
// The number of tabs; 0 without a control.
int tabctrl_count(const QTabWidget* tabs);

}  // namespace uiqt

/*
 * Puts page dialogs under tabs. The page's window is made first, from a template or by the page
 * itself, and a failure there returns -1 before the tab control has been touched.
 */
#include "ui/qt/tab_pages.h"

#include <QTabWidget>
#include <QVariant>

#include "core/msg/txt.h"
#include "frame/panels/image_list.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "ui/qt/dlg_bases.h"

namespace uiqt {

int tabctrl_add_page(QTabWidget* tabs, int text_id, int picture, int select, CDialogJ7* page, int template_id,
                     std::intptr_t argument) {
  if (!tabs || !page) return -1;
  if (template_id > 0) {
    if (!load_template_into(page, template_id)) return -1;
  } else if (auto* creation = dynamic_cast<TabPageCreation*>(page); creation && !creation->CreatePage(argument)) {
    return -1;
  }
  const int index = tabs->addTab(page, text_id ? plat::qtui::qstr(txt_load(text_id)) : QString());
  if (picture >= 0) {
    // The property marks a control whose icon size is already set, so later pages leave that size
    // alone.
    if (!tabs->property("sharedImages").toBool()) {
      tabs->setProperty("sharedImages", true);
      tabs->setIconSize(QSize(IMAGE_WIDTH, IMAGE_HEIGHT));
    }
    tabs->setTabIcon(index, plat::qtui::icon_of_drawing(&image_list_draw, nullptr, picture, IMAGE_WIDTH, IMAGE_HEIGHT));
  }
  // Stored as an integer, the page's address can be read back from the property without
  // registering a Qt metatype.
  page->setProperty("tabData", QVariant::fromValue(reinterpret_cast<qlonglong>(page)));
  if (select) tabs->setCurrentIndex(index);
  return index;
}

int tabctrl_count(const QTabWidget* tabs) { return tabs ? tabs->count() : 0; }

}  // namespace uiqt

#include "platform/qt/gridkit/tmplview.h"

#include <QFrame>
#include <QVBoxLayout>

#include "platform/gridkit/tmplgrid.h"
#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_tmpl.h"

namespace plat::qtui {

namespace {

bool make_tmpl_grid_view(plat::TmplDialog& dialog, int id, gridkit::CGridCtrl& grid) {
  QWidget* holder = tmpl_control_widget(dialog, id);
  if (!holder) return false;
  // Shown again: the view there already gives way.
  for (CGridView* old : holder->findChildren<CGridView*>(Qt::FindDirectChildrenOnly)) delete old;
  auto* layout = qobject_cast<QVBoxLayout*>(holder->layout());
  if (!layout) {
    delete holder->layout();
    layout = new QVBoxLayout(holder);
  }
  // A layout fills the placeholder's contents: its frame stays the grid's border.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new CGridView(grid, holder);
  view->setFrameShape(QFrame::NoFrame);
  layout->addWidget(view);
  holder->setFocusPolicy(Qt::StrongFocus);
  holder->setFocusProxy(view);
  view->show();
  return true;
}

}  // namespace

void tmpl_grid_views_install() { gridkit::tmpl_grid_set_view_maker(&make_tmpl_grid_view); }

}  // namespace plat::qtui

// The control's window: a two-column list of the rows (caption, value), the
// categories as bold rows across both columns, each value with the editor
// its row calls for: a list, a date, a check box, an edit field, a colour, a
// multi-line text or a button; rows with a button type show a "..." button.
#pragma once

#include <QTableWidget>

#include "libs/fieldpad/model.h"

namespace fieldpad {

class Widget final : public QTableWidget {
 public:
  Widget(Model& model, QWidget* parent);
  ~Widget() override;

  // The editor of a row, the "..." button of a row (null when it has none).
  QWidget* editor(int row) const;
  QWidget* button(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void schedule();
  void column_widths();
  QWidget* make_editor(int index, const Row& row);
  void edited(int index, const plat::Variant& value);

  Model& model_;
  bool busy_ = false;  // inside a user's edit: rebuilding waits until it returns
  bool pending_ = false;
};

}  // namespace fieldpad

// The list box with tooltips: the whole text of an item shows in a tooltip
// when the mouse rests on an item that does not fit (mode 1), on every item
// (another mode) or never (mode 0). Below the last item the last item counts.
#pragma once

#include <QListWidget>
#include <QRect>
#include <QString>

namespace uiqt {

class CListBoxTT : public QListWidget {
 public:
  explicit CListBoxTT(QWidget* parent = nullptr);
  ~CListBoxTT() override;

  // The item under a viewport point that gets a tooltip, with its text and
  // rectangle; -1 for none.
  int OnToolHitTest(QPoint point, QString* text, QRect* item_rect) const;
  // True for an empty list or an index outside it; else whether the item lies
  // within the lines shown from the top item.
  bool IsItemVisible(int index) const;

  int m_nTipMode = 1;

 protected:
  bool viewportEvent(QEvent* event) override;
};

}  // namespace uiqt

// The workbench's small controls: the fade laid over the frame while a modal
// dialog runs, the history combo box kept in the registry, the move
// arithmetic of dragging text within an edit, the colour and icon list boxes
// and the property sheet living inside a pane.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "platform/gridkit/gridctrl.h"

class QMimeData;

namespace tesmar::qt {

// --- fade ---------------------------------------------------------------

using FadeRamp = std::array<QRgb, 256>;
// Brightness d to (A·d + B·(255−d)) / 256 per channel: bright parts take A,
// dark parts B.
FadeRamp fade_ramp(QColor a, QColor b);
// One frame of the fade at a strength in per cent: each pixel mixed with the
// ramp's colour of its brightness (54 R + 182 G + 19 B) / 256.
QImage fade_frame(const QImage& capture, const FadeRamp& ramp, int percent);

// Covers a window with its own picture faded to 90 % while it lives; the
// window is disabled meanwhile and gets the focus back at the end.
class FadeCover {
 public:
  FadeCover(QWidget* covered, QColor a, QColor b);
  ~FadeCover();
  FadeCover(const FadeCover&) = delete;
  FadeCover& operator=(const FadeCover&) = delete;
  QWidget* overlay() const { return overlay_; }

 private:
  QWidget* covered_;
  QWidget* overlay_ = nullptr;
};

// --- history combo -------------------------------------------------------

// The entries live under HKEY_CURRENT_USER\Software\Tesmar\Tesmar\<section>
// as <prefix>0, <prefix>1 ... and the current text under the current-item
// key (the prefix when none is given; "Last" when both are empty).
class HistoryCombo : public QComboBox {
 public:
  explicit HistoryCombo(QWidget* parent = nullptr);

  int max_items = 10;

  std::string LoadHistory(const std::string& section, const std::string& prefix, bool save_restore = true,
                          const std::string& current_key = {});
  // Writes at most max_items + 1 entries and deletes the stored ones beyond
  // them, so a shortened history stays short.
  void SaveHistory(bool add_current = true);
  void AddToHistory(const std::string& text);
  void ClearHistory(bool delete_stored = true);

 private:
  std::string key() const;
  std::string current_name() const;

  std::string section_, prefix_, current_key_;
  bool save_restore_ = true;
};

// --- drag edit -------------------------------------------------------------

// Moving the selection [start, end) of a text to the drop position (all in
// characters of the text before the move): a drop inside the selection or at
// either end changes nothing. Otherwise the text is moved and `start`/`end`
// become the moved text's new selection. True when the text changed.
bool drag_move(std::string& text, int& start, int& end, int drop);

// An edit whose selection may be dragged out and into which text may be
// dropped (text/plain, Windows-1251 between the program's own windows).
class DragEdit : public QPlainTextEdit {
 public:
  enum : int { kDragOut = 1, kDropIn = 2 };
  explicit DragEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

  // 1 when registered with the options; 0 when it was registered already.
  int Register(int options);
  int options() const { return options_; }
  // Text from another window dropped at a position of the text: it replaces
  // the selection there and ends up selected.
  void drop_text(int position, const QMimeData* data);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool registered_ = false;
  int options_ = 0;
  bool pressed_on_selection_ = false;
  QPoint press_;
  bool source_ = false;
  int drop_at_ = -1;  // a drop of our own selection: where, carried out by the dragging side
};

// --- list boxes ------------------------------------------------------------

// One text colour per item (0: the system's colours); a selected item is
// filled with its colour and its text drawn in the inverse colour.
class ColorListBox : public QListWidget {
 public:
  explicit ColorListBox(QWidget* parent = nullptr);
  int add_item(const QString& text, QRgb color);
};

// One image per item from an image list (a strip of 16-pixel images); the
// text starts 16 pixels in, with or without an image (index -1: none).
class IconListBox : public QListWidget {
 public:
  explicit IconListBox(QWidget* parent = nullptr);
  void set_images(const QImage& strip) { strip_ = strip; }
  const QImage& images() const { return strip_; }
  int add_item(const QString& text, int image);

 private:
  QImage strip_;
};

// A picture of the program's resources (a bitmap, or an icon when icon is
// set) with the pixels of the mask colour made transparent; null when the
// resources lack it.
QImage resource_picture(const char* name, QRgb mask, bool icon = false);
// A bitmap of the resources cut into the grid kit's image list of pictures of
// width x height, mask the colour left out (RGB); empty when it is missing.
std::shared_ptr<const gridkit::GridImageList> resource_image_list(const char* name, int width, int height, QRgb mask);

// --- template forms ----------------------------------------------------------

// A program template (its name "#<number>") made into widgets under parent by
// the UI loader; null when it is missing. Pages take their controls from it.
QWidget* load_template_form(const char* name, QWidget* parent);
// The control of a form with a ctlId, of class T; null when there is none.
template <class T>
T* control_by_id(QWidget* form, int id) {
  if (!form) return nullptr;
  for (QWidget* w : form->findChildren<QWidget*>())
    if (w->property("ctlId").toInt() == id) return qobject_cast<T*>(w);
  return nullptr;
}

// A control built in code, given the ctlId its template would give it.
template <class W>
W* with_control_id(W* widget, int id) {
  widget->setProperty("ctlId", id);
  return widget;
}

// --- child property sheet --------------------------------------------------

// A property sheet living as a child inside a pane: no caption or frame; the
// active page fills the tab control's display area.
class ChildSheet : public QTabWidget {
 public:
  explicit ChildSheet(QWidget* parent = nullptr);
};

}  // namespace tesmar::qt

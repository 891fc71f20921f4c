// The input a long drawing peeks at: an application-wide filter that, while
// the drawing polls, holds the input events Qt delivers and records their
// kinds; they are posted again in their order when the drawing ends, so
// nothing the user did is lost.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/ui/ui.h"

class QEvent;

namespace plat::qtui {

class DrawInputHold final : public QObject {
 public:
  DrawInputHold();
  ~DrawInputHold() override;

  // Delivers what waits (with the filter holding input) and answers whether
  // an event of the kind is held.
  bool peek(InputKind kind);
  bool pending(unsigned mask);
  // Ctrl then C among the held key presses: true, and those key presses are dropped.
  bool take_break_keys();
  // Takes the oldest held key press (its virtual key and Ctrl state).
  bool take_key(int* vk, bool* ctrl);
  // Posts the held events again, in order.
  void release();
  std::size_t held() const { return held_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    bool known;  // kind is one that peeking reports
    InputKind kind;
    int key;     // key presses: the Qt key and whether Ctrl was held
    bool ctrl;
  };
  void poll();

  std::vector<Held> held_;
  bool polling_ = false;
  bool installed_ = false;
};

}  // namespace plat::qtui

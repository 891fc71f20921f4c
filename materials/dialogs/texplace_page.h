// The texture placement page: one texture mapping record (two scales, two
// offsets, an angle, two switches, three choices) with its value mask. A
// field whose bit is clear shows as undetermined (an empty number, the third
// check state, the "by default" choice) and stays unset when read back unless
// the user gives it a value. The owner makes the page's window from template
// 3009 with `proc` and this page as its context.
#pragma once

#include <cstdint>

#include "core/params/rendinfo.h"
#include "platform/ui/dlg_template.h"

class CTexPlaceDlg {
 public:
  enum : int {
    kTemplate = 3009,
    ID_SCALE_U = 1018, ID_SCALE_U_SPIN = 1019, ID_SCALE_V = 1020, ID_SCALE_V_SPIN = 1021,
    ID_LOCK_SCALE = 1022,
    ID_SHIFT_U = 1023, ID_SHIFT_U_SPIN = 1024, ID_SHIFT_V = 1025, ID_SHIFT_V_SPIN = 1026,
    ID_LOCK_SHIFT = 1027,
    ID_ANGLE = 1028, ID_ANGLE_SPIN = 1029,
    ID_CHOICE_C = 1030, ID_SWITCH_B = 1031, ID_SWITCH_A = 1032, ID_CHOICE_D = 1041, ID_CHOICE_E = 1046,
    ID_TITLE = 1047,
  };
  // The angle spin's limits and step.
  static constexpr double kAngleLimit = 360, kAngleStep = 5;

  // change(0, owner) after a value changed; close(1 OK / 0 Cancel, owner) on Enter and Esc.
  using Callback = void (*)(int value, void* owner);
  void SetCallbacks(Callback change, Callback close, void* owner) {
    change_ = change, close_ = close, owner_ = owner;
  }

  void Show(std::int32_t mask, const TEX_MAP& record);
  void Read(std::int32_t* mask, TEX_MAP* record);
  void SetTitle(const char* title);
  plat::TmplDialog* window() const { return window_; }

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void Init(plat::TmplDialog& d);
  // A number field left: its twin follows under its lock, then the owner hears of it.
  void NumberLeft(int id);
  void Spin(int spin, int delta);
  void Changed();

  plat::TmplDialog* window_ = nullptr;
  Callback change_ = nullptr, close_ = nullptr;
  void* owner_ = nullptr;
  int initialising_ = 0;
};

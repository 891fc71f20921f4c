// The render properties page of the material dialogs: the render header's
// transparency kind (a choice), its degree in percent, the edge colour and
// the edge switch, each with its state bit (0x800, 0x400, 0x1000, 0x10000).
// A field whose bit is clear shows unset (no choice, an empty number, no
// colour, the third check state) and stays unset when read back unless the
// user gives it a value. The owner makes the page's window from template
// 3011 with `proc` and this page as its context.
#pragma once

#include <cstdint>

#include "core/params/rendinfo.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/clridxbtn.h"

class CAddRendDlg {
 public:
  enum : int { kTemplate = 3011, ID_VALUE = 1033, ID_SPIN = 1034, ID_COLOUR = 1039, ID_CHOICE = 1040, ID_SWITCH = 1049 };
  static constexpr int kNoChoice = 255;
  static constexpr std::uint8_t kNoColour = 242;
  static constexpr int kStep = 5;
  static constexpr std::uint32_t kBits = REND_MASK_TRANSPARENCY | REND_MASK_SELECTOR12 | REND_MASK_COLOUR | REND_MASK_SWITCH17;

  // apply(0, owner) after any change; close(1 OK / 0 Cancel, owner) on Enter and Esc.
  using Callback = void (*)(int value, void* owner);
  void SetCallbacks(Callback apply, Callback close, void* owner) { apply_ = apply, close_ = close, owner_ = owner; }

  void Show(std::uint32_t flags, const REND_INFO& record);
  // Clears the page's four bits of *flags and sets those the page gives a value.
  void Read(std::int32_t* flags, REND_INFO* record);
  plat::TmplDialog* window() const { return window_; }

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void Init(plat::TmplDialog& d);
  void Changed();
  void Spin(int delta);
  void PickColour();

  plat::TmplDialog* window_ = nullptr;
  CClrIdxBtn colour_;
  Callback apply_ = nullptr, close_ = nullptr;
  void* owner_ = nullptr;
  int showing_ = 0;
};

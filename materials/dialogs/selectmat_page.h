// The look selection page: the looks of the material manager in a tree (the
// labelled nodes first), the chosen look's path, picture size and its
// colours on the preview sphere. It shows and reads one element's look as a
// value mask (bit 0: the element has a look) and a look number. The owner
// makes the page's window from template 3010 with `proc` and this page as its
// context. Filling the tree and Show call none of the owner's callbacks.
#pragma once

#include <cstdint>

#include "materials/manager/items.h"
#include "materials/trees/mat_tree.h"
#include "platform/ui/dlg_template.h"
#include "ui/controls/com_controls.h"

class CSelectMatDlg {
 public:
  enum : int {
    kTemplate = 3010,
    ID_PICTURE = 1035, ID_SIZE = 1036, ID_SPHERE = 1038, ID_TREE = 1042, ID_TITLE = 1047, ID_PATH = 1048,
  };
  static constexpr std::int32_t kHasLook = 0x1;

  using Callback = void (*)(int value, void* owner);
  // change(0), close(1 OK / 0 Cancel), double-click(0) on a node and
  // selection(0), each optional.
  void SetCallbacks(Callback change, Callback close, Callback double_click, Callback selection, void* owner) {
    change_ = change, close_ = close, double_click_ = double_click, selection_ = selection, owner_ = owner;
  }

  void Show(std::int32_t mask, std::int32_t look);
  void Read(std::int32_t* mask, std::int32_t* look);
  void SetTitle(const char* title);
  plat::TmplDialog* window() const { return window_; }

  // The look's colours on a preview sphere (none: the sphere fully transparent).
  static void SetPreviewColours(const MaterialColors* colours, int no_colours, CNvxViewCtrl* sphere);

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void ShowSelected(plat::Surface2D* surface = nullptr, bool painting = false);
  static void Colours(const MaterialColors* colours, int no_colours, void* self);

  plat::TmplDialog* window_ = nullptr;
  MatTreeView tree_{nullptr, ID_TREE};
  CNvxViewCtrl sphere_;
  Callback change_ = nullptr, close_ = nullptr, double_click_ = nullptr, selection_ = nullptr;
  void* owner_ = nullptr;
  int updating_ = 0;
};

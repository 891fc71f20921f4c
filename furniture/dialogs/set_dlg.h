// The set selection dialog (template 11544): the visible sets of the
// catalogue by their order, or no set (431), with the chosen set's picture,
// and the option (432) that the set command uses to write the set's values
// back into the catalogue — off and disabled for a user above level 0.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

struct TObjState;

enum : int { SET_ID_NONE = 431, SET_ID_OPTION = 432, SET_ID_PICTURE = 471, SET_ID_LIST = 601 };
constexpr int TXT_SET_NONE = 5953, TXT_SET_NONE_FIELD = 2;

class TObjSet {
 public:
  TObjSet(TObjState* state, int option);
  int DoModal();

  // In: the current set; out: the chosen one (code 0 and empty texts for none).
  int code = 0;
  std::string name, picture;
  // Out: the chosen set's pictures folder.
  std::string folder;
  int option;

 private:
  struct Row {
    int code;
    std::string name, draw, folder;
  };
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Open();
  bool FillList();
  void Ok();
  void DrawPicture(plat::Surface2D* surface);

  TObjState* state_;
  plat::TmplDialog* d_ = nullptr;
  std::vector<Row> rows_;
};

// Runs the dialog on the engine's current set: 1 on OK — a changed choice
// ends the module's edit state first; a set is made current (its code, name,
// picture and pictures folder) and *option takes the dialog's; no set keeps
// *option; the choice is echoed in the command window as //"name" and the
// window title refreshed. 0 otherwise, nothing changed.
int PickCatalogueSet(int* option);
// A name picked in a catalogue dialog, echoed after "//" in double quotes in
// the command window and the journal.
void catalogue_echo_pick(const std::string& name);

// What the object and the editor's dialogs share while the library is
// loaded: the one open library, its owner window, the last picture folder,
// and the slots through which the object runs the dialogs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libs/texvault/matlib.h"
#include "platform/ui/ui.h"

namespace texvault {

class CHostedPage;
class CMatPropsDlg;

// The editor's dialogs as the object and the material list run them, each
// filled by its dialog's unit when the library loads. While a slot is empty
// the dialog counts as cancelled: the object then makes no library without a
// path, and the material list neither adds nor changes materials (the
// material properties dialog is not built yet).
struct EditorSlots {
  // The material list, modal over owner, for editing or for choosing one
  // material; IDOK or IDCANCEL, with *chosen the material number (0: none).
  int (*material_list)(plat::WindowHandle owner, bool choose, int* chosen) = nullptr;
  // The new-library dialog, modal over owner; IDOK or IDCANCEL.
  int (*new_library)(plat::WindowHandle owner) = nullptr;
  // The material properties dialog over material record i of the open
  // library, or a new material for i < 0; IDOK when it stored the material.
  int (*material_properties)(plat::WindowHandle owner, int i) = nullptr;
  // The texture page of the material properties dialog over its host's
  // material; while empty the dialog has no texture page (not built yet).
  std::unique_ptr<CHostedPage> (*texture_page)(CMatPropsDlg& host) = nullptr;
  // The picture choice over the open library, modal over owner; IDOK when a
  // picture was added. While empty the texture page adds none (not built yet).
  int (*picture_choice)(plat::WindowHandle owner) = nullptr;
};
EditorSlots& editor_slots();

// What every object and the editor share while the library is loaded.
struct ModuleState {
  std::unique_ptr<CMatLibrary> library;  // the open library, or none
  std::int32_t owner = 0;                // window number given to the last successful Open
  std::string last_picture_folder;       // Windows-1251
};
ModuleState& module_state();
// Destroys the open library, if any.
void release_library();

// Makes every missing level of a folder (Windows-1251 path); true when it exists afterwards.
bool CreateFolderPath(const std::string& folder);

}  // namespace texvault

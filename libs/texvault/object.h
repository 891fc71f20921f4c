// The material library object `RariZedLib` and the state it shares with the
// editor: at most one open library per process, the window that opened it
// and the folder of the last picture added. The methods are plain members
// (the dispatch table calls them); each answers S_OK or S_FALSE, showing on
// the way only the messages of CMatLibrary::Open.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "libs/texvault/matlib.h"
#include "platform/com/table_dispatch.h"
#include "platform/ui/ui.h"
#include "texvault/texvault.h"

namespace texvault {

// The editor's dialogs as the object runs them; filled where the dialogs are
// built (not yet). While a slot is empty the material list ends as cancelled
// and no library is made without a path.
struct EditorSlots {
  // The material list, modal over owner, for editing or for choosing one
  // material; IDOK or IDCANCEL, with *chosen the material number (0: none).
  int (*material_list)(plat::WindowHandle owner, bool choose, int* chosen) = nullptr;
  // The new-library dialog, modal over owner; IDOK or IDCANCEL.
  int (*new_library)(plat::WindowHandle owner) = nullptr;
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

class RariZedLib final : public plat::TableDispatch {
 public:
  RariZedLib();

  // Texts are Windows-1251; an empty path asks for a library (Create: makes
  // none without the dialog).
  HRESULT EditTexvaultKeeper(std::int32_t parent, const std::string& path);
  HRESULT CreateTexvaultKeeper(const std::string& path);
  HRESULT GetMaterialIndex(std::int32_t parent, const std::string& path, std::int32_t* index);
  HRESULT Open(std::int32_t parent, const std::string& path);
  HRESULT Close();
  HRESULT Edit();
  HRESULT IndexByName(const std::string& name, std::int32_t* index);
  HRESULT IndexSelect(std::int32_t* index);
  HRESULT Total(std::int32_t* total);
  HRESULT NameByIndex(std::int32_t position, std::string* name);
  HRESULT IsValidIndex(std::int32_t position, std::int32_t* valid);

  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  // Objects alive in the process (DllCanUnloadNow).
  static int alive();

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

 private:
  ~RariZedLib() override;
};

}  // namespace texvault

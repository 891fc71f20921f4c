// Shared set-up of the core's tests: a private user folder and the language library.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_headless.h"
#include "platform/files/paths.h"
#include "testing/temp_folder.h"

namespace test_env {

using ordel_test::TempFolder;

// Points the per-user state folder (journal and the like) at a folder of the test.
inline void use_state_folder(const TempFolder& folder) { setenv("XDG_STATE_HOME", folder.str().c_str(), 1); }

// The user folder of the program inside that state folder.
inline std::string user_folder(const TempFolder& folder) { return folder.str() + "Vorn/Ordel/"; }

// Readies a death test's child for the fatal path: its box echoes to stderr
// in the plain report, whatever texts earlier tests loaded.
inline void arm_fatal_box(const TempFolder& folder) {
  use_state_folder(folder);
  plat::ui_set_backend(&plat::headless_ui());
  plat::headless_ui().set_echo_to_stderr(true);
  jou_settings_default();
  txt_lang_free();
}

// Loads the Russian language library built beside the program.
inline bool load_language() { return txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()) == 1; }

}  // namespace test_env

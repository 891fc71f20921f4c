// Shared set-up of the core's tests: a private user folder and the language library.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "testing/temp_folder.h"

namespace test_env {

using ordel_test::TempFolder;

// Points the per-user state folder (journal and the like) at a folder of the test.
inline void use_state_folder(const TempFolder& folder) { setenv("XDG_STATE_HOME", folder.str().c_str(), 1); }

// The user folder of the program inside that state folder.
inline std::string user_folder(const TempFolder& folder) { return folder.str() + "Vorn/Ordel/"; }

// Loads the Russian language library built beside the program.
inline bool load_language() { return txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()) == 1; }

}  // namespace test_env

// The module's command words and keywords beside the core's, for tests that
// answer prompts with them. The keyword index takes only what was registered
// since it was last built, so the core's words are registered again.
#pragma once

#include <gtest/gtest.h>

#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/vocabulary.h"

namespace furn_test {

inline void register_module_keywords() {
  ui_registration_open = 1;
  vocab_register_core();
  furn_register_tables();
  ui_registration_open = 0;
  ASSERT_TRUE(cmdreg_build_keyword_index());
}

}  // namespace furn_test

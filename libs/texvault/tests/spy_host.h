// The editor's dialog tests watch their dialogs through the shared spy host.
#pragma once

#include "testing/tmpl_spy_host.h"

namespace texvault_test {

using SpyHost = ordel_test::TmplSpyHost;

}  // namespace texvault_test

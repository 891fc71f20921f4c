/* A plug-in of another major version of the header (plugins/libOrdelOldPlugin.so),
   written in C so that the header is compiled as C too. */
#include "macro/plugin/ordel_macro_plugin.h"

ORDEL_MACRO_PLUGIN_EXPORT int32_t OrdelMacroPluginVersion(void) { return ORDEL_MACRO_PLUGIN_VERSION_MAJOR + 1; }

ORDEL_MACRO_PLUGIN_EXPORT int32_t Answer0(int32_t n_in, const VARIANT* in, int32_t n_out, VARIANT* out) {
  (void)n_in;
  (void)in;
  (void)n_out;
  (void)out;
  return 0;
}

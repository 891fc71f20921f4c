// Event-hook plug-ins the tests load from the program's plug-in folder,
// written against the plug-in header alone. Built three ways: the full one
// (events 0, 1, 4, 19 and a throwing 20), one without the close event, and
// one without the version mark.
#include <stdexcept>

#include "furniture/plugins/include/ordel/event_plugin.h"

#ifndef EVENT_PLUGIN_NO_MARK
ORDEL_EVENT_PLUGIN_MARK()
#endif

namespace {

int g_pick_calls = 0;

// One numeric answer item from the task allocator.
void answer_number(OrdelDbBlock* b, int32_t code, int32_t number, double value) {
  b->ans_nums = static_cast<OrdelNumPar*>(OrdelTaskMemAlloc(sizeof(OrdelNumPar)));
  b->ans_nums[0] = OrdelNumPar{code, 2, 0, number, value};
  b->ans_num_count = 1;
}

}  // namespace

ORDEL_EVENT_PLUGIN_EXPORT int32_t EvPickCalls(void) { return g_pick_calls; }

ORDEL_EVENT_PLUGIN_EXPORT int32_t EvOpen(OrdelDbBlock* b) {
  answer_number(b, 1001, 1, 4242);
  return 1;
}

#ifndef EVENT_PLUGIN_NO_CLOSE
ORDEL_EVENT_PLUGIN_EXPORT int32_t EvClose(OrdelDbBlock*) { return 1; }
#endif

ORDEL_EVENT_PLUGIN_EXPORT int32_t EvPick(OrdelDbBlock* b) {
  ++g_pick_calls;
  answer_number(b, 1005, 1, 7);
  return 1;
}

// Writes a protocol line and runs the mapping dialog over the request.
ORDEL_EVENT_PLUGIN_EXPORT int32_t EvArticles(OrdelDbBlock* b) {
  const int32_t line = R4WriteLog("from the plug-in");
  R4MappingDlg(b);
  return line;
}

ORDEL_EVENT_PLUGIN_EXPORT int32_t EvEngine(OrdelDbBlock*) { throw std::runtime_error("engine failed"); }

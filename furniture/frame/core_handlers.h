// The routines the furniture module gives to the core's command words.
#pragma once

#include "frame/commands/cmdreg.h"

// The handlers the module gives to core command words, filled by their
// owners; an empty entry keeps the core's handler.
struct FURN_CORE_HANDLERS {
  CmdHandler attribute, attrobj, putreport, dbase, exp3d, exp2d, print, prdirect, prsetup, options;
  CmdHandler view_images;  // the program's own "ViewImages" (9104)
};
extern FURN_CORE_HANDLERS furn_core_handlers;

// The handlers the module gives to the core's command words, in their order
// (the entries of furn_core_handlers that are set, the save and export
// routines, "preprint"), then the menu items leading to no handler or to the
// core's stand-in are disabled. Needs the command index and the menu tables:
// runs once when start-up is complete.
void furn_set_core_handlers();

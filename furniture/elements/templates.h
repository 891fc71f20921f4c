// Element templates: the parameters of the next long element of each
// sub-kind, kept between commands in the module state, and the creation
// options of the element command that load a template into the current
// description, run the placing step the template last used (or the element
// dialog) and store the description back. Also the small description
// operations the handlers share and the pick filters of placed elements.
//
// Handlers answer 3 done, 0 failed or cancelled, other codes as the placing
// steps gave them. An unknown editing state answers 0 at once and stores
// nothing. Templates, the current description and pending elements are
// value copies: none shares another's arrays.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"

struct ENT_HEADER;

// Option ids of the placing steps, kept in a template's editing state.
enum : std::int32_t {
  LONG_OPT_BY_POINTS = 28577,
  LONG_OPT_PICK_CABINETS = 28607,
  LONG_OPT_BETWEEN_CABINETS = 28608,
  LONG_OPT_BENT = 28633,
  LONG_OPT_AUTO = 17117,
  LONG_OPT_PARAMETERS = 17319,
  LONG_OPT_ALL_WALLS = 17279,
  LONG_OPT_LOWER = 17018,
  LONG_OPT_UPPER = 17021,
  LONG_OPT_OFFSET = 28616,
  LONG_OPT_SEPARATOR = 32766,
  LONG_OPT_END = 32767,
};

// Fills target from the template: a kind-1 template gives a fresh panel
// block with its attachments, width (the catalogue width, 600 without),
// material, element and third and fourth sizes (with_ends: also its corner
// cuts and side values); a kind-2 template its profile and element on a
// cleared profile block; any other a whole copy. For kinds 1 and 2 the
// target keeps its own editing state.
void ElemDescFromTemplate(ElemDesc* target, const ElemDesc& tmpl, int with_ends);
// The four side and four corner profile attachments of a kind-1 block.
void ElemDescCopyAttachments(ElemPanelBlock* target, const ElemPanelBlock& source);
// Kind 1: corner cut types and the third and fourth sizes to 0; kinds 2
// and 3: the mitre flags of both ends to 0; other kinds unchanged.
void ElemDescClearEnds(ElemDesc* d);
// The pending element (the run builder's current item) built, placed by
// its matrix, given its attributes and appended to the pending objects; 0
// when nothing was built.
int PendingElementAdd();
// The sub-kind's element dialog on a copy of the description, its filled
// field set to the flag first; OK copies it back and answers 3. A sub-kind
// outside 0..9 shows message 29668 with it and answers 0.
int ElemParamsDialog(ElemDesc* d, int filled, int argument);
// The corner-cut dialog on corner `argument` (0..3) of the description: 3
// after OK (the corner's cut taken), else 0.
int ElemAngleCutDialog(ElemDesc* d, int argument);
// Adds dx to the offset along of the panel part's slots on the start side
// (position 1, 9 or -1) when the selector is non-zero, else of those on the
// opposite side (position 5).
void ElemPanelShiftItems(ElemDesc* d, int selector, double dx);

// The creation options of the element command.
int ElemOptionSub0();       // worktops (28601)
int ElemOptionSub1();       // cornices (28596)
int ElemOptionSub6();       // lower profiles (28598)
int ElemOptionBalusters();  // balustrades (28602)
int ElemTuneEdit();         // tuning a placed element (28610)

// Pick filters of the editing commands: the long element that stands for
// the picked object (its root, or for a furniture item the nearest owner
// that is an element) when its kind passes; the cabinet that is the root.
ENT_HEADER* PickLongElement(ENT_HEADER* picked);
ENT_HEADER* PickPanelLongElement(ENT_HEADER* picked);
ENT_HEADER* PickCabinet(ENT_HEADER* picked);

// The templates made anew from the room defaults when they are loaded,
// else each with its sub-kind's kind (1 for 0..2, 4 for 7, 2 for the
// others) and the work options' default long element.
void ElemTemplatesInit();
// Fills the module's neighbours (the defaults) and the element dialogs.
void templates_install();

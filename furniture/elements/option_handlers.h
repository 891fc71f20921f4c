// The element command's handlers of wall panels (sub-kind 2), edgings (3),
// cornices (4), plinths (5) and the plinth frame under cabinets (9), and its
// confirmation option.
//
// A run handler copies its sub-kind's template whole into CurElemDesc and
// runs the drawing mode the editing state names (0: the sub-kind's default);
// when a run answers 6 the chosen option becomes the mode and runs in the
// same call. At a known end the whole description goes back into the
// template, so the next call starts with the last mode and sizes. A mode the
// handler does not know answers 0 at once and leaves the template as it was.
// Pieces drawn wait in the run builder (runs.h) for the element command,
// whatever the handler answers.
//
// Answers: 3 drawn and to be built, 0 failed or cancelled, others as the
// run ended. Main thread only.
#pragma once

#include <cstdint>

// The radius a single bent piece gets when its path has none.
constexpr double ELEM_DEFAULT_BEND_RADIUS = 250;

int ElemOptionSub2();  // wall panels (28599)
int ElemOptionSub3();  // edgings (28600)
int ElemOptionSub4();  // cornices (28597)
int ElemOptionSub5();  // plinths (28604)
int ElemOptionSub9();  // the plinth under picked cabinets (28605)
// Asks once with the single option 17319: 3 when it is chosen, 0 for any
// other option, the request's result otherwise. Draws nothing.
int ElemOptionConfirm();  // 28603

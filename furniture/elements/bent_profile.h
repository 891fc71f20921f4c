// The bent profile (kind 3): a catalogue profile swept along the bent path
// of its block's width, height and signed radius. Failures give null
// silently; a material that is not a profile is never built.
#pragma once

#include "furniture/elements/elem_desc.h"

ENT_HEADER* BentProfileBuild(const ElemProfileBlock* block);
// For arc runs of the element command: the pending description becomes kind
// 3 with the path values, its body goes into a group carrying the packed
// description. Null when either fails (nothing is left).
ENT_HEADER* BentProfileBuildRun(ElemDesc* pending, double w, double h, double r);

// Fills the bent profile builder of elem_builders.
void bent_profile_install();

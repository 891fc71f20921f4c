// Profile objects in the scene: built from the current profile description,
// rebuilt in place of an old one (one undo step), edited in the property
// sheet or value by value, and the command "OBProfile" that does these.
#pragma once

#include "furniture/elements/profile_desc.h"

struct ENT_HEADER;

// The description the profile command and the profile built-ins work on.
extern ProfileDesc& CurProfileDesc;

// Builds the record's object. An empty slot takes it; otherwise it gets the
// old object's placement, colour, layer and missing attributes and replaces
// it (the old one destroyed, the new one selected). A failure keeps the old
// one and says so.
void ProfileDescBuildBody(ProfileDesc* d, ENT_HEADER** slot);
// The scene's profile object built again from CurProfileDesc in its place,
// one undo step (7073): 3, or 0 with the old object kept.
int ProfileRebuild(ENT_HEADER* object);
// The property sheet on the record: 1 accepted, 0 not.
int ProfileEditInDialog(ENT_HEADER* object, ProfileDesc* d);
// The object read into CurProfileDesc, edited in the sheet with its frame as
// the user system, rebuilt when accepted; the user system restored after.
int ProfileEditInDialogOf(ENT_HEADER* object);
// The record's values by step number (1..26; 0 ends with 3): the next step
// proposed is the step after, or before once step 26 was reached.
int ProfileDescPromptEdit(ProfileDesc* d);
// The command 7073 "OBProfile".
int CmdObProfile();

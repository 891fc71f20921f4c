// A catalogue article made into a parametric object: the article asked for
// or given, its parameters edited on the command line or in the parameter
// dialog, the current set's values applied, the object created.
#pragma once

struct ENT_HEADER;

// 3 created, 2 cancelled by the user, 0 failed, or the answer code of the
// request the call ended on. With detach the consts are reset first, no undo
// step is recorded, and the new object is taken out of the scene and handed
// back through new_object (which may be null otherwise). A null or empty
// article asks for one. keep_part_list: the part list collected by the
// caller applies to the new object. force_edit: the parameters are offered
// for editing even when the article was given.
int TObjPlaceByArticle(ENT_HEADER** new_object, int detach, const char* article, int keep_part_list,
                       int force_edit);

// Every const takes its initial value again; one without an initial value
// loses its current value.
void TObjResetConsts();

// The standard mark and the opening side of the objects the engine creates,
// and editing a parametric object in the editor with the result replacing it.
#pragma once

struct ENT_HEADER;

struct TOBJ_MARK_SEAMS {
  // The parametric-object editor on a working copy: 3 with the edited
  // replacement in *out. The editor may hand back another working copy in
  // *object (it rebuilt the first one on Apply); that one is then the copy
  // to drop. Empty: text 5367, 0.
  int (*editor_run)(ENT_HEADER** object, ENT_HEADER** out) = nullptr;
};
extern TOBJ_MARK_SEAMS tobj_mark_seams;

// Set while an article's parameters were changed from the catalogue's.
extern int tobj_params_changed;

// 1 when every entered parameter of the tree still has its standard value.
int TObjObjectIsStandard(ENT_HEADER* object);
// Sets "Stand" and makes the "(L)"/"(R)" marker of "Article" agree with "Otkr".
void TObjMarkNewObject(const char* article, ENT_HEADER* object);
// Undo mode 0: one step 2028 of its own; 1: the caller's step; 2: no
// deletion or notes. 3 replaced (*out the new object), the editor's answer
// otherwise, 0 when the object cannot be copied.
int TObjEditAndReplace(ENT_HEADER* object, int undo_mode, ENT_HEADER** out);

// The target gets every attribute of the source that it lacks.
void tobj_copy_missing_attributes(const ENT_HEADER* source, ENT_HEADER* target);

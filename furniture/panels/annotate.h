// The commands that annotate furniture objects for the production papers: a
// position number ("ordposition", 7071), a note ("ordcomment", 7056) and a
// count ("ordcount", 7074) per object, the panel information dialog
// ("ObInfo", 7078) and the placeholder "mobjdisplay" (7061); the pick
// resolvers that turn a picked part into its furniture object and the
// tooltips shown beside the cursor while picking.
//
// The attributes: "Position" and "ZUDCount" (numbers), "PrimM" (the note, a
// list of lines). Commands end with the result of the input that stopped
// them; a value that cannot be stored gives 0.
#pragma once

#include <string>

struct ENT_HEADER;

// What the commands keep between runs: ordposition's "fix the position"
// answer (the check mark of option 28659) and ordcomment's tree mode
// (option 17408 chosen rather than 17404).
struct AnnotateState {
  int fix_position = 0;
  int tree_mode = 0;
};
extern AnnotateState annotate_state;

int CmdOrdPosition();
int CmdOrdComment();
int CmdOrdCount();
int CmdObInfo();
int CmdObjDisplay();

// 1 when the object has a note.
int HasNote(ENT_HEADER* object);
// Asks the object's number (its letter in the prompt) and stores it; the
// request's result, 0 when it cannot be stored.
int AskPosition(ENT_HEADER* object);
// Asks the object's count likewise.
int AskCount(ENT_HEADER* object);
// The note editor on the object's note: 3 when the note was stored or
// deleted, with *state 1 new, 2 changed, 0 deleted; 0 when the stored value
// is no list of lines (said) or no editor is there (5367); otherwise the
// editor's answer.
int EditNote(int* state, ENT_HEADER* object);

// The furniture object of a picked part: standing and hanging furniture,
// long elements and other products; a set of long elements gives the long
// element picked in it. Null for anything else.
ENT_HEADER* PickUnitResolver(ENT_HEADER* picked);
// The furniture object of any kind but sets of long elements.
ENT_HEADER* PickUnitOrSetResolver(ENT_HEADER* picked);
// The furniture object of any kind.
ENT_HEADER* PickAnyResolver(ENT_HEADER* picked);

// The tooltips' texts: the object's summary with its note, or with its count
// when above 0; each ends with "\r\n".
std::string NoteTooltipText(ENT_HEADER* object);
std::string CountTooltipText(ENT_HEADER* object);
// The hover filters of the picks: draw the text beside the cursor; 1.
int NoteTooltip(int x, int y, void* objects, int count);
int CountTooltip(int x, int y, void* objects, int count);

// Gives the five commands their handlers (the module's start-up).
void annotate_install();

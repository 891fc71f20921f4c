// Text notes: the command word Note (1087), a sample note at the world
// origin in one undo step; and the editing of a note, its target, its text
// and its place, with the text dragged under the cursor.
#pragma once

#include <cstdint>
#include <string>

struct ENT_HEADER;

// The undo kind of a note's whole data, which the edit of a note inside a
// group saves (the group keeps the note in its list).
constexpr std::int32_t NOTE_UNDO_KIND = 26;  // 24 is the switches' kind

// The text dialog, owned above the commands: 3 with the edited text, 2 when
// cancelled. Empty: "not available" and the note keeps its text.
struct NOTE_EDIT_SEAMS {
  int (*text_dialog)(std::string* text) = nullptr;
};
extern NOTE_EDIT_SEAMS note_edit_seams;

// Puts a sample note at the origin in one undo step: 3, or 0 when no note
// could be made (the drafting record missing).
int note_sample_command();
// Edits a note of the scene on a copy: a point moves its target, `text`
// (17651) edits its text, `place` (17679) drags its text to a new place;
// `done` or an empty answer puts the changed copy in the note's place in
// one undo step (1085); a note inside a group takes the copy's data in place
// in that step. Any other answer, or nothing changed, leaves the
// note and the undo history as they were. The last input result; 0 for an
// object that is no note of the scene or of an object in it.
int note_edit(ENT_HEADER* note);
// The rubber band of the drag: the text's box at the cursor and the leader
// from the target to where it would meet the box.
int note_drag_preview(int x, int y);
void note_commands_set_handlers();

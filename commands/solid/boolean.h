// The command word boolean (26): union, intersection, difference and the
// intersection curves of picked bodies. Operand A is one object or a set
// (for intersection and difference also points, curves and their
// containers), operand B one body or, for a difference, a set of bodies
// applied one after the other. The scene changes in one undo step (26).
#pragma once

// 3 done, 2 nothing came out (the operands stay, 5032 is shown), 0 failed,
// else the ending code of a prompt.
int cmd_boolean();

// Header flag of an operand that stays in the scene (only unhighlighted).
constexpr unsigned BOOL_KEEP_OPERAND = 0x1;

void boolean_set_handlers();

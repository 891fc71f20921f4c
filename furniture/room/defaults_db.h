// The room defaults database: the program's main database, opened through
// the module's options connection and brought up to date by the catalogue
// upgrade runner before the catalogue functions are bound.
//
// Failure: messages through the message service (13007 the file is missing,
// 29340 it cannot be opened); the routines answer 0.
#pragma once

// Opens the defaults database (the file product information kind 13 names
// in the program folder) unless the options connection already holds it,
// then runs the upgrade; a failed upgrade closes it again. 1, or 0.
int OpenDefaultsDatabase();

// The room defaults' steps of the catalogue binding; emptied again by the
// uninstall (tests that run the module's entry).
void room_defaults_install();
void room_defaults_uninstall();

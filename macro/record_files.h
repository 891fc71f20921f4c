// Record files from macros: the command words that create, open, walk, search
// and edit dBase tables, and the built-ins that read them. Both work on the
// interpreter's 20 record-file slots (mac_interp.record_files); the handle a
// macro holds is the slot number 1..20. The record access itself is the
// core's record file (core/records/rcd.h).
//
// Failure: outside a running macro 13283; a handle naming no open file
// 13391; no free slot 13390; a bad field name 13277, a bad type or decimals
// not below the width 13377; a number into a text field or a text into
// another 13392; errors of the record file through rcd_put_message. Commands
// then answer 0 (or the result of the prompt that ended them); built-ins fail
// with error code 0 (a field argument of the wrong kind: 8).
#pragma once

// The built-ins dbreccount .. dbfieldprec (codes 139..150).
int record_file_builtin(int code, int count, void* arguments);

// Gives the command words dbcreate .. dbfilter and the built-ins above their handlers.
void mac_record_files_set_handlers();

// Values between texts and numbers as dialogs and data readers handle them: an
// edit field's text evaluated as an expression of the macro language, a
// parameter's source text evaluated to the type it asks for, a value worded
// with its unit, a database value read as text, and a database error worded by
// its kind. Evaluation goes through the interpreter's seams (core/app/seams.h);
// without an interpreter every evaluation fails.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types/variant.h"
#include "platform/ui/ui.h"

// Unit type 0: empty; 1..6 the fixed texts of text 13984; 7 its format with a
// and b; 8..13 its format with a; above 13 field 0. Numbers with at most three
// decimals, trailing zeros dropped.
void value_format_by_unit(std::string& out, unsigned type, double a, double b);
// That text in an information box owned by the frame's document area and
// captioned with field 0 of text 13984; the box's answer.
int msg_value_range(unsigned type, double a, double b);
// Evaluates the expression that source holds: tag 6 (text, in out_text) unless
// a number (wanted 5) was asked for, tag 5 (the number, also as text) unless a
// text (wanted 6) was; else 0. The failure's words go into *message when one
// is given; otherwise they are shown, followed by field 0 of text 5807, the
// source and the name (when given). An evaluation error's code is reset.
int value_from_text_typed(double* out, std::string& out_text, const char* source, int wanted, const char* name,
                          std::string* message);
// Null and empty give "", a text its text; any other type is reported (13004
// with text 5891) and gives "". Returns out.
std::string& variant_to_text(std::string& out, const plat::Variant& value);
// path_join into out; its result.
int path_join_cs(std::string& out, int unused, const char* folder, const char* name);
// The window's text (at most 38 characters, blanks and non-breaking spaces
// removed) as one number expression: 1 with the value (the integer form cuts
// toward zero), else 0 (the integer form stores 0) and, when asked for, the
// words of the failure. Nothing is shown and the error code stays.
int wnd_eval_double(plat::WindowHandle window, double* out, std::string* message);
int wnd_eval_int(plat::WindowHandle window, std::int32_t* out, std::string* message);
// Kind 1..11 worded by text 13963 with the name and detail ("?" for null),
// the name's suffix appended unless the kind takes the name itself (10, 11);
// into *out, or shown (13001, mode 0) without one. The length of the message.
int db_error_report(std::string* out, int kind, const char* name, const char* detail);

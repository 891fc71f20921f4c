// Values of the current parameter set as the native panel and form macros
// read them, and the two messages that name a parameter.
#pragma once

#include <string>

// The current parameter set (the table the product's macro sees). A number
// read from a text entry is the text's leading number. 1 found, 0 missing.
int param_set_number(const char* name, double* out);
int param_set_text(const char* name, std::string* out);
// name + number without blanks ("AnglTy" and 1: "AnglTy1").
std::string param_set_name(const char* base, int number);
// Text 29469 field 1 with the caption of field `caption` and the name.
void param_report_missing(int caption, const char* name);
// Text 29469 field 0 with the caption of field `caption`, the value and the name.
void param_report_wrong(int caption, const std::string& value, const char* name);

// Dialog templates come from the language library, by name ("#<number>" for a
// numbered one), as Designer forms.
#pragma once

#include <string>

// The template's form; false when the language library has none of that name.
bool tmpl_find_in_language(const char* name, std::string& ui_xml);

// Makes the language library the template hosts' source (start-up).
void tmpl_language_finder_install();

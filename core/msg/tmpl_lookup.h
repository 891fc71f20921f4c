// Dialog templates come from the language library, by name ("#<number>" for a
// numbered one), as Designer forms.
#pragma once

#include <string>

// The template's form; false when the language library has none of that name.
bool tmpl_find_in_language(const char* name, std::string& ui_xml);

// A picture of the language library by name and kind (LANG_RES_BITMAP,
// LANG_RES_ICON); a numbered name "#<n>" also finds the picture named <n>.
bool tmpl_find_picture_in_language(const char* name, int kind, std::string& png);

// Makes the language library the template hosts' source of forms and pictures (start-up).
void tmpl_language_finder_install();

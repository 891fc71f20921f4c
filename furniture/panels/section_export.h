// The section drawing handed to the drawing program's document: every object
// of the working list is walked and its lines, circles, Frame items, texts
// and linear dimensions are added through drawing_doc_seams
// (furniture/drawing/drawing_doc.h), hatches through SectionExportHatch.
// A document call that fails changes nothing here: the walk goes on.
#pragma once

#include <string>

#include "geom/model/o_list.h"

struct ENT_HEADER;
struct OMOD_WALK;

// The drawing's objects while the command shows or exports them (slot 0).
extern ENT_LIST section_working_list;

// The export dialog's callback: walks the working list in order with the
// document; stops at the first object whose walk answers 0. 1.
int SectionExportWalk(void* document);
// Element callback of that walk (user[0] the document): by the element's
// type; other types are passed over. 1.
int SectionExportItem(ENT_HEADER* element, OMOD_WALK* walk);

// "%%d", "%%c" and "%%p" replaced by "&01", "&02" and "&03".
std::string SectionExportCodes(const std::string& text);
// A dimension's first text line as the document takes it: the text and the
// flags (1 the value; 4 with a text before it, which then ends in "~"; 0x80
// with a text after it; 12 a text without the value).
int SectionDimensionText(const std::string& line, std::string* text);

// Two macro names served while a parametric object is computed: "Polyline"
// makes a contour of a standard form from the current parameter set, and
// "Otdelka" builds the element of the object being rebuilt again and gives
// its bodies the look of a finishing article.
#pragma once

struct ENT_HEADER;
struct OMOD_WALK;

// "Form" 1 ("FromFile"), 502 ("Radius"), 600 ("Width", "Caving", "RFillet"),
// 601 ("Width", "Height", "RFillet"), 603 ("Width", "Height", "Radius1",
// "Radius2"): the form's generator fed those values and its contour added to
// the scene as a PolyLine. 3, or 0 (another form, and form 1, whose
// contour files are not read yet: text 29469 field 14; a missing parameter:
// field 1; a generator that refuses: nothing said).
int ContourFromFormMacro();

// The object being rebuilt must be a group (ObjType 2) of one element: that
// element is built again from its description, keeps its position, UnicID
// and other attributes, and, unless "OtdGr" is 15600, all its faces take the
// look the catalogue stores for article "OtdA" of group 23. 3 with the new
// element in the scene; 0 after text 29469 field 3 ("Otdelka") when there is
// no such group or the element does not read or build, or after field 1 for
// a missing "OtdGr" or "OtdA" (the new element is then destroyed).
int ApplyFinishingMacro();

// Walk visitor: every body not tagged as panel values takes the look
// user[0] holds (a std::int32_t look number) on all its faces, through the
// EXT_WORK user[1] points at.
int FinishFaceWalk(ENT_HEADER* node, OMOD_WALK* walk);

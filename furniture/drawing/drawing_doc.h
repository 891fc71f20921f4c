// The drawing program's document as the furniture drawings hand their items
// to it: the export dialog gives its callback the document, and these calls
// add to it. The drawing exchange fills the slots at start-up; each call
// answers the document's reference of what was added, 0 without a document.
#pragma once

struct DRAWING_DOC_SEAMS {
  int (*add_line)(void* doc, double x1, double y1, double x2, double y2, int style);
  int (*add_circle)(void* doc, double x, double y, double radius, int style);
  // width value, height, 1.0 and the flags 0 as the drawing passes them.
  int (*add_text)(void* doc, double x, double y, double width, double height, double one, int flags,
                  const char* text);
  // Two points and the dimension line's point; orientation 0 horizontal, 1 vertical, 2 aligned;
  // texts separated by "~" as the flags take them.
  int (*add_dimension)(void* doc, const double p1[2], const double p2[2], const double p3[2], int orientation,
                       const char* texts, int flags);
  // A hatch: its boundary lines follow, then end_object.
  int (*begin_hatch)(void* doc, int kind, double angle, double step1, double step2, double x, double y);
  int (*end_object)(void* doc);
};
extern DRAWING_DOC_SEAMS drawing_doc_seams;

// The export dialog's callback: gets the document, answers 1 when done.
using DrawingExportCallback = int (*)(void* doc);

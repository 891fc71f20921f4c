// What the view filters and standard views ask of code that comes later; each
// entry filled by its owner, each empty one as its line says.
#pragma once

struct ENT_HEADER;
struct D_POINT;

struct VIEW_FILTER_SEAMS {
  // The selection's object parameters: the object's transparency amount (0.8
  // or 0) set for rendering. Empty: only the object's transparent flag changes.
  void (*object_transparency)(ENT_HEADER* object, double amount);
  // The standard-view builder: the module's view index, the scene path it
  // writes ("CUSTOM.J7" in the module folder), 1 when the view opens beside
  // the active one. 1 built. Empty: there are no standard views.
  int (*standard_view_build)(int view, const char* path, int beside);
  // The outline export: the scene's objects projected in the given view saved
  // as a drawing file of that name. 1 written. Empty: the view is only shown.
  int (*outline_export)(const char* name, int view);
};
extern VIEW_FILTER_SEAMS view_filter_seams;

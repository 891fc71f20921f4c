// The view image list's two buttons and the dialogs behind them: the images
// printed one a sheet, the images written one a file (CTVIExportDlg, template
// 10016) and the choice of the images to print in a property list
// (CTVISelectDlg, template 10012). Both dialogs work on the running
// tvi_context.
//
// A view image's fields as these dialogs read them: its title is its name,
// value_a (0 or 1) whether it is selected, its text the file it is written to.
#pragma once

#include <string>
#include <vector>

#include "exchange/print/print_view_images.h"

struct CViewImageList;

// What the list's buttons hand over, and the print entries of its images.
struct TVI_CONTEXT {
  void* owner = nullptr;
  std::string text;
  CViewImageList* list = nullptr;
  int current = 0;
  std::vector<PRINT_IMAGE_ENTRY> entries;
  int common_scale = 0;     // the common scale is on
  double scale = 1;         // the common scale
};
// The running one while a button's work lasts, else null.
extern TVI_CONTEXT* tvi_context;
// 1 while the export dialog is open (the options dialog then leaves its
// second raster page out).
extern int tvi_export_busy;

// Texts of the dialogs: 4192 the image names and what fits ("Вид %d",
// "%d) %s (%s%%)", the category, " (%s%%)"), 4193 the grid's header, 4194
// the check and folder actions.
enum : int { TXT_TVI_IMAGES = 4192, TXT_TVI_HEADER = 4193, TXT_TVI_ACTIONS = 4194 };

// HOOK_VIEW_IMAGES_PRINT: the selected images printed one a sheet on the default
// printer with the "Print.TVI" settings; 1 when a job ran.
int print_view_images(void* window, const char* kind, void* list, int index);
// HOOK_VIEW_IMAGES_EXPORT: the export dialog over the list; 1 unless it ended with Cancel.
int export_view_images(void* window, const char* kind, void* list, int index);

// The entries' names (the image's name, else field 0 of 4192 with its
// number) and selected flags taken from the images.
void tvi_entries_from_images(const CViewImageList& list, std::vector<PRINT_IMAGE_ENTRY>* entries);

// ---- the view export -----------------------------------------------------------------

constexpr int TVI_EXPORT_TYPES = 10;
// "TVIExport.CurType" brought into 0..9 (4, the metafile, when missing).
int tvi_export_type_read();
// The file name made for an image without one: the user folder, the image's
// name (else its number) and the type's extension.
std::string tvi_default_file(const CViewImage* image, int number, int type);
// The file name with the type's extension in place of its own; false (name
// unchanged) when it has no folder or no name.
bool tvi_file_with_type(std::string* file, int type);
// The file name moved into the folder; false (unchanged) when it has no
// folder or no name.
bool tvi_file_in_folder(std::string* file, const std::string& folder);
// Each name given the type's extension, in order; the walk stops at the first
// that cannot take it (those before keep their new names). The rows changed.
int tvi_files_with_type(std::vector<std::string>* files, int type);
int tvi_files_in_folder(std::vector<std::string>* files, const std::string& folder);
// Check actions 1..6 of combo 231 on the rows' boxes around the focus row
// (0-based here); others change nothing.
void tvi_check_action(std::vector<bool>* checks, int action, int focus);
// One image written to the file in the type's format: its drawn extents
// widened by half a per cent a side with the full-extents switch of the
// drawing export, else its window; the size the format takes. 1 written.
int tvi_export_view(CViewImage* image, const char* file, int type);
// Every checked row's image written to its file, each told (12560 written,
// 15878 with its name when not) and the run going on; `step` hears the
// position before each row. The files written.
int tvi_export_rows(const CViewImageList& list, const std::vector<bool>& checks, const std::vector<std::string>& files,
                    int type, void (*step)(int position, void* context), void* context);

// ---- the view selection --------------------------------------------------------------

// An entry's caption in the property list: "n) name", and what fits of it at
// its scale when it does not fit.
std::string tvi_select_caption(const PRINT_IMAGE_ENTRY& entry, int index, int common_scale, double scale);

// The two dialogs over tvi_context, for the entry table's slots.
class CTVIExportDlg;
class CTVISelectDlg;
// Fills the entry table's slots of the two dialogs.
void tvi_dialogs_install();

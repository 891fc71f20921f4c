// Repvex, the report forms library: a report preview form, a text report, an
// image numbering form and list and tree helpers, through plain C exports
// driven by action codes. Forms, reports, list views, items, tree views and
// nodes cross as opaque handles that only the library makes and frees; a
// handle the library does not know (freed, or never its own) is refused with
// the failure value. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/image_list.h"

// Action codes shared by the action functions.
enum : int {
  REP_DELETE = 114,         // items, nodes; a preview form: close and free it
  REP_SELECT = 121,
  REP_EXPAND = 122,         // one level
  REP_EXPAND_ALL = 123,
  REP_DELETE_CHILDREN = 124,
  REP_GET_DATA = 125,
  REP_SET_DATA = 126,
  REP_GET_TEXT = 127,
  REP_SET_TEXT = 128,
  REP_MOVE_UP = 129,
  REP_MOVE_DOWN = 130,
  REP_MOVE_OUT = 131,
  REP_MOVE_IN = 132,
  REP_BEGIN_UPDATE = 133,
  REP_END_UPDATE = 134,
  REP_CLEAR = 135,
  REP_SELECTED = 136,
  REP_IS_EXPANDED = 142,
  REP_SET_SUBITEMS = 143,
  REP_SET_IMAGE = 144,
  REP_SET_SELECTED_IMAGE = 145,
  REP_GO_TO_PAGE = 160,     // arg: the page number
  REP_SET_ZOOM = 161,       // arg: percent
  REP_ZOOM_FIT = 162,       // arg: int*, the zoom chosen
  REP_ZOOM_WIDTH = 163,     // arg: int*, the zoom chosen
  REP_PRINT = 164,
  REP_PRINTER_SETUP = 165,
  REP_ATTACH = 166,         // arg: the report
  REP_PAGE_COUNT = 167,     // arg: int*
  REP_CURRENT_PAGE = 168,   // arg: int*
  REP_SAVE = 169,           // arg: the file's path (Windows-1251); ".pdf" the pages as PDF, else the text
};

// The interface version _GetIncludeVersion gives.
constexpr int REPVEX_INCLUDE_VERSION = 4;

extern "C" {
// Forms of any kind.
void _SetApplicationHandler(void* owner);
int _GetIncludeVersion();
void _SetFormSize(void* form, int width, int height);
void _GetFormSize(void* form, int* width, int* height);
void _FormShow(void* form, int show);
void _CenterFormOnScreen(void* form);

// List views and their items.
void* _AddListViewItem(void* list_view, char** texts, int count, void* data);
void* _ListViewAction(void* list_view, int code);
void* _ListItemAction(void* item, int code, char* arg);

// Tree views and their nodes.
void* _AddTreeNode(void* tree_view, void* parent, char* text, void* data);
void* _InsertTreeNodeAfter(void* node, int flag, char* text, void* data);
void _MoveTreeNode(void* node, int code);
void* _TreeNodeAction(void* node, int code, void* arg);
void* _TreeViewAction(void* tree_view, int code);

// The modal image numbering form: 1 shown (and closed), 0 not shown.
int _RunIIForm(void* parent, plat::UiImageList* images, int* counts, char** names, int rows);

// The report preview form and reports. The parent window gets WM_USER with
// wparam 1 (lparam the page count, generation finished), 2 (the zoom after a
// click fitted the page), 3 (asks for the click zoom: the reply) and 4 (the
// click zoom set).
void* _CreateRPvForm(void* parent, void* module);
int _RPvFormAction(void* form, int code, void* arg);
void* _CreateReports(void* owner, const char* kind, const char* title, const char* text);

using RepSetApplicationFn = decltype(&_SetApplicationHandler);
using RepSetFormSizeFn = decltype(&_SetFormSize);
using RepFormShowFn = decltype(&_FormShow);
using RepCreatePreviewFormFn = decltype(&_CreateRPvForm);
using RepCreateReportsFn = decltype(&_CreateReports);
using RepFormActionFn = decltype(&_RPvFormAction);
}

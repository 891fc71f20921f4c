// Building a prototype of the current library into an object: the
// prototype's parameters read from the library's tables, their values from a
// stored parameter text (the attribute "$ProtoInfo") or the defaults, edited
// in the record dialog or on the command line, then the prototype's macro run
// with them in a nested command loop; the one object it makes carries the
// parameter text and becomes the preview object, which the commands place.
//
// Results are 3 (done) or 0 unless a line says otherwise; failures show the
// library texts' messages (13355 for a table, a parameter or a text that
// cannot be used, 13356 when the loop did not end with 3, 13385 no object,
// 13386 more than one, 13387 the text not set). A failed build leaves the
// scene and the preview object as they were.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geom/kernel/mat4.h"
#include "platform/ui/ui.h"

struct ENT_HEADER;

enum : std::int16_t { PROTO_REAL = 1, PROTO_INTEGER = 2, PROTO_YESNO = 3, PROTO_LIST = 4 };

struct PROTO_LIST_ENTRY {
  char text[256];
  double value;
};

// One parameter of a prototype, as its ".ptp" row and ".pts" rows give it.
struct PROTO_PARAM_REC {
  char name[13];
  std::int32_t id;
  std::int32_t list_key;  // a negative ParType, else the id
  std::int16_t type;      // PROTO_*; 0 a list without rows (dropped)
  double value;
  double default_value;
  double minimum, maximum;
  std::uint8_t has_minimum, has_maximum;
  std::vector<PROTO_LIST_ENTRY> list;
  std::int32_t selected;  // the list entry chosen (0-based)
  std::string prompt;     // ParPrompt
};

// The prototype's record in the prototypes table.
struct PROTO_ROW {
  std::string name;
  std::string macro_path;    // in the library folder, ".mac" added
  std::string picture_path;  // "" when none
};

// Reads the prototype's row and parameters from the library's tables, the
// lists without rows dropped and each list's default entry chosen. 1, or 0
// (nothing shown) when a table, the prototype or a field is missing, a row is
// unreadable, a type is invalid or a file name would leave the folder.
int ProtoReadParams(const char* library, std::int32_t id, PROTO_ROW* row, std::vector<PROTO_PARAM_REC>* params);
// Sets the values a parameter text stores: pairs up to ParID 0 or the
// closing byte; a value that does not fit its parameter, or an unknown ParID,
// leaves it as it is. 0 when the text is not one (first byte 1) or an item
// does not parse.
int ProtoApplyParamText(const std::string& text, std::vector<PROTO_PARAM_REC>* params);
// The parameter text of the library file name, the id and the values
// (those equal to their default left out unless store_all).
std::string ProtoParamText(const char* library_file, std::int32_t id, const std::vector<PROTO_PARAM_REC>& params,
                           int store_all);
// The library file name and prototype id of a parameter text; 0 when its
// first byte is not 1 or the id is not an integer.
int ProtoInfoItems(const std::string& text, std::string* library_file, std::int32_t* id);
// The stored (ParID, value) pairs of a parameter text up to ParID 0 or the
// closing byte; 0 when the text is not one or an item does not parse.
int ProtoInfoPairs(const std::string& text, std::vector<std::pair<std::int32_t, double>>* pairs);
// An object's "$ProtoInfo" text (value type 3 beginning with byte 1); "" without.
std::string ProtoInfoOf(const ENT_HEADER* object);

// build 0: the parameters edited in the dialog, the new text replaces text;
// build 1: no dialog, the prototype built from the text (values out of
// bounds end with 13355 and 0) and kept as the preview object.
int EditProtoParams(std::string* text, ENT_HEADER* object, plat::WindowHandle owner, std::int32_t id, int build);
// Builds the prototype with the values of the object's "$ProtoInfo" (or the
// defaults) after the dialog, or after the command-line entry while a
// command-line prototype id is set (proto_command_line_id).
int BuildProtoObject(std::int32_t id, ENT_HEADER* object);
// The macro made the running macro under its path, the parameters set as
// global variables and "ProtoPath" as the library folder. 1 or 0 (13281, 13282).
int LoadProtoMacro(const std::vector<std::string>& text, const char* macro_path,
                   const std::vector<PROTO_PARAM_REC>& params);
// The same without variables, under a name counted from 0.
int LoadNumberedMacro(const std::vector<std::string>& text);
// A macro file run in the nested loop; its one object becomes the preview (13905 without the file).
int BuildProtoFromMacroFile(const char* macro_file);

ENT_HEADER* ProtoPreviewEntity();
void FreeProtoPreviewEntity();
// The preview object (or a copy with copy 1) into the scene, transformed by
// the matrix when given, noted as added in the open undo step, drawn with
// redraw 1. 1, or 0 (what was taken is destroyed).
int PlaceProtoPreviewEntity(const MAT4* matrix, int copy, int redraw);
// The object's top-level owner when it has "$ProtoInfo"; null otherwise.
ENT_HEADER* ProtoObjectPickFilter(ENT_HEADER* object);
// An Insert's insertion matrix, else the matrix of the type's frame.
int ObjPlacementMatrix(ENT_HEADER* object, MAT4* matrix);
// The preview object alone saved as "__PROTO.J7" in the module's root
// folder (path out); the preview object is gone afterwards either way.
int WriteProtoTempFile(char* path);

// Non-zero while a prototype is built with its id given on the command line
// (no chooser, parameters typed).
extern std::int32_t proto_command_line_id;

// Fills the frame's release of the preview object.
void proto_build_install();
void proto_build_uninstall();

/*
 * Holds the tables of functions a macro can call, finds them by name and runs them. The tables of
 * a holder go to the command registry; on first use the registry's list is copied into the
 * interpreter, sorted by name and hashed. A look-up yields a reference that encodes the row's
 * position in that copy, and mac_builtin_call decodes it from the value stack, checks the argument
 * count and runs the row's handler. Many rows start with a placeholder handler, which other units
 * replace through mac_builtin_set_handler. Rebuilding the list can change positions, so the index
 * generation changes with it.
 */
#include "macro/builtins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "macro/ops.h"
#include "macro/text_builtins.h"
#include "platform/ui/ui.h"

// Nonzero while calls are counted and timed. Menu command 1388 toggles it; mac_builtin_call and
// the listing read it.
static int mac_builtin_timing = 0;

namespace {

// The row whose handler is running, null outside a call. Nested calls save and restore it in
// mac_builtin_call.
const BUILTIN_ROW* g_current = nullptr;

// Adapts the shared handler signature, whose arguments are untyped, to the math function, which
// takes a MAC_REF array.
int math_handler(int code, int count, void* arguments) { return mac_math_builtin(code, count, mac_args(arguments)); }

// The core's tables in their units' order.
// Holder 2, "U_Calc".
BUILTIN_ROW kUCalc[] = {
    {0, "sin", 1, &math_handler, 0, 0, {0, 0}},
    {1, "cos", 1, &math_handler, 0, 0, {0, 0}},
    {2, "sqrt", 1, &math_handler, 0, 0, {0, 0}},
    {3, "abs", 1, &math_handler, 0, 0, {0, 0}},
    {4, "tan", 1, &math_handler, 0, 0, {0, 0}},
    {5, "acos", 1, &math_handler, 0, 0, {0, 0}},
    {6, "asin", 1, &math_handler, 0, 0, {0, 0}},
    {7, "atan", 1, &math_handler, 0, 0, {0, 0}},
    {8, "ln", 1, &math_handler, 0, 0, {0, 0}},
    {9, "lg", 1, &math_handler, 0, 0, {0, 0}},
    {10, "exp", 1, &math_handler, 0, 0, {0, 0}},
    {11, "poly", 3, &math_handler, 0, 0, {0, 0}},
    {12, "pow", 2, &math_handler, 0, 0, {0, 0}},
    {13, "log", 2, &math_handler, 0, 0, {0, 0}},
    {14, "grad", 1, &math_handler, 0, 0, {0, 0}},
    {15, "radian", 1, &math_handler, 0, 0, {0, 0}},
    {16, "pi", 0, &math_handler, 0, 0, {0, 0}},
};

// Holder 1, "Func_Z".
BUILTIN_ROW kFuncZ[] = {
    {101, "len", 1, &text_builtin, 0, 0, {0, 0}},
    {102, "val", 1, &text_builtin, 0, 0, {0, 0}},
    {104, "upper", 1, &text_builtin, 0, 0, {0, 0}},
    {103, "lower", 1, &text_builtin, 0, 0, {0, 0}},
    {105, "islower", 1, &text_builtin, 0, 0, {0, 0}},
    {106, "isupper", 1, &text_builtin, 0, 0, {0, 0}},
    {107, "ltrim", 1, &text_builtin, 0, 0, {0, 0}},
    {108, "rtrim", 1, &text_builtin, 0, 0, {0, 0}},
    {109, "trim", 1, &text_builtin, 0, 0, {0, 0}},
    {110, "left", 2, &text_builtin, 0, 0, {0, 0}},
    {111, "right", 2, &text_builtin, 0, 0, {0, 0}},
    {112, "str", -2, &text_str_builtin, 0, 0, {0, 0}},
    {113, "repobj", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {114, "replevel", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {115, "objgab1", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {116, "objgab", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {117, "objgab2", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {203, "objgab3", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {118, "min", -2, &minmax_builtin, 0, 0, {0, 0}},
    {119, "max", -2, &minmax_builtin, 0, 0, {0, 0}},
    {120, "reppos", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {121, "sysvar", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {122, "sysarr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {123, "int", 1, &int_random_builtin, 0, 0, {0, 0}},
    {124, "random", 2, &int_random_builtin, 0, 0, {0, 0}},
    {125, "randomize", 0, &int_random_builtin, 0, 0, {0, 0}},
    {126, "getattr", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {127, "getattrtext", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {128, "attrtype", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {129, "getfilepath", 1, &text_builtin, 0, 0, {0, 0}},
    {130, "getfiletitle", 1, &text_builtin, 0, 0, {0, 0}},
    {131, "getobjtype", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {153, "getobjtypenm", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {132, "getobjgeo", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {154, "gettextstr", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {155, "getpathpoint", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {133, "ptranscs", 8, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {134, "vtranscs", 8, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {135, "isattrdef", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {136, "isassign", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {137, "isvalue", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {138, "dbvar", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {139, "dbreccount", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {140, "dbfldcount", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {141, "dbgetvalue", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {142, "dbBOF", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {143, "dbEOF", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {144, "dbbookmark", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {145, "dbnomatch", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {146, "dbfieldnum", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {147, "dbfieldname", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {148, "dbfieldtype", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {149, "dbfieldsize", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {150, "dbfieldprec", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {151, "getprotoval", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {152, "inouttest", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {156, "MatIDByPath", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {158, "SklValid", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
};

// Holder 4, "Func_S".
BUILTIN_ROW kFuncS[] = {
    {402, "getucsmatr", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {465, "getlcsmatr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {468, "getlcsmatr1", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {403, "getcntobjg", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {413, "getcntobjs", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {404, "getarrobjg", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {414, "getarrobjs", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {405, "fileexist", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {406, "getcolor", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {407, "protoid", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {502, "protolib", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {408, "skrug", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {428, "fillet", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {409, "scanall", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {394, "scanscene", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {410, "scang", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {411, "getcntobja", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {412, "getcntobjga", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {415, "getpntpos", 5, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {416, "fltrtype", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {417, "fltrlayer", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {498, "fltrcolor", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {527, "fltrparamobj", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {418, "distobjtoobj", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {419, "distpnttoobj", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {420, "existslayer", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {421, "countlayers", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {422, "namelayers", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {423, "getlayer", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {424, "contnorm", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {425, "contnormucs", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {426, "setattrvalg", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {427, "delattrvalg", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {430, "findobjholdg", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {431, "linetest", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {432, "getobjhold", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {433, "chobjcolorg", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {434, "getgeomatr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {435, "otrans", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {436, "otdrot", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {437, "ominv", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {438, "ohcmult", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {439, "ohcunit", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {440, "otdtran", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {441, "getdiminfo", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {442, "contstatus", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {443, "getprotomac", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {444, "gettobjmac", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {450, "initscratch", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {451, "termscratch", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {452, "addscratch", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {453, "getscratch", 5, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {454, "writescratch", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {455, "readscratch", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {456, "scrtchtofile", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {457, "filetoscrtch", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {458, "delscratch", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {459, "cntsubstscr", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {460, "namesubstscr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {461, "cntgroupscr", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {462, "namegroupscr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {463, "cntvarscr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {464, "namevarscr", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {449, "putmsg", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {466, "compareobj", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {467, "rectingrid", 7, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {469, "otdrotxyz", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {470, "initselected", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {471, "GetProperty", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {472, "GetFavourID", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {473, "CalcBay", -7, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {474, "GetTObjName", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {475, "TObjFindFit", 5, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {476, "GetObjProp", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {477, "InitArray", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {478, "CopyArray", -5, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {535, "SortArray", -1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {479, "TObjGetprice", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {429, "TestArcsPath", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {480, "GetTextInfo", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {481, "GetTextLine", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {482, "PutTextInfo", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {483, "PutDimInfo", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {484, "GetRectText", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {492, "SetEpsD", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {493, "setsysvar", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {485, "FolderExist", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {486, "CreateFolder", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {487, "CopyFolder", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {488, "EmptyFolder", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {489, "RemoveFolder", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {490, "RenameFolder", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {491, "MoveFolder", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {494, "Penetrate", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {495, "BitClear", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {496, "BitSet", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {497, "BitTest", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {499, "ExportVI", -6, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {500, "SplitByDelim", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {501, "SurfSquare", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {503, "InStr", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {504, "BeginGraph", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {505, "FreeGraph", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {506, "AddEdgeGraph", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {507, "InterGraph", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {508, "FindLoops", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {510, "EquidLoop", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {511, "LoopByPoint", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {512, "AddVertGraph", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {513, "GetVertGraph", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {514, "GetEdgeGraph", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {515, "GetVertLoop", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {516, "GetEdgeLoop", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {517, "GetNumLoops", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {518, "GetNumVerts", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {519, "GetNumEdges", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {520, "EquidGraph", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {521, "FindObjParts", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {526, "DelLoops", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {522, "AddUnObj2D", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {523, "GetUnObj2D", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {524, "FreeUnObj2D", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {525, "MaxUnObj2D", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {528, "TypeUnObj2D", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {529, "GetNumPline", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {530, "PlnUnObjArr", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {536, "InList", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {537, "NBitClear", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {538, "NBitSet", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {539, "NBitTest", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
};

// Holder 4, the optional row.
BUILTIN_ROW kFuncSOptional[] = {
    {531, "FindObjEq", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
};

// Holder 3, "Func_EVA".
BUILTIN_ROW kFuncEva[] = {
    {201, "getobjnum", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {202, "getselnum", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {213, "getobjvisual", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {214, "GetCsg", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {215, "SetCsg", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {204, "setobjgeo", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {205, "intpoint", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {206, "pntobj", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {207, "normalv", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {208, "addv", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {209, "subv", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {210, "scalarv", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {211, "vectorv", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {212, "pntdist", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {250, "textintostr", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {251, "textbystr", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
};

// Holder 5, "Func_NB".
BUILTIN_ROW kFuncNb[] = {
    {301, "putstr", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {302, "getstr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {303, "replacestr", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {304, "delstr", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {305, "findstr", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {311, "findstring", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {310, "findstrn", 5, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {306, "getcount", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {307, "isvardef", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {308, "iif", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {309, "msglevel", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {315, "dbsubstvar", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {316, "matinfo", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {317, "infinitepb", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {318, "HTMatTable", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {319, "WaitCursor", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {320, "Fulfil", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {330, "fvbsscript", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {331, "fmdbscript", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {373, "fjsscript", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {374, "fprjscript", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {375, "ftxtscript", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {341, "adbcon", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {342, "adbdiscon", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {343, "adbopen", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {344, "adbclose", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {345, "adbfldcount", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {346, "adbreccount", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {347, "adbfldname", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {348, "adbfldnum", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {349, "adbfldtype", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {350, "adbfldsize", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {351, "adbgetvalue", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {352, "adbmovefirst", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {353, "adbmovelast", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {354, "adbmovenext", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {355, "adbmoveprev", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {356, "adbgoto", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {357, "adbmodify", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {358, "adbsetvalue", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {359, "adbupdate", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {360, "adbdelrec", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {361, "adbbegtrans", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {362, "adbendtrans", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {363, "adbroltrans", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {364, "adbchkdbffld", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {365, "adbchkmdbfld", 3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {366, "adbcreatemdb", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {367, "adbchkmdbtbl", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {368, "adbDiagnoz", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {369, "DllFuncExec", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {370, "DllLoad", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {371, "DllFree", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {372, "DllFunc", 4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {376, "adbstored", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {377, "adbisbof", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {378, "adbiseof", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {381, "GetSnap", 0, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {382, "sgn", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {383, "TableToArray", -5, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {384, "ReSnap", -1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {385, "FieldToArray", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {386, "RecToArray", -4, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {387, "GetDimArray", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {388, "mid", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {389, "floor", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {390, "ceil", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {391, "round", -2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {392, "fmod", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {393, "FindInArray", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {395, "RemoveFile", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {396, "CreateFile", 1, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {397, "CopyFile", -3, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {398, "RenameFile", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
    {399, "MoveFile", 2, &mac_builtin_not_yet, 0, 0, {0, 0}},
};
// Ties a static row array to the holder it is registered under. It points at the rows and does not
// copy them, so a handler set through it changes the table itself.
struct CoreTable {
  std::uint8_t holder;
  BUILTIN_ROW* rows;
  std::int32_t count;
};

// Takes the row count from the array's type, so adding or removing a row needs no second edit.
template <std::size_t N>
constexpr CoreTable table(std::uint8_t holder, BUILTIN_ROW (&rows)[N]) {
  return {holder, rows, static_cast<std::int32_t>(N)};
}

// The handler each row was built with, kept when a family first sets its
// own: the rows are the program's static tables, which outlive the interpreter.
std::unordered_map<BUILTIN_ROW*, BuiltinHandler> g_given_handlers;

// One holder may own several tables: FindObjEq sits in a table of its own under the same holder as
// kFuncS, so that it can be left out without touching the rest.
const CoreTable kTables[] = {
    table(HOLDER_CMD_Z_IN_HOME, kUCalc), table(HOLDER_CMD_Z, kFuncZ),   table(HOLDER_CMD_S, kFuncS),
    table(HOLDER_CMD_S, kFuncSOptional), table(HOLDER_CMD_EVA, kFuncEva), table(HOLDER_CMD_NB, kFuncNb),
};

// A rule of 0 or more is an exact count. A negative rule is a minimum, stored as -(minimum + 1) so
// that a minimum of zero can be told from exactly zero: -1 accepts any count, -2 at least 1, -3 at
// least 2.
bool rule_accepts(std::int16_t rule, int count) { return rule >= 0 ? count == rule : count >= -rule - 1; }

}  // namespace

void mac_builtins_register(std::uint8_t holder) {
  // Goes through the whole list without stopping at a match, since a holder can have more than one
  // table. A holder without a table registers nothing.
  for (const CoreTable& t : kTables) {
    if (t.holder != holder) continue;
    // The optional table is registered only when the macro state enables it at this moment;
    // switching it on later has no effect until the holder is registered again.
    if (t.rows == kFuncSOptional && !macro_state.mac_builtin_findobjeq_enabled) continue;
    cmdreg_register_table(REG_FUNCTIONS, t.rows, t.count);
  }
}

namespace {

// The sorted index searched by name, as the letter case folds.
MAC_REF search_index(const char* name) {
  // Binary search over builtin_index, which must be sorted with the same text_cmp_nocase that
  // compares here. With no index or no rows the loop does not run and the result is 0.
  const MAC_INTERP& m = mac_interp;
  std::int32_t lo = 0, hi = m.builtin_count - 1;
  while (m.builtin_index && lo <= hi) {
    const std::int32_t mid = (lo + hi) / 2;
    const int c = text_cmp_nocase(m.builtin_index[mid]->name, name);
    // The row number goes above the low three bits, which carry the kind. One is added so that row
    // 0 still gives at least 8 and 0 can mean not found; row 4 gives 40 plus the kind, which
    // mac_builtin_call turns back into 4.
    if (c == 0) return (m.builtin_index[mid]->number + 1) * 8 + MAC_KIND_BUILTIN;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}

// Every call of a macro looks its function up by name: a hash table of the
// folded names (open addressing) answers without the search. Each name
// keeps the reference the search gives, so two rows of one name resolve as before.
struct NameSlot {
  std::string key;  // folded
  MAC_REF ref = 0;  // 0: empty
};
// The name table together with the index it describes. find_folded compares that pointer with the
// interpreter's and uses the slots only when they agree.
struct NameTable {
  const BUILTIN_ROW* const* index = nullptr;  // the index the table was made from
  std::vector<NameSlot> slots;                // a power of two long, or empty
};
NameTable g_names;
// Starts at 1 and skips 0 on wrapping, because mac_builtin_index_generation returns 0 when there
// is no usable index.
std::uint32_t g_index_generation = 1;

// Eight characters to a word, each word mixed by one multiplication: names
// are short, and a multiplication a character would cost more than the search.
std::uint64_t name_hash(const char* s, std::size_t n) {
  // Starting from the length separates names whose padded words would be alike, such as a name and
  // the same name followed by zero bytes.
  std::uint64_t h = n;
  for (std::size_t i = 0; i < n; i += 8) {
    // The last, shorter piece is put together byte by byte so that nothing past the end of the
    // name is read. For "sin" the single word is 0x6E6973, with the first character in the lowest
    // byte.
    std::uint64_t word = 0;
    // A whole word in one load: the hash need only agree between the
    // table's making and each look-up.
    if (i + 8 <= n)
      std::memcpy(&word, s + i, 8);
    else
      for (std::size_t k = 0; i + k < n; ++k) word |= std::uint64_t{static_cast<unsigned char>(s[i + k])} << (8 * k);
    // Unsigned arithmetic wraps modulo 2^64. The multiplier is odd, so this step maps different
    // values of h to different results.
    h = (h ^ word) * 0x9E3779B97F4A7C15u;
  }
  // In a multiplication, carries move only upwards, so the low bits know little of the later
  // characters. name_slot picks its slot from the low bits, hence the high ones are folded down
  // into them.
  return h ^ (h >> 29);
}

// Plain byte comparison, with no case folding of its own: both sides must have been folded
// already. The length is compared first, so the loop stays within both texts.
bool same_name(const std::string& key, const char* folded, std::size_t n) {
  if (key.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (key[i] != folded[i]) return false;
  return true;
}

// Returns the slot that holds the name or, failing that, the empty slot where it belongs, so the
// same probe serves filling and look-up. The caller tells the two apart by ref. Null means there
// is no table.
NameSlot* name_slot(const char* folded, std::size_t n) {
  if (g_names.slots.empty()) return nullptr;
  const std::size_t mask = g_names.slots.size() - 1;
  // The mask replaces a division because the table's size is a power of two, and it also wraps the
  // probe from the last slot to the first. The loop ends because hash_index leaves at least half
  // of the slots empty, so an absent name soon meets one.
  for (std::size_t i = name_hash(folded, n) & mask;; i = (i + 1) & mask) {
    NameSlot& slot = g_names.slots[i];
    if (!slot.ref || same_name(slot.key, folded, n)) return &slot;
  }
}

// Rebuilds the name table from the interpreter's index, which must already be sorted because each
// reference is taken from search_index.
void hash_index() {
  const MAC_INTERP& m = mac_interp;
  // Doubles until there are at least two slots for a row: 8 rows stay at 16 slots, 9 rows need 32
  // and 300 rows need 1024. Long runs of occupied slots are thereby unlikely and a probe always
  // finds an end.
  std::size_t size = 16;
  while (size < 2 * static_cast<std::size_t>(m.builtin_count)) size *= 2;
  // Old entries are wiped along with the resize, since their references belong to the previous
  // list.
  g_names.slots.assign(size, NameSlot{});
  g_names.index = m.builtin_index;
  for (std::int32_t i = 0; i < m.builtin_count; ++i) {
    const char* name = m.builtin_index[i]->name;
    std::string key(name);
    // Folding uses text_to_lower as mac_builtin_lookup does; a different folding on either side
    // would make names impossible to find.
    for (char& c : key) c = static_cast<char>(text_to_lower(c));
    NameSlot* slot = name_slot(key.data(), key.size());
    // A name met before already has its reference. Skipping it loses nothing, as search_index
    // would return the same answer for it again.
    if (slot->ref) continue;
    slot->ref = search_index(name);
    slot->key = std::move(key);
  }
}

}  // namespace

// Builds the interpreter's function list from the registry and returns 1, or 0 when the registry
// has no functions. The previous list is freed first, so after a failure the interpreter has none,
// and references obtained earlier should not be used.
int mac_builtin_sort_index() {
  MAC_INTERP& m = mac_interp;
  mac_builtins_free();
  std::int32_t count = 0;
  BUILTIN_ROW** rows = cmdreg_copy_function_index(&count);
  if (!rows || count <= 0) {
    // An array can come back even with a count of 0, and it is released here because the
    // interpreter does not take it over.
    if (rows) VFree(rows);
    return 0;
  }
  // The interpreter now owns this array. Its order is the one references count in, so it is never
  // sorted; sorting is done on a second array that holds the same row pointers.
  m.builtins = rows;
  m.builtin_count = count;
  m.builtin_index = static_cast<BUILTIN_ROW**>(VMalloc(count * static_cast<std::int32_t>(sizeof(BUILTIN_ROW*))));
  std::copy(rows, rows + count, m.builtin_index);
  // std::sort leaves the order of equal names open. That is why the hash table asks search_index
  // for a duplicate's reference and does not choose a row of its own.
  std::sort(m.builtin_index, m.builtin_index + count,
            [](const BUILTIN_ROW* a, const BUILTIN_ROW* b) { return text_cmp_nocase(a->name, b->name) < 0; });
  // Comes after the sort, since it searches the sorted index. Run earlier, it would store wrong or
  // zero references.
  hash_index();
  g_index_generation = g_index_generation == std::numeric_limits<std::uint32_t>::max() ? 1 : g_index_generation + 1;
  return 1;
}

// Frees the two pointer arrays and empties the name table. The rows they point to are not freed:
// the core's rows are static and keep their handlers and timing counters. The next call that goes
// through attach builds the list again.
void mac_builtins_free() {
  MAC_INTERP& m = mac_interp;
  mem_free_null(&m.builtins);
  mem_free_null(&m.builtin_index);
  m.builtin_count = 0;
  g_names.slots.clear();
  // Clearing this together with the slots keeps the table from being matched with a later index
  // that happens to be allocated at the same address.
  g_names.index = nullptr;
  // The generation moves on here as well as in mac_builtin_sort_index, so a rebuild, which starts
  // by freeing, changes it twice. A caller should compare it for equality and not count the steps.
  g_index_generation = g_index_generation == std::numeric_limits<std::uint32_t>::max() ? 1 : g_index_generation + 1;
}

// References encode positions in the current list, so one kept from an earlier look-up is current
// only while this number is unchanged and nonzero. The 0 covers both a missing list and a name
// table made from another index.
std::uint32_t mac_builtin_index_generation() {
  const MAC_INTERP& m = mac_interp;
  return m.builtins && g_names.index == m.builtin_index ? g_index_generation : 0;
}

// The index is taken from the registry on first use: the registry assembles
// it at the end of the interface's start-up, after the interpreter was set up.
static void attach() {
  // A registry without functions leaves the list null, so the next use tries again.
  if (!mac_interp.builtins) mac_builtin_sort_index();
}

// The reference of a folded name, or 0.
static MAC_REF find_folded(const char* name, std::size_t length) {
  // Must come before the comparison below, because it may replace both the index and the name
  // table.
  attach();
  // The hash table is used only if it was made from the index now in force; otherwise the slower
  // binary search answers. A null name has nothing to hash and takes that way too.
  if (g_names.index != mac_interp.builtin_index || !name) return search_index(name);
  const NameSlot* slot = name_slot(name, length);
  // An empty slot has ref 0, so an unknown name and a missing table give the same answer.
  return slot ? slot->ref : 0;
}

MAC_REF mac_builtin_lookup(const char* name) {
  // The folding is done on a copy, so the caller's text is untouched and the error below shows the
  // name as it was written.
  std::string folded(name ? name : "");
  for (char& c : folded) c = static_cast<char>(text_to_lower(c));
  const MAC_REF ref = find_folded(name ? folded.c_str() : nullptr, folded.size());
  if (!ref) mac_set_error(MAC_ERR_UNKNOWN_FUNCTION, name);
  return ref;
}

// For callers that have folded the name already, which saves the copy. The folding must match
// text_to_lower, since the hash and the comparison are exact: a name with a capital left in it is
// not found. The length counts characters without the terminator.
MAC_REF mac_builtin_lookup_folded(const char* name, int length) {
  const MAC_REF ref = find_folded(name, static_cast<std::size_t>(length));
  if (!ref) mac_set_error(MAC_ERR_UNKNOWN_FUNCTION, name);
  return ref;
}

// Expects the function's reference on the value stack with count arguments above it. Both are
// taken off once the checks pass, and the handler's result is returned, not pushed. A call that
// fails a check returns 0 and leaves the stack depth as it was.
MAC_REF mac_builtin_call(int count) {
  attach();
  MAC_INTERP& m = mac_interp;
  // Position of the function's reference. With a depth of 5 and 2 arguments it is 2, and the
  // arguments are at 3 and 4. It is negative when the stack holds too little, which is tested
  // before it is used as an index.
  const int below = static_cast<int>(m.value_depth) - 1 - count;
  const MAC_REF fn = below >= 0 ? m.value_stack[below] : 0;
  // Undoes the packing of search_index. A zero reference gives -1, which the check below rejects.
  const std::int32_t index = fn / 8 - 1;
  // These conditions point to a broken stack or reference and not to a mistake in the macro's
  // arguments, so they are reported as an internal error without a function name.
  if (below < 0 || mac_ref_kind(fn) != MAC_KIND_BUILTIN || !m.builtins || index < 0 || index >= m.builtin_count) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  BUILTIN_ROW* row = m.builtins[index];
  if (!rule_accepts(row->arg_count, count)) {
    mac_set_error(MAC_ERR_ARG_COUNT, row->name);
    return 0;
  }
  // A minimum rule such as -3 has no upper limit, so this check is what keeps the copy below
  // within the args array.
  if (count > MAC_MAX_ARGS) {
    mac_set_error(MAC_ERR_TOO_MANY_ARGS, row->name);
    return 0;
  }
  // The arguments lie above the function's reference, which was read at below.
  MAC_REF args[MAC_MAX_ARGS];
  // A loop: most calls take one to three arguments.
  for (int i = 0; i < count; ++i) args[i] = m.value_stack[below + 1 + i];
  // The depth drops before the handler runs, so anything the handler evaluates may reuse these
  // stack places. The arguments are no longer read from there, as they were copied into args.
  m.value_depth = static_cast<std::uint8_t>(below);
  // In checking mode the handler is not run, so the call has no side effects; the number 1 stands
  // in for its result. The name and the argument count have been verified by this point.
  if (m.check_only) {
    const double one = 1;
    return mac_set_result(MAC_NUMBER, &one);
  }
  // A handler may itself lead to another built-in call. Keeping the outer row here lets g_current
  // name the right function again once the inner call returns.
  const BUILTIN_ROW* outer = g_current;
  g_current = row;
  const std::uint32_t start = mac_builtin_timing ? plat::ui().tick_count() : 0;
  const MAC_REF result = row->handler(row->code, count, args);
  if (mac_builtin_timing) {
    // zero[0] counts the calls and zero[1] adds up the elapsed ticks. A nested call's time is also
    // part of its caller's, so the sums of different rows overlap.
    ++row->zero[0];
    // The subtraction holds even when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010 it
    // gives 32.
    row->zero[1] += static_cast<std::int32_t>(plat::ui().tick_count() - start);
  }
  g_current = outer;
  return result;
}

const BUILTIN_ROW* mac_builtin_current() { return g_current; }

// Walks the list in registry order and returns the first row with the code, or null. The code is
// the handler's own number and not the position that a reference encodes, so the two must not be
// mixed up.
const char* mac_builtin_name(int code) {
  attach();
  const MAC_INTERP& m = mac_interp;
  for (std::int32_t i = 0; i < m.builtin_count; ++i)
    if (m.builtins[i]->code == code) return m.builtins[i]->name;
  return nullptr;
}

// Works on the static tables directly, so the optional table is changed too even when it is not
// registered. The code list must end with a negative number. The result is the number of rows
// changed; a code that no table has adds nothing, so a result below the list's length reveals a
// missing one.
int mac_builtin_set_handler(BuiltinHandler handler, const std::int16_t* codes) {
  int changed = 0;
  for (const CoreTable& t : kTables)
    for (std::int32_t i = 0; i < t.count; ++i)
      for (const std::int16_t* c = codes; *c >= 0; ++c)
        if (t.rows[i].code == *c) {
          // Has to come before the assignment. try_emplace does nothing if the row is already
          // recorded, so after two replacements the handler kept is still the first one and not
          // the one set in between.
          g_given_handlers.try_emplace(&t.rows[i], t.rows[i].handler);
          t.rows[i].handler = handler;
          ++changed;
        }
  return changed;
}

// Puts back the handlers the rows were built with. Emptying the record afterwards lets the next
// mac_builtin_set_handler note them anew.
void mac_builtin_handlers_restore() {
  for (const auto& [row, handler] : g_given_handlers) row->handler = handler;
  g_given_handlers.clear();
}

// Command 1388 switches timing on or off and leaves the collected figures alone; 1389 sets them to
// zero without changing the switch. Returns 1 when the command was one of these and 0 otherwise,
// so the caller can pass it on.
int mac_builtin_timing_command(std::int32_t menu_id) {
  if (menu_id == 1388) {
    mac_builtin_timing = !mac_builtin_timing;
    return 1;
  }
  if (menu_id != 1389) return 0;
  const MAC_INTERP& m = mac_interp;
  // Covers the rows in the current list; while no list has been built the count is 0 and nothing
  // is cleared.
  for (std::int32_t i = 0; i < m.builtin_count; ++i) m.builtins[i]->zero[0] = m.builtins[i]->zero[1] = 0;
  return 1;
}

// Tells whether the menu entry is to be shown as switched on. That applies to 1388 alone, as 1389
// is an action without a state.
int mac_builtin_switch_on(std::int32_t menu_id) { return menu_id == 1388 && mac_builtin_timing ? 1 : 0; }

const char* mac_builtin_holder_name(std::int32_t holder) {
  // The position in this list is the holder number, so the order must follow the holder constants.
  // Numbers outside 0 to 6 are given the first name.
  static const char* const kNames[] = {"Unknown", "Func_Z", "U_Calc", "Func_EVA", "Func_S", "Func_NB", "Application"};
  return holder >= 0 && holder < 7 ? kNames[holder] : kNames[0];
}

// Makes one line for each function in registry order, with fields separated by tabs: position from
// 1, name, code, holder and argument rule. With timing on, the call count and the ticks follow.
// For sin in first place the line is 1, sin, 0, U_Calc, 1.
std::vector<std::string> mac_builtin_listing() {
  attach();
  std::vector<std::string> lines;
  const MAC_INTERP& m = mac_interp;
  for (std::int32_t i = 0; i < m.builtin_count; ++i) {
    const BUILTIN_ROW* r = m.builtins[i];
    char line[160];
    char rule[16];
    // Turns the stored rule back into readable form, as rule_accepts interprets it: 2 is printed
    // as 2, and -3 as >=2.
    if (r->arg_count >= 0)
      std::snprintf(rule, sizeof rule, "%d", r->arg_count);
    else
      std::snprintf(rule, sizeof rule, ">=%d", -r->arg_count - 1);
    int n = std::snprintf(line, sizeof line, "%d\t%s\t%d\t%s\t%s", i + 1, r->name, r->code,
                          mac_builtin_holder_name(r->holder), rule);
    // Continues at the terminator of the text just written, with the room reduced by its length n,
    // so the timing fields extend the same line.
    if (mac_builtin_timing)
      std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "\t%d\t%d", r->zero[0], r->zero[1]);
    lines.emplace_back(line);
  }
  return lines;
}

// Placeholder for rows whose handler is set elsewhere. It shows a message with the name of the
// function being called and returns 0, so the call fails. The null test covers a direct call,
// outside mac_builtin_call, when no row is current.
int mac_builtin_not_yet(int, int, void*) {
  msg_show(5367, g_current ? g_current->name : nullptr, 0);
  mac_set_error(MAC_ERR_NONE, nullptr);
  return 0;
}

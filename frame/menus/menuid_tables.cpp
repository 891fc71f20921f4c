/*
 * Registers the frame's fixed menu commands with their default keys, then carries out the routine
 * ones and answers state questions about them. The menu command code calls the two registration
 * functions through frame_seams.menucmd; they walk constant row tables and turn each row's
 * MenuIdHook into a function pointer. Afterwards a chosen item reaches its routine by id, and a
 * menu being shown asks the item's hook. Work of other modules is reached through
 * frame_seams.menuid pointers, tested for null before each call. The named mode tables, the hook
 * list and the menucmd state seams must be in place before registration, because they are read at
 * that moment.
 */
#include "frame/menus/menuid_tables.h"


#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/command_panel.h"
#include "frame/commands/vocabulary.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/reg_gate.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "scene/undo/undo.h"

namespace {

// Flipped by 1316 and shown as the tick of both 1316 and 2223.
int menuid_visbox_on = 1;  // the visibility box (1316)
// The panel the next panel view command acts on, as a record id; 0 is none.
// menuid_set_context_panel sets it and menuid_panel_view_routine uses it up.
std::int32_t menuid_context_panel = 0;

constexpr int kNotBuilt = 5367;  // "not available in the program"
// A buffer passed with a caption query must hold this many bytes, the closing NUL included.
constexpr int kCaptionSize = 257;

// The text items of the always-active table, in registration order.
constexpr MENUID_TEXT_ROW kTextRows[] = {
    {1380, "done", 0x0011, H_NONE},
    {1381, ";", 0x0011, H_NONE},
    {2033, ";SaveUpdate ;New", 0x0001, H_NONE},
    {2002, ";SaveUpdate ;Open", 0x0001, H_NONE},
    {2133, ";append,,", 0x0001, H_NONE},
    {2001, ";save select", 0x0001, H_NO_OBJECTS},
    {2134, ";save all", 0x0001, H_NO_OBJECTS},
    {2097, ";save auto", 0x0001, H_UNCHANGED},
    {2152, ";browse", 0x0001, H_NONE},
    {2172, ";print", 0x0001, H_NONE},
    {2173, ";preprint", 0x0001, H_NONE},
    {2063, ";macro : ;", 0x0001, H_NONE},
    {2334, "'passzip", 0x0001, H_NONE},
    {2178, ";exp2d,,", 0x0001, H_NONE},
    {2179, ";exp3d,,", 0x0001, H_NONE},
    {2087, ";import,,", 0x0001, H_NONE},
    {2145, ";putreport", 0x0001, H_NONE},
    {2165, ";dBase", 0x0001, H_NONE},
    {2218, ";TED New", 0x0001, H_NONE},
    {2219, ";TED Open", 0x0001, H_NONE},
    {2000, ";SaveUpdate ;Quit", 0x0001, H_NONE},
    {2253, ";tools jcf new", 0x0001, H_NONE},
    {2254, ";tools jcf open", 0x0001, H_NONE},
    {2037, ";undo 1", 0x0001, H_VIEW},
    {2038, ";redo", 0x0001, H_VIEW},
    {2032, ";delete", 0x0001, H_NO_OBJECTS},
    {2255, ";delete wholly", 0x0001, H_NO_OBJECTS},
    {2010, ";move nocopy", 0x0001, H_NO_OBJECTS},
    {2091, ";move copy", 0x0001, H_NO_OBJECTS},
    {2099, ";move multicopy", 0x0001, H_NO_OBJECTS},
    {2210, ";move multi", 0x0001, H_NO_OBJECTS},
    {2243, ";pmove", 0x0001, H_UNDER_TWO},
    {2011, ";rotate nocopy", 0x0001, H_NO_OBJECTS},
    {2092, ";rotate copy", 0x0001, H_NO_OBJECTS},
    {2100, ";rotate multicopy", 0x0001, H_NO_OBJECTS},
    {2085, ";scale nocopy", 0x0001, H_NO_OBJECTS},
    {2093, ";scale copy", 0x0001, H_NO_OBJECTS},
    {2117, ";scale multi copy", 0x0001, H_NO_OBJECTS},
    {2086, ";mirror nocopy", 0x0001, H_NO_OBJECTS},
    {2094, ";mirror copy", 0x0001, H_NO_OBJECTS},
    {2244, ";bend", 0x0001, H_NO_OBJECTS},
    {2148, ";place", 0x0001, H_NO_OBJECTS},
    {2189, ";projection", 0x0001, H_NO_OBJECTS},
    {2128, ";setucs", 0x0001, H_NONE},
    {2068, ";trim auto", 0x0001, H_NO_OBJECTS},
    {2069, ";trim 2points", 0x0001, H_NO_OBJECTS},
    {2067, ";trim", 0x0001, H_NO_OBJECTS},
    {2066, ";break auto", 0x0001, H_NO_OBJECTS},
    {2065, ";break", 0x0001, H_NO_OBJECTS},
    {2096, ";spline edit", 0x0001, H_NO_OBJECTS},
    {2082, ";chprop tool", 0x0001, H_NO_OBJECTS},
    {2083, ";chprop not_tool", 0x0001, H_NO_OBJECTS},
    {2163, ";pedit", 0x0001, H_NO_OBJECTS},
    {2197, ";text edit", 0x0001, H_NO_OBJECTS},
    {2201, ";dimedit", 0x0001, H_NO_OBJECTS},
    {2191, ";editpath", 0x0001, H_NO_OBJECTS},
    {2205, ";ledit", 0x0001, H_NO_OBJECTS},
    {2028, ";scalecoeff", 0x0001, H_NO_OBJECTS},
    {2028, ";scalecoeff", 0x0001, H_NO_OBJECTS},  // registered twice
    {2095, ";scaleview", 0x0001, H_NO_OBJECTS},
    {2303, ";chamfer", 0x0001, H_NO_OBJECTS},
    {2306, ";fillet", 0x0001, H_NO_OBJECTS},
    {2333, ";moveadjacency", 0x0001, H_NO_OBJECTS},
    {2335, ";editobject", 0x0001, H_NO_OBJECTS},
    {2016, "'zoom window", 0x0001, H_NONE},
    {2026, "'zoom previous", 0x0001, H_NONE},
    {2029, "'zoom", 0x0001, H_NONE},
    {2021, "'zoom extents", 0x0001, H_NONE},
    {2025, "'zoom viewall extents", 0x0001, H_NONE},
    {2131, "'zoom window adjust", 0x0001, H_NONE},
    {2132, "'zoom window adjust extents", 0x0001, H_NONE},
    {2018, "'zoom all", 0x0001, H_NONE},
    {2022, "'zoom viewall all", 0x0001, H_NONE},
    {2023, "'zoom viewall 0.5", 0x0001, H_NONE},
    {2024, "'zoom viewall 1/0.5", 0x0001, H_NONE},
    {2019, "'zoom 0.5", 0x0001, H_NONE},
    {2020, "'zoom 1/.5", 0x0001, H_NONE},
    {2015, "'vport zoom,,", 0x0001, H_NONE},
    {2305, "'RendMode,,0", 0x0001, H_RENDER},
    {2304, "'RendMode,,1", 0x0001, H_RENDER},
    {2027, "'RendMode,,2", 0x0001, H_RENDER},
    {2012, "'redraw", 0x0001, H_NONE},
    {2174, "'redraw,,", 0x0001, H_NONE},
    {2176, "'redraw all", 0x0001, H_NONE},
    {2013, "'regen", 0x0001, H_NONE},
    {2175, "'regen,,", 0x0001, H_NONE},
    {2177, "'regen all", 0x0001, H_NONE},
    {2147, "'renew", 0x0001, H_NONE},
    {2080, "'vport scheme,,", 0x0001, H_NONE},
    {2017, "'dpan", 0x0001, H_NONE},
    {2180, "'dzoom", 0x0001, H_NONE},
    {2164, "'dview", 0x0001, H_NONE},
    {2330, "'dview switch;", 0x0001, H_NONE},
    {2039, ";view reper", 0x0001, H_NONE},
    {2040, ";view", 0x0001, H_NONE},
    {2041, ";view cartesian none gcs 0,1,0 done", 0x0001, H_NONE},
    {2042, ";view cartesian none gcs 1,0,0 done", 0x0001, H_NONE},
    {2043, ";view cartesian none gcs 0,0,1 done", 0x0001, H_NONE},
    {2044, ";view cartesian none gcs 0,-1,0 done", 0x0001, H_NONE},
    {2045, ";view cartesian none gcs -1,0,0 done", 0x0001, H_NONE},
    {2046, ";view cartesian none gcs 0,0,-1 done", 0x0001, H_NONE},
    {2047, ";view cartesian none gcs 1,1,1 done", 0x0001, H_NONE},
    {2048, ";view cartesian none gcs .87,.33,.38 done", 0x0001, H_NONE},
    {2098, ";view cartesian none gcs .33,.87,.38 done", 0x0001, H_NONE},
    {2081, ";view perspective", 0x0001, H_NONE},
    {2118, ";view arrow", 0x0001, H_NONE},
    {2119, ";view edit", 0x0001, H_NONE},
    {2120, ";view user", 0x0001, H_NONE},
    {2121, ";view user cartesian none ucs 0,1,0 done", 0x0001, H_NONE},
    {2122, ";view user cartesian none ucs 1,0,0 done", 0x0001, H_NONE},
    {2123, ";view user cartesian none ucs 0,0,1 done", 0x0001, H_NONE},
    {2124, ";view user cartesian none ucs 0,-1,0 done", 0x0001, H_NONE},
    {2125, ";view user cartesian none ucs -1,0,0 done", 0x0001, H_NONE},
    {2126, ";view user cartesian none ucs 0,0,-1 done", 0x0001, H_NONE},
    {2144, ";view user cartesian none ucs 1,1,1 done", 0x0001, H_NONE},
    {2136, ";view user cartesian none ucs .87,.33,.38 done", 0x0001, H_NONE},
    {2137, ";view user cartesian none ucs .33,.87,.38 done", 0x0001, H_NONE},
    {2049, ";epure", 0x0001, H_NONE},
    {2034, ";hide", 0x0001, H_VIEW},
    {2187, ";look auto", 0x0001, H_NONE},
    {2207, ";look", 0x0001, H_NONE},
    {2208, ";lookback", 0x0001, H_NONE},
    {2331, ";View Save,,", 0x0001, H_NONE},
    {2332, ";View Restore,,", 0x0001, H_NONE},
    {2003, ";point", 0x0001, H_NONE},
    {2004, ";line", 0x0001, H_NONE},
    {2079, ";arc", 0x0001, H_NONE},
    {2238, ";arcs_spl", 0x0001, H_NONE},
    {2240, ";arcs_path", 0x0001, H_NONE},
    {2005, ";circle", 0x0001, H_NONE},
    {2073, ";spline", 0x0001, H_NONE},
    {2239, ";spline bypath", 0x0001, H_NONE},
    {2190, ";epath", 0x0001, H_NO_OBJECTS},
    {2349, ";PolyEquidistant", 0x0001, H_NO_OBJECTS},
    {2307, ";pline", 0x0001, H_NONE},
    {2143, ";rectangle", 0x0001, H_NONE},
    {2157, ";polygon", 0x0001, H_NONE},
    {2006, ";box", 0x0001, H_NONE},
    {2007, ";cylinder", 0x0001, H_NONE},
    {2008, ";cone", 0x0001, H_NONE},
    {2009, ";sphere", 0x0001, H_NONE},
    {2070, ";torus", 0x0001, H_NONE},
    {2160, ";prism", 0x0001, H_NONE},
    {2161, ";pyramid", 0x0001, H_NONE},
    {2166, ";elipsoid", 0x0001, H_NONE},
    {2168, ";sphband", 0x0001, H_NONE},
    {2074, ";revolve", 0x0001, H_NO_OBJECTS},
    {2075, ";extrusion", 0x0001, H_NO_OBJECTS},
    {2076, ";screw", 0x0001, H_NO_OBJECTS},
    {2077, ";pipe", 0x0001, H_UNDER_TWO},
    {2340, ";SwungSurf", 0x0001, H_UNDER_TWO},
    {2108, ";mesh", 0x0001, H_NONE},
    {2109, ";skin", 0x0001, H_UNDER_TWO},
    {2167, ";blend", 0x0001, H_UNDER_TWO},
    {2146, ";face", 0x0001, H_NO_OBJECTS},
    {2110, ";sew", 0x0001, H_NO_OBJECTS},
    {2181, ";coons : ,,", 0x0001, H_UNDER_TWO},
    {2182, ";ruled : ,,", 0x0001, H_NO_OBJECTS},
    {2215, ";esurf", 0x0001, H_NO_OBJECTS},
    {2192, ";ptint", 0x0001, H_UNDER_TWO},
    {2050, ";boolean line", 0x0001, H_UNDER_TWO},
    {2051, ";boolean inter", 0x0001, H_UNDER_TWO},
    {2052, ";boolean union", 0x0001, H_UNDER_TWO},
    {2053, ";boolean sub", 0x0001, H_UNDER_TWO},
    {2318, ";cut", 0x0001, H_NO_OBJECTS},
    {2130, ";cut cut", 0x0001, H_NO_OBJECTS},
    {2088, ";check", 0x0001, H_NO_OBJECTS},
    {2346, ";polybool inter", 0x0001, H_UNDER_TWO},
    {2347, ";polybool union", 0x0001, H_UNDER_TWO},
    {2348, ";polybool sub", 0x0001, H_UNDER_TWO},
    {2158, ";text string", 0x0001, H_NONE},
    {2193, ";ldim", 0x0001, H_NONE},
    {2194, ";adim", 0x0001, H_NONE},
    {2195, ";rdim", 0x0001, H_NONE},
    {2196, ";ddim", 0x0001, H_NONE},
    {2188, ";hatch", 0x0001, H_NO_OBJECTS},
    {2341, ";Note", 0x0001, H_NONE},
    {2351, ";dimgroup", 0x0001, H_NO_OBJECTS},
    {2030, ";group", 0x0001, H_NO_OBJECTS},
    {2058, ";add", 0x0001, H_NO_OBJECTS},
    {2059, ";extract", 0x0001, H_NO_OBJECTS},
    {2031, ";explode", 0x0001, H_NO_OBJECTS},
    {2071, ";path", 0x0001, H_NO_OBJECTS},
    {2089, ";block", 0x0001, H_NO_OBJECTS},
    {2169, ";frame", 0x0001, H_NO_OBJECTS},
    {2090, ";insert,,", 0x0001, H_NO_BLOCKS},
    {2060, ";chprop color : ,,", 0x0001, H_NO_OBJECTS},
    {2202, ";chprop ltype", 0x0001, H_NO_OBJECTS},
    {2227, ";chprop grfcoeff", 0x0001, H_NO_OBJECTS},
    {2203, ";chprop lwidth", 0x0001, H_NO_OBJECTS},
    {2220, ";chprop layer", 0x0001, H_NO_OBJECTS},
    {2061, ";chprop box", 0x0001, H_NO_OBJECTS},
    {2102, ";chprop frame", 0x0001, H_NO_OBJECTS},
    {2311, ";chprop renderframe", 0x0001, H_NO_OBJECTS},
    {2312, ";chprop norenderframe", 0x0001, H_NO_OBJECTS},
    {2062, ";chprop normal", 0x0001, H_NO_OBJECTS},
    {2056, ";invisible", 0x0001, H_NO_OBJECTS},
    {2313, ";invisible rendervport", 0x0001, H_NO_OBJECTS},
    {2314, ";invisible norendervport", 0x0001, H_NO_OBJECTS},
    {2057, ";visible", 0x0001, H_NO_OBJECTS},
    {2315, ";visible rendervport", 0x0001, H_NO_OBJECTS},
    {2316, ";visible norendervport", 0x0001, H_NO_OBJECTS},
    {2250, ";Chprop Mapping", 0x0001, H_NO_OBJECTS},
    {2325, ";Chprop MapByOrg", 0x0001, H_NO_OBJECTS},
    {2328, ";Chprop MapByDropper", 0x0001, H_NO_OBJECTS},
    {2329, ";Chprop TexCrd", 0x0001, H_NO_OBJECTS},
    {2324, ";BRepMapper", 0x0001, H_NO_OBJECTS},
    {2104, ";coordinate", 0x0001, H_NONE},
    {2105, ";distance", 0x0001, H_NONE},
    {2155, ";clength", 0x0001, H_NO_OBJECTS},
    {2106, ";angle", 0x0001, H_NONE},
    {2156, ";vangle", 0x0001, H_NO_OBJECTS},
    {2107, ";mix", 0x0001, H_NO_OBJECTS},
    {2129, ";square", 0x0001, H_NO_OBJECTS},
    {2209, ";amass", 0x0001, H_NO_OBJECTS},
    {2154, ";objtype", 0x0001, H_NO_OBJECTS},
    {2153, ";objident", 0x0001, H_NO_OBJECTS},
    {2350, ";ObjectsTree", 0x0001, H_NO_OBJECTS},
    {2112, ";camera create", 0x0001, H_NONE},
    {2113, ";camera edit", 0x0001, H_NO_CAMERA},
    {2114, ";camera on", 0x0001, H_NO_CAMERA},
    {2115, ";camera off", 0x0001, H_NO_CAMERA},
    {2116, ";camera delete", 0x0001, H_NO_CAMERA},
    {2138, ";attribute list", 0x0001, H_NONE},
    {2139, ";attrobj attach list", 0x0001, H_NONE},
    {2150, ";attrobj copy : list", 0x0001, H_NONE},
    {2142, ";attrobj edit : all", 0x0001, H_NONE},
    {2327, ";attrobj edittree", 0x0001, H_NO_OBJECTS},
    {2149, ";attrobj delete : list", 0x0001, H_NONE},
    {2140, ";attrinfo info", 0x0001, H_NONE},
    {2326, ";attrobj infotree", 0x0001, H_NO_OBJECTS},
    {2211, ";protoobj add", 0x0001, H_NONE},
    {2212, ";protoobj edit", 0x0001, H_NO_OBJECTS},
    {2300, ";protoobj2 add", 0x0001, H_NONE},
    {2301, ";protoobj2 edit", 0x0001, H_NO_OBJECTS},
    {2014, "'color,,", 0x0001, H_COLOUR},
    {2199, "'ltype", 0x0001, H_NONE},
    {2204, "'maxspace", 0x0001, H_VIEW},
    {2064, "'bpoint", 0x0001, H_NONE},
    {2135, ";comment,,", 0x0001, H_NONE},
    {2084, "'crdpar", 0x0001, H_NONE},
    {2336, "'Osnap AutoSnap", 0x0001, H_NONE},
    {2337, "'Osnap None", 0x0001, H_NONE},
    {2338, "'Osnap,,", 0x0001, H_NONE},
    {2035, "'switch,,", 0x0001, H_NONE},
    {2078, ";stdisplay,,", 0x0001, H_NONE},
    {2055, ";approximation,,", 0x0001, H_NONE},
    {2127, ";viewpar", 0x0001, H_NONE},
    {2159, ";style list", 0x0001, H_NONE},
    {2198, ";dimpar", 0x0001, H_NONE},
    {2036, ";undo,,", 0x0001, H_NONE},
    {2054, "'status", 0x0001, H_NONE},
    {2101, ";config", 0x0001, H_NONE},
    {2151, ";rconfig", 0x0001, H_NONE},
    {2216, ";options 0", 0x0001, H_NONE},
    {2217, ";options 5", 0x0001, H_NONE},
    {2200, "'lwidth", 0x0001, H_NONE},
    {2206, ";journal", 0x0001, H_NONE},
    {2213, ";umenu name", 0x0001, H_NONE},
    {2170, ";bgcolor,,", 0x0001, H_NONE},
    {2221, ";layers set : ;", 0x0001, H_NONE},
    {2222, ";layers", 0x0001, H_NONE},
    {2223, ";visbox switch;", 0x0001, H_VIEW},
    {2224, ";visbox visbox : ;", 0x0001, H_NONE},
    {2226, "'grfcoeff", 0x0001, H_NONE},
    {2252, "'valcoeff", 0x0001, H_NONE},
    {2228, ";SaveUpdate ;mru 1", 0x0001, H_NONE},
    {2229, ";SaveUpdate ;mru 2", 0x0001, H_NONE},
    {2230, ";SaveUpdate ;mru 3", 0x0001, H_NONE},
    {2231, ";SaveUpdate ;mru 4", 0x0001, H_NONE},
    {2232, ";SaveUpdate ;mru 5", 0x0001, H_NONE},
    {2233, ";SaveUpdate ;mru 6", 0x0001, H_NONE},
    {2234, ";SaveUpdate ;mru 7", 0x0001, H_NONE},
    {2235, ";SaveUpdate ;mru 8", 0x0001, H_NONE},
    {2236, ";SaveUpdate ;mru 9", 0x0001, H_NONE},
    {2237, ";hatch edit", 0x0001, H_NO_OBJECTS},
    {2241, ";language", 0x0001, H_NONE},
    {2242, ";script_edit", 0x0001, H_NONE},
    {2245, ";wakeup switch;", 0x0001, H_NONE},
    {2302, ";corebase proto", 0x0001, H_NONE},
    {2251, ";RendByAttr", 0x0001, H_NO_OBJECTS},
    {2308, ";MatTable;", 0x0001, H_NONE},
    {2309, ";LightByAttr", 0x0001, H_NO_OBJECTS},
    {2310, ";Photo", 0x0001, H_NO_OBJECTS},
    {2317, ";corebase template", 0x0001, H_NONE},
    {2319, ";Light Point", 0x0001, H_NONE},
    {2320, ";Light Direct", 0x0001, H_NONE},
    {2321, ";Light Spot", 0x0001, H_NONE},
    {2322, ";LightEdit", 0x0001, H_NO_OBJECTS},
    {2323, "'DnmLight", 0x0001, H_LIGHT},
    {2342, ";Preware List", 0x0001, H_NONE},
    {2343, ";Preware Edit", 0x0001, H_PREPARED},
    {2344, ";Preware MapByPreware", 0x0001, H_PREPARED},
    {2345, ";Preware Add", 0x0001, H_PREPARED},
    {2256, ";mrm 1", 0x0001, H_NONE},
    {2257, ";mrm 2", 0x0001, H_NONE},
    {2258, ";mrm 3", 0x0001, H_NONE},
    {2259, ";mrm 4", 0x0001, H_NONE},
    {2260, ";mrm 5", 0x0001, H_NONE},
    {2261, ";mrm 6", 0x0001, H_NONE},
    {2262, ";mrm 7", 0x0001, H_NONE},
    {2263, ";mrm 8", 0x0001, H_NONE},
    {2264, ";mrm 9", 0x0001, H_NONE},
    {2072, ";mill", 0x0011, H_NO_OBJECTS},
    {2111, ";equidistant", 0x0011, H_NO_OBJECTS},
};

// One chord may stand for several ids that live in different tables: Ctrl+A belongs to 1309 of the
// always-active table, 1500 of table 6028 and 1555 of table 6110. Each string must be one that
// plat::key_chord_parse accepts, as a refused one ends the program at registration.
constexpr MENUID_KEY_ROW kDefaultKeys[] = {
    {1300, "Ctrl+Q"},
    {1320, "Shift+F4"},
    {1321, "Shift+F6"},
    {1322, "Shift+F5"},
    {1205, "Ctrl+F5"},
    {1324, "Ctrl+F6"},
    {1325, "Ctrl+Shift+F6"},
    {1332, "F1"},
    {1333, "Shift+F1"},
    {2172, "Ctrl+P"},
    {2173, "Ctrl+Shift+P"},
    {2037, "Ctrl+U"},
    {2038, "Ctrl+R"},
    {2032, "Ctrl+D"},
    {2016, "Ctrl+Z"},
    {2026, "Ctrl+X"},
    {2147, "Ctrl+Shift+W"},
    {2034, "Ctrl+Shift+H"},
    {2084, "Ctrl+S"},
    {2305, "Ctrl+F"},
    {2304, "Ctrl+H"},
    {2027, "Ctrl+V"},
    {2323, "Tab"},
    {1309, "Ctrl+A"},
    {1310, "Ctrl+L"},
    {1311, "Ctrl+Shift+L"},
    {1312, "Ctrl+Num+"},
    {1313, "Ctrl+Num-"},
    {2216, "F9"},
    {2350, "F10"},
    {2204, "F11"},
    {2135, "Alt+Enter"},
    {1500, "Ctrl+A"},
    {1501, "Ctrl+D"},
    {1502, "Ctrl+I"},
    {1503, "Alt+Up"},
    {1504, "Alt+Down"},
    {1505, "Alt+Left"},
    {1506, "Alt+Right"},
    {1602, "Up"},
    {1603, "Down"},
    {1604, "Left"},
    {1605, "Right"},
    {1606, "PageUp"},
    {1607, "PageDown"},
    {1608, "Home"},
    {1609, "End"},
    {1610, "Ctrl+Home"},
    {1611, "Ctrl+End"},
    {1622, "Shift+Up"},
    {1623, "Shift+Down"},
    {1624, "Shift+Left"},
    {1625, "Shift+Right"},
    {1626, "Shift+PageUp"},
    {1627, "Shift+PageDown"},
    {1628, "Shift+Home"},
    {1629, "Shift+End"},
    {1630, "Ctrl+Shift+Home"},
    {1621, "Ctrl+Shift+End"},
    {1641, "Ins"},
    {1642, "Enter"},
    {1643, "Ctrl+C"},
    {1644, "Ctrl+L"},
    {1645, "Del"},
    {1646, "Backspace"},
    {1647, "Ctrl+V"},
    {1648, "Ctrl+Z"},
    {1649, "Ctrl+Y"},
    {1659, "Ctrl+X"},
    {1650, "Ctrl+N"},
    {1651, "Ctrl+O"},
    {1652, "Ctrl+S"},
    {1655, "Ctrl+P"},
    {1557, "Ctrl+P"},
    {1555, "Ctrl+A"},
    {1556, "Ctrl+W"},
    {1569, "Ctrl+I"},
    {1570, "Ctrl+O"},
    {1553, "PageUp"},
    {1552, "PageDown"},
    {2033, "Ctrl+N"},
    {2002, "Ctrl+O"},
    {2133, "Ctrl+Shift+O"},
    {2152, "Ctrl+W"},
    {2134, "Ctrl+Shift+S"},
    {2087, "Ctrl+I"},
    {2178, "Ctrl+Shift+E"},
    {2179, "Ctrl+E"},
    {2000, "Alt+F4"},
};

// A routine item of the always-active table.
struct RoutineRow {
  // Both ends are included: 1320 to 1326 makes seven items, which share the flags, routine and
  // hook of the row.
  std::int32_t first, last;
  std::uint16_t flags;
  // May be null; the item is then registered without a routine.
  MenuRoutineFn routine;
  MenuIdHook hook;
};

// This and the next two adapt handlers that take a signed id to the unsigned one of MenuRoutineFn.
void frame_routine(std::uint32_t id) { frame_close_command(static_cast<std::int32_t>(id)); }
void window_list_routine(std::uint32_t id) { frame_window_command(static_cast<std::int32_t>(id)); }
void help_routine(std::uint32_t id) { frame_help_command(static_cast<std::int32_t>(id)); }

// A routine of work not built yet: message 5367 with the item's status text.
void not_built(std::uint32_t id) {
  char status[PANEL_TEXT_BUFFER];
  menucmd_status_text_by_id(0xFFFFFFFFu, 1, static_cast<std::int32_t>(id), status, sizeof status);
  msg_show(kNotBuilt, status, 1);
}

// The pattern of the next routines too: the seam does the work once its module has filled it, and
// until then the user gets the not-built message instead of a silent menu item.
void navigation_routine(std::uint32_t id) {
  if (frame_seams.menuid.view_navigation) frame_seams.menuid.view_navigation(id);
  else not_built(id);
}
void organiser_routine(std::uint32_t id) {
  if (frame_seams.menuid.material_organiser) frame_seams.menuid.material_organiser(id);
  else not_built(id);
}
void developer_routine(std::uint32_t id) {
  if (frame_seams.menuid.developer_command) frame_seams.menuid.developer_command(id);
  else not_built(id);
}
// One command leads here, so the seam takes no id; the id serves the message alone.
void upgrade_editor_routine(std::uint32_t id) {
  if (frame_seams.menuid.upgrade_editor) frame_seams.menuid.upgrade_editor();
  else not_built(id);
}
void timing_routine(std::uint32_t id) {
  if (frame_seams.menuid.timing_command) frame_seams.menuid.timing_command(static_cast<std::int32_t>(id));
  else not_built(id);
}

// Registered under mask 0 in this order. An id added to a row also needs a case in the routine it
// names: 1351 to 1362, for instance, are all told apart inside menuid_panel_view_routine, and an
// id without a case there does nothing.
constexpr RoutineRow kRoutineRows[] = {
    {1300, 1300, 0x0002, &frame_routine, H_VIEW},
    {1302, 1302, 0x0002, &frame_routine, H_VIEW},
    {1320, 1326, 0x0002, &window_list_routine, H_WINDOW_LIST},
    {1050, 1050, 0x0002, &window_list_routine, H_WINDOW_LIST},
    {1100, 1100, 0x0002, &window_list_routine, H_WINDOW_LIST},
    {1150, 1150, 0x0002, &window_list_routine, H_WINDOW_LIST},
    {1201, 1205, 0x0002, &window_list_routine, H_WINDOW_LIST},
    {1020, 1028, 0x0002, &window_list_routine, H_WINDOW_LIST},
    {1206, 1206, 0x0002, &window_list_routine, H_WINDOW_LIST},
    {1320, 1320, 0x0002, &window_list_routine, H_WINDOW_LIST},  // added twice
    {1009, 1009, 0x0002, nullptr, H_NONE},
    {1330, 1336, 0x0002, &help_routine, H_NONE},
    {1363, 1363, 0x0002, &menuid_panel_view_routine, H_NONE},
    {1351, 1362, 0x0012, &menuid_panel_view_routine, H_PANEL_VIEW},
    {1350, 1350, 0x0012, &menuid_panel_view_routine, H_PANEL_VIEW},
    {1364, 1364, 0x0012, &menuid_panel_view_routine, H_VIEW},
    {1340, 1342, 0x0022, &menuid_customise_routine, H_NONE},
    {1305, 1305, 0x0012, nullptr, H_NONE},
    {1317, 1317, 0x0012, nullptr, H_NONE},
    {1306, 1306, 0x0012, nullptr, H_NONE},
    {1315, 1315, 0x0012, nullptr, H_NONE},
    {1308, 1308, 0x0002, &menuid_view_routine, H_VIEW},
    {1307, 1307, 0x0002, &menuid_view_routine, H_VIEW},
    {1314, 1314, 0x0002, &menuid_view_routine, H_VIEW},
    {1370, 1370, 0x0002, &menuid_view_routine, H_VIEW},
    {1316, 1316, 0x0082, &menuid_view_routine, H_VIEW},
    {1309, 1309, 0x0002, &navigation_routine, H_VIEW},
    {1310, 1313, 0x0002, &navigation_routine, H_NONE},
    {1319, 1319, 0x00A2, &organiser_routine, H_NONE},
    {1318, 1318, 0x00A2, &navigation_routine, H_NONE},
    {1378, 1379, 0x0002, nullptr, H_NONE},
};

// Added to the same table as the rows above, but just when developer mode is on at registration;
// switching it on later does not add them through this code.
constexpr RoutineRow kDeveloperRows[] = {
    {1382, 1382, 0x0012, nullptr, H_NONE},
    {1383, 1383, 0x0012, &menuid_view_routine, H_NONE},
    {1384, 1384, 0x0012, &developer_routine, H_NONE},
    {1385, 1386, 0x0012, &developer_routine, H_RENDER},
    {1387, 1387, 0x0012, &upgrade_editor_routine, H_NONE},
    {1388, 1388, 0x0012, &timing_routine, H_VIEW},
    {1389, 1389, 0x0012, &timing_routine, H_NONE},
};

// The forwarding items of the mode tables: ranges in registration order.
struct ForwardRow {
  std::int32_t table_name;  // the text id that names the table
  std::int32_t first, last;
  std::uint16_t flags;
  MenuIdHook hook;
};
// These items have neither a text nor a routine of their own: they are registered with a null
// pointer, under the mask of the table the row names. Their hooks pass state questions on to the
// child_state seam.
constexpr ForwardRow kForwardRows[] = {
    {6028, 1500, 1514, 0x0006, H_EDITOR},      {6028, 1520, 1521, 0x0006, H_EDITOR},
    {6028, 1515, 1519, 0x0006, H_EDITOR},      {6110, 1550, 1553, 0x0006, H_PREVIEW},
    {6110, 1554, 1554, 0x0016, H_PREVIEW},     {6110, 1555, 1570, 0x0006, H_PREVIEW},
    {6110, 1572, 1572, 0x0006, H_PREVIEW},     {6110, 1571, 1571, 0x0006, H_PREVIEW},
    {6120, 1650, 1657, 0x0006, H_TEXT_EDITOR}, {6120, 1602, 1611, 0x0046, H_TEXT_EDITOR},
    {6120, 1622, 1630, 0x0046, H_TEXT_EDITOR}, {6120, 1621, 1621, 0x0046, H_TEXT_EDITOR},
    {6120, 1641, 1643, 0x0046, H_TEXT_EDITOR}, {6120, 1659, 1659, 0x0046, H_TEXT_EDITOR},
    {6120, 1647, 1647, 0x0046, H_TEXT_EDITOR}, {6120, 1658, 1658, 0x0046, H_TEXT_EDITOR},
    {6120, 1644, 1646, 0x0046, H_TEXT_EDITOR}, {6120, 1648, 1649, 0x0046, H_TEXT_EDITOR},
};

// Finds a table's mask by the text id of its name, as the masks are given out elsewhere. A name
// that is not found is a registration error that ends the program; no value is returned after the
// call, so sys_fatal_error must not come back.
std::uint32_t table_mask_named(std::int32_t name_id) {
  for (int n = 0; n < menucmd_table_count(); ++n)
    if (const MENUCMD_TABLE* t = menucmd_table_at(n); t && t->name_id == name_id) return t->mask;
  sys_fatal_error(FATAL_REGISTRATION, nullptr);
}

// Looks up a state routine in the registered hook list, whose entries are linked by record id with
// 0 as the end. An empty list, a broken link or an unknown id gives null, and the item is then
// registered like one with H_NONE.
MenuStateHook hook_entry_routine(std::int32_t hook_id) {
  const BLIST_HEAD* hooks = panel_list(PANEL_LIST_HOOKS);
  for (std::int32_t i = hooks ? hooks->first : 0; i;) {
    const HOOK_ENTRY* e = panel_rec<HOOK_ENTRY>(i);
    if (!e) break;
    if (e->hook_id == hook_id) return e->hook;
    i = e->next;
  }
  return nullptr;
}

// Without the seam the answer is 0, the hooks' way of saying that they have nothing to add for
// this query.
int child_state_hook(int q, std::int32_t id, std::uint16_t* s, std::intptr_t a, std::intptr_t b) {
  return frame_seams.menuid.child_state ? frame_seams.menuid.child_state(q, id, s, a, b) : 0;
}
// Three hooks, one per window kind, that ask the window's own state.
int editor_hook(int q, std::int32_t id, std::uint16_t* s, std::intptr_t a, std::intptr_t b) {
  return child_state_hook(q, id, s, a, b);
}
int preview_hook(int q, std::int32_t id, std::uint16_t* s, std::intptr_t a, std::intptr_t b) {
  return child_state_hook(q, id, s, a, b);
}
int text_editor_hook(int q, std::int32_t id, std::uint16_t* s, std::intptr_t a, std::intptr_t b) {
  return child_state_hook(q, id, s, a, b);
}

// A seam that is not filled counts as 0, so the states built on it read as off: dynamic_mode()
// gives 0, no mode running, until its module is installed.
int ask(int (*state)()) { return state ? state() : 0; }
int dynamic_mode() { return ask(frame_seams.menuid.dynamic_view_mode); }
int switch_on(std::int32_t id) { return frame_seams.menuid.switch_on ? frame_seams.menuid.switch_on(id) : 0; }

// The dynamic view mode each of 1307, 1308, 1314 stands for; 0 none.
int mode_of(std::int32_t id) { return id == 1307 ? 1 : id == 1308 ? 2 : id == 1314 ? 3 : 0; }

// Runs another command by its id as if the main window had received it. Routine items use this to
// start text items: sending 2017 runs "'dpan".
void send_frame_command(std::int32_t id) {
  frame_on_command(static_cast<std::uint32_t>(id), plat::ui().main_window());
}

// The query passes its buffer as an integer. A null one is skipped, while the callers still report
// the query as answered; a longer text is cut to 256 characters and a NUL.
void copy_caption(std::intptr_t buffer, int text_id) {
  if (buffer) std::snprintf(reinterpret_cast<char*>(buffer), kCaptionSize, "%s", txt_load(text_id));
}

// Flips the bit and leaves the others alone: 0x0130 with bit 0x0010 becomes 0x0120, and a second
// call restores it.
void toggle(PANEL& p, std::uint16_t bit) { p.placement ^= bit; }

// The panel's entries in the window kinds' panel menus.
void hide_in_panel_menus(std::int32_t panel) {
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  // The outer loop walks the window kinds, the inner one each kind's dock entries; both follow
  // record ids and stop at 0 or at a record that cannot be found.
  for (std::int32_t k = kinds ? kinds->first : 0; k;) {
    WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(k);
    if (!kind) break;
    for (std::int32_t d = kind->docks.first; d;) {
      DOCK_ENTRY* dock = panel_rec<DOCK_ENTRY>(d);
      if (!dock) break;
      // The search goes on after a match, so the panel is marked under every window kind that
      // lists it. The bit is set here and not flipped: a repeated call changes nothing.
      if (dock->panel == panel) dock->flags |= 0x2000;
      d = dock->next;
    }
    k = kind->next;
  }
}

// The toolbar of the one panel is brought up to date before the rebuild, which takes no panel.
// Hiding a panel's menu entries passes false, since the panel record itself has not changed.
void after_panel_change(std::int32_t panel, bool toolbar) {
  if (toolbar && frame_seams.menuid.toolbar_update) frame_seams.menuid.toolbar_update(panel);
  if (frame_seams.menuid.panels_rebuild) frame_seams.menuid.panels_rebuild();
}

}  // namespace

// Turns a row's hook name into the function to register. The answer is a snapshot: the hook list
// and the two menucmd seams are read now, so an entry or seam filled after registration does not
// reach items already registered. Null means an item without a hook, which is also the result for
// a hook id missing from the list.
MenuStateHook menuid_hook(MenuIdHook hook) {
  switch (hook) {
    case H_NONE: return nullptr;
    case H_NO_OBJECTS: return hook_entry_routine(6017);
    case H_UNDER_TWO: return hook_entry_routine(6018);
    case H_UNCHANGED: return hook_entry_routine(6019);
    case H_NO_CAMERA: return hook_entry_routine(6020);
    case H_NO_BLOCKS: return hook_entry_routine(6021);
    case H_VIEW: return &menuid_view_hook;
    case H_RENDER: return &menuid_render_hook;
    case H_PREPARED: return &menuid_prepared_hook;
    case H_COLOUR: return &menuid_colour_hook;
    case H_LIGHT: return &light_menu_state;
    case H_WINDOW_LIST: return frame_seams.menucmd.window_list_state;
    case H_PANEL_VIEW: return frame_seams.menucmd.panel_view_state;
    case H_EDITOR: return &editor_hook;
    case H_PREVIEW: return &preview_hook;
    case H_TEXT_EDITOR: return &text_editor_hook;
  }
  // The switch has no default, so an enumerator added without a case ends up here and its items
  // silently get no hook.
  return nullptr;
}

// The caller gets the constant table itself, valid for the whole run and not to be freed; count
// must not be null.
const MENUID_TEXT_ROW* menuid_text_rows(int* count) {
  *count = static_cast<int>(std::size(kTextRows));
  return kTextRows;
}

const MENUID_KEY_ROW* menuid_default_keys(int* count) {
  *count = static_cast<int>(std::size(kDefaultKeys));
  return kDefaultKeys;
}

bool menuid_is_frame_id(std::int32_t id) {
  // All ends are included: 1009 belongs, 1010 does not. The last range equals
  // MENUFILE_USER_ID_FIRST to MENUFILE_USER_ID_LAST, the ids given to user items, and has to move
  // with them.
  return (id >= 1000 && id <= 1009) || (id >= 1260 && id <= 1279) || (id >= 18000 && id <= 19900);
}

// Fills the always-active table (mask 0) with routine and text items, then the mode tables with
// forwarding items. The last argument's meaning differs by kind: a routine's address for rows with
// flag 0x0002, a command text for rows with 0x0001, null for the forwarding rows with 0x0004.
// Flags and pointer therefore have to be changed together.
void menuid_register_tables() {
  auto add_routines = [](const RoutineRow* rows, std::size_t n) {
    // Each id of a range becomes an item of its own; the routine travels as an untyped pointer and
    // has to be cast back to MenuRoutineFn before it is called.
    for (std::size_t r = 0; r < n; ++r)
      for (std::int32_t id = rows[r].first; id <= rows[r].last; ++id)
        menucmd_add_text_item(0, id, rows[r].flags, menuid_hook(rows[r].hook),
                              reinterpret_cast<const void*>(rows[r].routine));
  };
  add_routines(kRoutineRows, std::size(kRoutineRows));
  // The texts are literals in a constant table, so their pointers stay valid however long the
  // items keep them.
  for (const MENUID_TEXT_ROW& row : kTextRows) menucmd_add_text_item(0, row.id, row.flags, menuid_hook(row.hook), row.text);
  for (const ForwardRow& row : kForwardRows) {
    // The named table must already exist at this point, or registration ends in a fatal error.
    const std::uint32_t mask = table_mask_named(row.table_name);
    for (std::int32_t id = row.first; id <= row.last; ++id)
      menucmd_add_text_item(mask, id, row.flags, menuid_hook(row.hook), nullptr);
  }
  // Read once, after the other items are in place.
  if (cmd_developer_mode_value()) add_routines(kDeveloperRows, std::size(kDeveloperRows));
}

void menuid_register_default_keys() {
  for (const MENUID_KEY_ROW& row : kDefaultKeys) {
    plat::KeyChord key;
    // A misspelt key in the table stops the program at start, so it shows up at once and not as a
    // shortcut that does nothing.
    if (!plat::key_chord_parse(row.key, key)) sys_fatal_error(FATAL_REGISTRATION, nullptr);
    // The parsed chord is packed into the single key word that the command tables work with.
    menucmd_register_default_key(row.id, plat::key_word_of(key));
  }
}

// Registers no items itself: it stores the two pointers, and must run before the menu command code
// calls through them.
void menuid_install_seams() {
  frame_seams.menucmd.register_tables = &menuid_register_tables;
  frame_seams.menucmd.register_default_keys = &menuid_register_default_keys;
}

void menuid_view_routine(std::uint32_t menu_id) {
  const auto id = static_cast<std::int32_t>(menu_id);
  switch (id) {
    case 1307:
    case 1308:
    case 1314: {
      // Indexed by mode_of: 1307 starts 2017, 1308 starts 2180 and 1314 starts 2164. Entry 0 is a
      // filler, since the three cases give modes 1 to 3.
      static constexpr std::int32_t kStart[] = {0, 2017, 2180, 2164};
      const int mode = mode_of(id);
      // Choosing the mode that is running ends it by sending 1380, the text "done"; any other
      // choice starts its mode. With mode 1 running, 1307 sends 1380 and 1308 sends 2180.
      send_frame_command(dynamic_mode() == mode ? 1380 : kStart[mode]);
      return;
    }
    case 1316: menuid_visbox_on = !menuid_visbox_on; return;
    // A switch made of two commands: with automatic snap on it sends "'Osnap None", otherwise
    // "'Osnap AutoSnap".
    case 1370: send_frame_command(ask(frame_seams.menuid.snap_is_auto) ? 2337 : 2336); return;
    case 1383:
      if (frame_seams.menuid.internal_info) frame_seams.menuid.internal_info();
      else not_built(menu_id);
      return;
    default: return;
  }
}

// 1340 opens the menu editor; the other ids of its row, 1341 and 1342, share one dialog, which
// receives the id to tell them apart.
void menuid_customise_routine(std::uint32_t menu_id) {
  if (menu_id == 1340) {
    if (frame_seams.menuid.menu_editor_open) frame_seams.menuid.menu_editor_open();
    else not_built(menu_id);
    return;
  }
  if (!frame_seams.menuid.customise_dialog) return not_built(menu_id);
  // The menu file is written after a dialog that returned non-zero; with 0 the save is not called.
  if (frame_seams.menuid.customise_dialog(menu_id) && frame_seams.menus.file_save) frame_seams.menus.file_save();
}

// Carries out the panel view commands on the current context panel. Most cases change bits of the
// panel's placement word and break to the common update at the end; those that return do their
// own, smaller update or none. A new case must choose between the two.
void menuid_panel_view_routine(std::uint32_t menu_id) {
  const auto id = static_cast<std::int32_t>(menu_id);
  // Handled before the context panel is fetched, because it concerns no single panel; the stored
  // panel stays as it is.
  if (id == 1364) {
    // The display switch is the command panel's view indicator.
    bars_state.cmdpanel.indicator_shown = !bars_state.cmdpanel.indicator_shown;
    if (frame_seams.menuid.gl_panel_relayout) frame_seams.menuid.gl_panel_relayout();
    return;
  }
  const std::int32_t panel = menuid_context_panel;
  // Cleared before the work, so a later command that comes without a new context panel cannot act
  // on this one. The caller therefore has to set the panel before each command.
  menuid_context_panel = 0;
  // The panel list opens from the main menu too, then with no panel current.
  if (id == 1363) {
    // An id whose record no longer exists is passed as 0, like no panel at all.
    if (frame_seams.menuid.toolbar_views) frame_seams.menuid.toolbar_views(panel_rec<PANEL>(panel) ? panel : 0);
    else not_built(menu_id);
    return;
  }
  PANEL* p = panel_rec<PANEL>(panel);
  // No context panel, or one that has gone since it was set: the command does nothing.
  if (!p) return;
  // Two bits that 1360 and 1361 move together; the flags' combination, not one bit, decides the
  // next state.
  constexpr std::uint16_t kShown = 0x0020, kText = 0x0100;
  switch (id) {
    case 1350:
      hide_in_panel_menus(panel);
      after_panel_change(panel, false);
      return;
    case 1351:
      // Followed by a redraw of this panel alone, without the toolbar update and rebuild of the
      // cases that break.
      toggle(*p, 0x0400);
      if (frame_seams.menuid.panel_redraw) frame_seams.menuid.panel_redraw(panel);
      return;
    case 1352: case 1353: case 1354: case 1355: case 1356:
      // The five ids become layout numbers 0 to 4: 1354 gives 2.
      if (frame_seams.menuid.panel_layout) frame_seams.menuid.panel_layout(panel, id - 1352);
      return;
    case 1357: toggle(*p, 0x0010); break;
    case 1358: toggle(*p, 0x0080); break;
    case 1359: toggle(*p, 0x0040); return;  // without a rebuild
    case 1362: toggle(*p, 0x0200); break;
    // Aims at both bits set, and clears both when they already are: 0x0000 becomes 0x0120, 0x0020
    // becomes 0x0120, and 0x0120 becomes 0x0000.
    case 1360:
      if (!(p->placement & kShown)) p->placement |= kShown | kText;
      else if (p->placement & kText) p->placement &= static_cast<std::uint16_t>(~(kShown | kText));
      else p->placement |= kText;
      break;
    // Aims at kShown without kText: 0x0120 becomes 0x0020, 0x0020 becomes 0x0000, and 0x0000
    // becomes 0x0020. The first test must come before the second, which would otherwise also catch
    // a panel with both bits and clear the wrong one.
    case 1361:
      if ((p->placement & kShown) && (p->placement & kText)) p->placement &= static_cast<std::uint16_t>(~kText);
      else if (p->placement & kShown) p->placement &= static_cast<std::uint16_t>(~kShown);
      else p->placement |= kShown;
      break;
    default: return;
  }
  // Reached by 1357, 1358 and 1360 to 1362, whose placement changes need the toolbar update as
  // well as the rebuild.
  after_panel_change(panel, true);
}

// Answers the menu's questions for the H_VIEW items. A return of 1 means the answer is in *state
// or in the caption buffer; 0 leaves the item as it was registered. Three kinds of query are
// handled, the check-item and caption ones before the state one.
int menuid_view_hook(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t) {
  // 1300 shares the hook with 1302 in the tables but has no state, so each query about it gets 0.
  if (id == 1300) return 0;
  if (query == MENU_QUERY_CHECK_ITEM) {
    switch (id) {
      case 1302: case 1307: case 1308: case 1309: case 1316: case 1364: case 1370: case 1388: case 2204: case 2223:
        *state = MENU_STATE_CHECKED;
        return 1;
      default: return 0;
    }
  }
  if (query == MENU_QUERY_CAPTION) {
    // The item of the running mode shows text 4286 in place of its own caption, to match the
    // routine, where choosing it again ends the mode. The comma expression copies first and then
    // returns 1.
    if (mode_of(id) && dynamic_mode() == mode_of(id)) return copy_caption(a, 4286), 1;
    // The same exchange with text 4263 while the space is maximised; otherwise 0 keeps the
    // registered caption.
    if (id == 2204 && ask(frame_seams.menuid.space_maximised)) return copy_caption(a, 4263), 1;
    return 0;
  }
  if (query != MENU_QUERY_STATE) return 0;
  // Both helpers overwrite the whole state word, so a bit the caller had set before is lost, and
  // return 1 so that a case can end with them.
  auto checked = [state](bool on) {
    *state = on ? MENU_STATE_CHECKED : 0;
    return 1;
  };
  // The radio bit is set in either case, so the item keeps its radio look when it is off.
  auto radio = [state](bool on) {
    *state = static_cast<std::uint16_t>(MENU_STATE_RADIO | (on ? MENU_STATE_CHECKED : 0));
    return 1;
  };
  switch (id) {
    case 1302: return checked(frame_state.close_check != 0);
    // One seam serves both switches and tells them apart by the id.
    case 1309: case 1388: return checked(switch_on(id) != 0);
    case 1316: case 2223: return checked(menuid_visbox_on != 0);
    case 1364: return checked(bars_state.cmdpanel.indicator_shown != 0);
    // With no mode running dynamic_mode() is 0, which equals none of the values 1 to 3, so none of
    // the three is marked.
    case 1307: case 1308: case 1314: return radio(dynamic_mode() == mode_of(id));
    case 2204: return radio(ask(frame_seams.menuid.space_maximised) != 0);
    case 1370: return checked(ask(frame_seams.menuid.snap_is_auto) != 0);
    // This case and the next look reversed because one asks whether the history is empty and the
    // other whether a redo exists. Without its seam the redo question gives 0, which disables the
    // item.
    case 2037: *state = undo_history_empty() ? MENU_STATE_DISABLED : 0; return 1;
    case 2038: *state = ask(frame_seams.menuid.redo_available) ? 0 : MENU_STATE_DISABLED; return 1;
    // Answered explicitly as enabled and unticked, unlike the default, which gives no answer.
    case 2034: *state = 0; return 1;
    default: return 0;
  }
}

int menuid_render_hook(int query, std::int32_t id, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  // The numbers match the end of each item's command text: 2305 sends "'RendMode,,0", 2304 ends in
  // 1 and 2027 in 2. Other items with this hook, such as 1385, get -1.
  const int mode = id == 2305 ? 0 : id == 2304 ? 1 : id == 2027 ? 2 : -1;
  if (query == MENU_QUERY_CHECK_ITEM) {
    *state = MENU_STATE_CHECKED;
    return 1;
  }
  if (query != MENU_QUERY_STATE) return 0;
  // An unfilled seam also gives -1, so the test for mode >= 0 below is needed: without it an item
  // outside the three would match -1 and be ticked.
  const int current = frame_seams.menuid.drawing_mode ? frame_seams.menuid.drawing_mode() : -1;
  *state = mode >= 0 && current == mode ? MENU_STATE_CHECKED : 0;
  return 1;
}

// Greys out 2343, 2344 and 2345 whatever the program's state is; other queries stay unanswered.
int menuid_prepared_hook(int query, std::int32_t, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  if (query != MENU_QUERY_STATE) return 0;
  *state = MENU_STATE_DISABLED;
  return 1;
}

// Works in two steps: the state query answers that the item has an icon, and the icon query then
// hands its two arguments unchanged to colour_swatch, which draws it. Without that seam the icon
// query returns 0.
int menuid_colour_hook(int query, std::int32_t, std::uint16_t* state, std::intptr_t a, std::intptr_t b) {
  if (query == MENU_QUERY_STATE) {
    *state = MENU_STATE_ICON;
    return 1;
  }
  if (query != MENU_QUERY_ICON || !frame_seams.menuid.colour_swatch) return 0;
  frame_seams.menuid.colour_swatch(a, b);
  return 1;
}

// Used by 2323: the tick follows the dynamic_light seam and stays off while that is not filled.
int light_menu_state(int query, std::int32_t, std::uint16_t* state, std::intptr_t, std::intptr_t) {
  if (query == MENU_QUERY_CHECK_ITEM) {
    *state = MENU_STATE_CHECKED;
    return 1;
  }
  if (query != MENU_QUERY_STATE) return 0;
  *state = ask(frame_seams.menuid.dynamic_light) ? MENU_STATE_CHECKED : 0;
  return 1;
}

int menuid_visbox_on_value() { return menuid_visbox_on; }

// Looks without using it up; the value is cleared only when a panel view command takes it or when
// 0 is set.
std::int32_t menuid_context_panel_value() { return menuid_context_panel; }

// Takes the id as given, without checking it; menuid_panel_view_routine looks the record up when
// the command runs.
void menuid_set_context_panel(std::int32_t panel) { menuid_context_panel = panel; }

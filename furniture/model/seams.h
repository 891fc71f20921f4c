// What the exports of the furniture module's output side ask of neighbours
// that come later: one struct per neighbour, each slot filled by its owner
// at the module's start-up (`furn_model_seams.<neighbour>.<slot> = function;`).
// While a slot is empty the exports go on as each line says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ElemDesc;
struct ENT_HEADER;
struct MAT4;
struct PanelDesc;

// The long elements' catalogue resolution. Filled by the long-element
// builders (panel elements, bent profiles and balustrades). Empty: a long
// element is not resolved, so its catalogue length and width are 0.
struct FURN_MODEL_LONG_SEAMS {
  // The long element and its profile in the catalogue: 1 with its length and width.
  int (*resolve)(const ElemDesc* d, double* length, double* width);
  // The lengths the two angled end cuts take off a straight profile. Empty: nothing.
  int (*end_cut_reductions)(const ElemDesc* d, double* start, double* finish);
};

// The panels' facings and their contour elements' bodies. Filled by the
// panel facing records and the panel element bodies. Empty: a panel has no
// facing (type and colour ids 0), and no element of its contour gets a body.
struct FURN_MODEL_PANEL_SEAMS {
  // The type and colour ids of the panel's last facing on side A (0) or F (1).
  int (*facing_ids)(const PanelDesc* d, int side, int* type, int* colour);
  // A new body for the nth piece (from 0) coded edge · 1000 + element of the
  // panel's contour, for its thickness, placed by the matrix; mode 5 is the
  // display body of the information dialog. Null when it cannot be made.
  ENT_HEADER* (*element_body)(PanelDesc* d, std::int32_t element, std::int32_t edge, int nth, double thickness,
                              const MAT4* matrix, int mode);
};


// The material price entries of the furniture module's price cache. Filled by
// the price cache. Empty: a material's TPrice row holds its PriceID only.
struct FURN_MODEL_PRICE_SEAMS {
  // A number or a text parameter of the price entry; 1 when it has one of that kind.
  int (*num_param)(int price_id, const char* name, double* value);
  int (*text_param)(int price_id, const char* name, std::string* value);
};

// The furniture elements' numbering and the scene's machining works. Filled by
// the element numbering and the works table. Empty: the model database numbers
// the elements itself, and writes no TWorks rows (journalled).
struct MODEL_WORK_DATA {
  std::int32_t id = 0;  // 0: no more works
  std::string name;
  std::int32_t type = 0;
  std::int32_t poly_kind = 0;
  std::vector<std::uint8_t> poly;  // the polygon data after its kind
  std::vector<std::uint8_t> data;  // the type's data block
};
struct FURN_MODEL_SCENE_SEAMS {
  // Numbers the furniture elements (flag nonzero: only clears the old numbers); 1 or 0.
  int (*renumber)(int flag);
  // The next work after the one given (0: the first); its id 0 when there are no more.
  int (*works_next)(std::int32_t after, MODEL_WORK_DATA* out);
};

// The edge bands drawn on panel edges and their machining definitions.
// Filled by the panel machining records. Empty: a band on a panel edge is
// not read (its TElems row is still written).
struct FURN_MODEL_BAND_SEAMS {
  // The band object's machining id, its length, and the width of its strip
  // in the coordinates of the panel frame given; 1 or 0.
  int (*strip)(const ENT_HEADER* band, const MAT4* panel_frame, std::int32_t* work_id, double* length, double* width);
  // The machining definition of the id: its material id and its data block; 1 when it exists.
  int (*definition)(std::int32_t work_id, std::int32_t* material_id, std::vector<std::uint8_t>* data);
};

// The production export's neighbours: the unit table and its pictures and
// parameters (the catalogue), the module's report runs, prototype tables and
// scene file (the project file set), the export views and their macros.
// Filled by their owners. Each empty slot writes nothing, counts as done and
// says so in the journal; an empty view list has no views.
struct MODEL_EXPORT_VIEW {
  std::string name;
  std::string macro;                  // empty: none
  std::vector<std::int32_t> objects;  // handed to the macro
  std::uint8_t ticked = 0;
  std::int32_t id = 0;
};
struct FURN_MODEL_EXPORT_SEAMS {
  // The three key lists made (1: renumbered by place, 0: conflicts asked); 0 when cancelled. Freed by release_keys.
  int (*collect_keys)(int flag);
  void (*release_keys)();
  void (*clear_display_filter)();
  void (*init_display_filters)();
  void (*render_preview)();
  void (*assign_product_codes)();
  // A module report (".exd" in the root folder) run over all objects into the output; 1 or 0.
  int (*run_report)(const char* output, const char* report);
  int (*fill_custom_table)(const char* path);
  int (*link_custom_units)(const char* path);
  void (*write_unit_thumbnails)(int flag);
  void (*write_custom_param_table)();
  int (*write_proto_param_table)(const char* path);
  int (*write_proto_list_file)(const char* path);
  int (*write_project_scene)(const char* path);
  // The module's export views; the tick dialog (3 accepted).
  std::vector<MODEL_EXPORT_VIEW>* (*views)();
  int (*ask_views)(std::vector<MODEL_EXPORT_VIEW>* views);
  // The pictures of the ticked views without a macro; one view as picture n.
  int (*write_view_pictures)(const std::vector<MODEL_EXPORT_VIEW>& views, const char* base);
  int (*write_view_picture)(const char* base, int number);
  // A view's macro over its objects, then the nested command loop's result (3 to go on).
  int (*run_view_macro)(const char* path, const std::vector<std::int32_t>& objects);
};

// The current prototype library. Filled by the prototype libraries. Empty:
// no library, so no fixing installation table.
struct FURN_MODEL_PROTO_SEAMS {
  // The library file's path (Windows-1251); 1, or 0 when there is none.
  int (*locate_library)(std::string* path);
};

struct FURN_MODEL_SEAMS {
  FURN_MODEL_LONG_SEAMS longs{};
  FURN_MODEL_PANEL_SEAMS panels{};
  FURN_MODEL_PRICE_SEAMS prices{};
  FURN_MODEL_SCENE_SEAMS scene{};
  FURN_MODEL_BAND_SEAMS bands{};
  FURN_MODEL_EXPORT_SEAMS exports{};
  FURN_MODEL_PROTO_SEAMS protos{};
};
extern FURN_MODEL_SEAMS furn_model_seams;

// Fills the long elements' catalogue sizes and end cuts, the price entries
// (the catalogue's item parameters), the panels' facings (the marks of their
// descriptions), the scene's works (the panels' treatments) and the production
// export's scene file (the project file set's) and the panels' band bodies
// (their band treatments).
void furn_model_seams_install();

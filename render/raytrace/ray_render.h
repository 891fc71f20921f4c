// The ray-traced picture of a view: the renderer object, the scene's
// triangles sorted into an octree, the camera of a copied view, and the
// pixel loop with regular or adaptive supersampling and progressive passes,
// drawn into the renderer's own 24-bit picture. One ray at a time goes
// through the tracer of geom/raytrace. Headless; main thread only.
//
// Lifecycle: view_render_image_init, meshes added (ray_scene_add_mesh) and
// lights set, ray_scene_build (with the objects of a list),
// view_render_state_copy, view_render_resize when another size is wanted,
// view_render_run (again as often as wanted), view_render_image_free.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "geom/kernel/viewdef.h"
#include "geom/raytrace/raytrace.h"
#include "platform/image/picture.h"

struct RAY_RENDERER;
struct ENT_HEADER;

// What a render takes of the render settings (the ray tracer's settings
// record keeps them as "Ray.P" values: the adaptive mark P1, N1 P2, N2 P3,
// the shading values P4..P9, show-coverage P21, progressive P28).
struct RAY_RENDER_SETTINGS {
  std::int32_t adaptive_mark = 0;  // above 0: adaptive supersampling, and the coverage mask's byte
  std::int32_t n1 = 1, n2 = 1;     // samples per axis of covered pixels and of the others
  std::int32_t shading_a = 0, shading_b = 0, shading_c = 1;
  float shading_c_percent = 30;
  std::int32_t shading_d = 2;
  float shading_d_percent = 30;
  std::int32_t message_interval = 1000;  // rays between two looks at the window messages
  std::int32_t show_coverage = 0, progressive = 0;
  std::uint8_t background_index = 242;  // 242 stands for palette entry 245
  std::int32_t background_rgb = -1;     // a colour (red in the low byte) instead of the index; -1 none
  // The render window's: the picture's size (0 the view's, 1 the picture
  // window's, else width × height), saving after each render to file, and
  // rendering as soon as the window opens.
  std::int32_t size_mode = 0, width = 500, height = 500;
  std::int32_t auto_save = 0, start_at_once = 0;
  char file[261] = "";
};
// The process-wide record a renderer copies when it starts.
extern RAY_RENDER_SETTINGS ray_render_settings;

// The row callback: (user data, picture, first row, row count, 0 for the
// call before the first row, 1 for rows finished).
using RayRowFn = void (*)(void* data, plat::Picture* image, int first_row, int row_count, int finished);

struct RAY_RENDER_SEAMS {
  // Milliseconds of a monotonic clock; null: the steady clock.
  std::int64_t (*clock_ms)() = nullptr;
  // Pumps the window messages between rays (the stop button works then); null: none.
  void (*pump)() = nullptr;
  // Writes mark into mask (width × height bytes, rows from the top) where the
  // objects' filled drawing covers a pixel; null: ray_coverage_mask.
  void (*coverage)(const RAY_RENDERER* renderer, std::uint8_t* mask, std::uint8_t mark) = nullptr;
  // The default beep at the end of a render; null: none.
  void (*beep)() = nullptr;
  // The light list told the eye and the viewing direction; null: nobody.
  void (*lights_eye)(const D_POINT* eye, const D_POINT* direction) = nullptr;
  // The colours of an object's material look into material (diffuse,
  // ambient, specular, emission, shininess; transparency from the look's
  // opacity). 0 when the object has no look: it takes its colour. Null: none has.
  int (*object_look)(ENT_HEADER* object, RT_MATERIAL* material) = nullptr;
};
extern RAY_RENDER_SEAMS ray_render_seams;

struct RAY_RENDERER {
  // The copied view: projection kind, eye, distance, matrices and viewport.
  VIEW_PROJ view{};
  D_POINT box_min{}, box_max{};
  double ray_length = 0, epsilon = 0;
  // The image rectangle's first corner, for parallel projection the rays'
  // own origin rectangle, and the steps of a column and a row.
  D_POINT origin{}, origin2{}, col_step{}, row_step{};
  std::int32_t width = 0, height = 0;
  int depth = 0;
  std::unique_ptr<RT_NODE> root;
  RT_PACKED_OCTREE packed;  // root packed for tracing, made by the build
  std::vector<RT_NODE*> leaves;  // the last octree query's
  // Scene data, freed at once with the renderer.
  std::deque<RT_MESH> meshes;
  std::deque<RT_MATERIAL> materials;
  std::deque<RT_TRI> tris;
  plat::Picture image;
  bool camera_ready = false, image_created = false, view_valid = false, running = false, stop_request = true;
  std::int64_t start_ms = 0, elapsed_ms = 0;
  std::int32_t objects = 0, primitives = 0, covered = 0;
  RT_COUNTS counts{};
  std::uint64_t background_rays = 0;
  std::vector<RT_LIGHT> lights;
  std::vector<float> random;
  std::vector<std::uint8_t> coverage;
  RAY_RENDER_SETTINGS settings;
  RayRowFn row_fn = nullptr;
  void* row_data = nullptr;
};

// The renderer's clock: ray_render_seams.clock_ms, else a monotonic one.
std::int64_t ray_render_now_ms();

// The octree depth for a primitive count: 5 below 1000, 6 below 10,000, else 7.
int ray_octree_depth(std::int64_t primitives);

// Clears everything, sets the stop request and copies the process-wide
// settings (ray_render_settings).
void view_render_image_init(RAY_RENDERER* r);
// A mesh and its material for the next build; its triangles count as primitives.
void ray_scene_add_mesh(RAY_RENDERER* r, RT_MESH mesh, const RT_MATERIAL& material);
// The bodies among the objects from first on (following link slot `slot`)
// as meshes, each with its object's material (ray_object_material); 0 when
// a walk failed or was stopped.
int ray_scene_collect_objects(RAY_RENDERER* r, ENT_HEADER* first, int slot);
// An object's material for the tracer: its look's colours
// (ray_render_seams.object_look), else its colour as diffuse and ambient;
// the transparency of its rendering record, when it has one above 0.01,
// wins over the look's. Transparent objects let rays pass unbent.
RT_MATERIAL ray_object_material(ENT_HEADER* object, std::uint8_t colour);
// The objects from first (none: only the meshes added) and the meshes
// added into the octree: 0 ready, 2 no triangles (or no box), 1 the object
// walk failed or was stopped.
int ray_scene_build(RAY_RENDERER* r, ENT_HEADER* first, int slot, const char* progress_text);
// The octree's leaves a box touches into r->leaves; their count.
int ray_octree_query(RAY_RENDERER* r, const float box[6]);
// A triangle into every leaf it overlaps (the leaves of its box), marking
// them and their ancestors used; the number of leaves it went into.
int ray_octree_insert_tri(RAY_RENDERER* r, RT_TRI* tri);
// The view's projection part; marks the view state valid and, with no
// picture yet, sizes it to the view's device rectangle (+1 each side).
void view_render_state_copy(RAY_RENDERER* r, const VIEW_PROJ* view);
// The picture at width × height, cleared to white; the flag stays as it was
// when it cannot be made.
void view_render_resize(RAY_RENDERER* r, int width, int height);
// The camera of the copied view over the picture; false without a picture or view.
bool ray_camera_setup(RAY_RENDERER* r);
// Writes mark into mask (width × height bytes, rows from the top) for every
// pixel whose square a scene triangle touches, seen through the camera set
// up (nothing without one). Triangles reaching behind a perspective eye are
// left out.
void ray_coverage_mask(const RAY_RENDERER* r, std::uint8_t* mask, std::uint8_t mark);
// Renders into the picture: 1 finished, 0 stopped or not ready. interactive
// allows the progressive passes and the coverage painting.
int view_render_run(RAY_RENDERER* r, int interactive, RayRowFn row_fn, void* data);
void view_render_image_free(RAY_RENDERER* r);

// The samples per axis of covered and uncovered pixels a run uses (after
// the caps), and whether it is adaptive.
void ray_sampling_counts(const RAY_RENDER_SETTINGS& settings, int* n_covered, int* n_other, bool* adaptive);

// Saves the picture by the name's extension: ".bmp" reduced to 8 bits with
// error diffusion, ".gif" 8 bits, ".jpg" at the JPEG quality (P61 capped at
// 100), ".tga" and ".png" 24 bits. 1 saved; 0 for another kind, no picture
// or a failed write (the caller shows 13410).
int view_render_save(const RAY_RENDERER* r, const char* path, int jpeg_quality);
// The picture at 8 bits over a fixed palette of 6 × 7 × 6 levels and four
// greys, the error of each pixel spread to its unvisited neighbours.
plat::Picture ray_picture_dither_8(const plat::Picture& picture);

// The scene's lights (the light set's, or its headlight when it has none)
// seen from the eye looking along direction, into r->lights; their count.
int ray_scene_lights(RAY_RENDERER* r, const D_POINT* eye, const D_POINT* direction);

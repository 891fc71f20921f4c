// The shapes of cut places (incuts) and the numbers a record of one gives a
// draft item: the shape codes the language's texts list, the section kinds
// (generator kinds) that make their outlines, and the record exchanged with
// the incut dialogs. Nothing here reaches the commands or the draft, so the
// built-ins and the dialogs can use it without the cut-place commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int INCUT_MAX_PARAMS = 12;
// The kind bit that turns the cut-out by pi and widens the edge snap.
constexpr std::int32_t INCUT_TURNED = 8;

// The parameters of a cut place, exchanged with the incut dialogs.
struct INCUT_PARAMS {
  std::int32_t kind = 1;  // 1 or 8 (INCUT_TURNED)
  std::int32_t code = 0;
  std::int32_t par_count = 0;
  double par[INCUT_MAX_PARAMS] = {};
  std::int32_t side_b = 1;  // side code 7
  std::int32_t side_c = 1;  // 3
  std::int32_t side_d = 1;  // 1
  std::int32_t side_e = 1;  // 5
  std::int32_t section_id = 0;
  std::int32_t section_par = 0;
};

// The shape list of the incuts page, in the order of its texts (5419, 5413,
// 29366, 29373, 29321): the contour shape, then the four shapes of the incut
// collection. The panel description keeps the section kinds' codes (1 the
// contour, 500..503 the others), whatever codes the language's texts give,
// so list positions and stored codes are mapped both ways here.
constexpr int INCUT_SHAPES = 5;
constexpr std::int32_t INCUT_CONTOUR_SHAPE = 1;
// The stored code of a list position (held to 0..4).
std::int32_t IncutShapeCode(int index);
// The list position of a stored code: that code's, else the fallback code's, else 0.
int IncutShapeIndex(std::int32_t code, std::int32_t fallback);

// A shape of the language library: its code, name and parameter names, and
// the draft's generator kind that makes its outline.
struct INCUT_SHAPE {
  std::int32_t code = 0;
  std::string name;
  std::vector<std::string> params;
  std::int32_t kind = 0;
};
// The four shapes in their order (texts whose field 0 is no number are left
// out). Their outlines are the incut sections the panel sheet's incut page
// stores for the same shapes, by their place in the list: 500 (a rectangle
// of half length, width and corner radius), 501 (a triangle), 502 (a circle
// of the radius) and 503 (a rectangle of length, width and corner radius).
std::vector<INCUT_SHAPE> IncutShapes();
// 1 when the code is one of the shapes; else 0 with the refusal that lists them.
int IncutShapeKnown(std::int32_t code, std::string* message);
// The generator kind of a record's shape code, and back; any other code
// stands for itself.
std::int32_t IncutShapeKind(std::int32_t code);
std::int32_t IncutShapeOfKind(std::int32_t kind);
// The numbers of the record as the draft item keeps them: the shape's
// generator kind and its block (at least INCUT_SECTION_NUMBERS for a shape,
// those past the record's count 0); the block's size in bytes.
constexpr int INCUT_SECTION_NUMBERS = 4;
std::int32_t IncutBlock(const INCUT_PARAMS& p, std::int32_t* kind, double block[INCUT_MAX_PARAMS]);

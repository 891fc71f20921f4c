// Writes the demo files of the in-memory catalogue into the program folder
// from the text sources of a folder (UTF-8):
//   *.table  "file: PATH", "columns: NAME TYPE WIDTH DECIMALS | ...", then
//            "row: value | ..." lines: a dBase table written by the record file;
//   *.text   "file: PATH", then the lines of a text file (Windows-1251, CR LF);
//   profiles.list  "PATH X0 Y0 WIDTH HEIGHT" lines: a scene file holding the
//            outline of that rectangle (a profile section);
//   models.list  "PATH | X Y Z" lines: a scene file holding one box body of
//            those sizes from the origin (a model the module inserts);
//   *.report "file: PATH", "title: TEXT", "export: 0|1", "select: NAME ...",
//            then its columns in order: "attribute: NAME" (the scene's
//            definition of that name), "number: LABEL WIDTH DECIMALS | EXPR"
//            or "text: LABEL WIDTH | EXPR": a report definition file.
// Paths are relative to the program folder. Lines starting with '#' are comments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/modelling/prim_solids.h"
#include "core/records/rcd.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_info.h"
#include "scene/tools/sample_scene.h"

namespace {

std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, '|')) out.push_back(trim(part));
  return out;
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    out.push_back(line);
  }
  return out;
}

bool fail(const std::string& what) {
  std::fprintf(stderr, "make_demo_catalogue: %s\n", what.c_str());
  return false;
}

bool write_table(const std::filesystem::path& source, const std::string& root) {
  std::string file;
  std::vector<RCD_FIELD> fields;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines_of(source)) {
    if (line.rfind("file:", 0) == 0) {
      file = trim(line.substr(5));
    } else if (line.rfind("columns:", 0) == 0) {
      for (const std::string& c : split(line.substr(8))) {
        RCD_FIELD f{};
        char name[11] = "", type = 0;
        int width = 0, decimals = 0;
        if (std::sscanf(c.c_str(), "%10s %c %d %d", name, &type, &width, &decimals) != 4)
          return fail(source.string() + ": column " + c);
        std::snprintf(f.name, sizeof f.name, "%s", name);
        f.type = type;
        f.width = static_cast<std::uint8_t>(width);
        f.decimals = static_cast<std::uint8_t>(decimals);
        fields.push_back(f);
      }
    } else if (line.rfind("row:", 0) == 0) {
      rows.push_back(split(line.substr(4)));
    }
  }
  if (file.empty() || fields.empty()) return fail(source.string() + ": no file or columns");
  const std::string path = root + file;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  RCD h{};
  if (!rcd_create(&h, nullptr, plat::utf8_to_cp1251(path).c_str(), fields.data(), static_cast<int>(fields.size())))
    return fail(path + ": not created");
  for (const auto& row : rows) {
    rcd_blank(&h);
    for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) {
      const int n = static_cast<int>(i);
      if (fields[i].type == 'C') {
        rcd_put(&h, n, plat::utf8_to_cp1251(row[i]).c_str());
      } else if (row[i].empty()) {
        rcd_put(&h, n, nullptr);
      } else {
        const double v = std::strtod(row[i].c_str(), nullptr);
        rcd_put(&h, n, &v);
      }
    }
    if (!rcd_update(&h)) return fail(path + ": a row was not written");
  }
  return rcd_close(&h) == 1 || fail(path + ": not closed");
}

bool write_text(const std::filesystem::path& source, const std::string& root) {
  const std::vector<std::string> lines = lines_of(source);
  if (lines.empty() || lines[0].rfind("file:", 0) != 0) return fail(source.string() + ": no file line");
  const std::string path = root + trim(lines[0].substr(5));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 1; i < lines.size(); ++i) out << plat::utf8_to_cp1251(lines[i]) << "\r\n";
  return out.good() || fail(path + ": not written");
}

bool write_profiles(const std::filesystem::path& source, const std::string& root) {
  for (const std::string& line : lines_of(source)) {
    if (trim(line).empty()) continue;
    std::istringstream in(line);
    std::string file;
    double x0 = 0, y0 = 0, w = 0, h = 0;
    if (!(in >> file >> x0 >> y0 >> w >> h)) return fail(source.string() + ": " + line);
    const std::string path = root + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int ok = sample_model_setup() && outline_scene_fill(x0, y0, w, h);
    std::int32_t count = 0;
    ok = ok && scene_save(plat::utf8_to_cp1251(path).c_str(), 0, &count, nullptr, nullptr, nullptr);
    sample_model_free();
    if (!ok) return fail(path + ": not written");
  }
  return true;
}

// The report file: signature, version, title, then the body as the report
// reader takes it (core/records/report.cpp). No definitions of its own: the
// rows and the selection name the scene's definitions, so a run asks nothing.
struct ReportBytes {
  std::string out;
  void u8(int v) { out.push_back(static_cast<char>(v & 0xFF)); }
  void u16(int v) { u8(v), u8(v >> 8); }
  void field(const std::string& text) {
    if (text.empty()) return u16(0);
    u16(static_cast<int>(text.size() + 1));
    out += text;
    out.push_back('\0');
  }
  void row(int kind, int width, int decimals, const std::string& label, const std::string& content) {
    std::string head(12, '\0');
    head[0] = static_cast<char>(kind);
    head[7] = static_cast<char>(width & 0xFF), head[8] = static_cast<char>(width >> 8);
    head[9] = static_cast<char>(decimals & 0xFF), head[10] = static_cast<char>(decimals >> 8);
    out += head;
    field(label);
    field(content);
  }
};

bool write_report(const std::filesystem::path& source, const std::string& root) {
  constexpr int kText = 0, kNumber = 1, kAttribute = 4, kVersion = 11;
  std::string file, title;
  int flags = 0;
  std::vector<std::string> selection;
  ReportBytes rows;
  int count = 0;
  for (const std::string& raw : lines_of(source)) {
    const std::string line = plat::utf8_to_cp1251(raw);
    const std::size_t colon = line.find(':');
    if (trim(line).empty() || colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = trim(line.substr(colon + 1));
    std::vector<std::string> parts = split(value);
    if (parts.empty()) parts.emplace_back();
    std::istringstream words(parts[0]);
    std::string label;
    int width = 0, decimals = 0;
    if (key == "file") {
      file = raw.substr(colon + 1);
      file = trim(file);
    } else if (key == "title") {
      title = value;
    } else if (key == "export") {
      flags = value == "1" ? 1 : 0;
    } else if (key == "select") {
      for (std::string n; words >> n;) selection.push_back(n);
    } else if (key == "attribute") {
      rows.row(kAttribute, 0, 0, value, value), ++count;
    } else if (key == "number" && parts.size() == 2 && (words >> label >> width >> decimals)) {
      rows.row(kNumber, width, decimals, label, parts[1]), ++count;
    } else if (key == "text" && parts.size() == 2 && (words >> label >> width)) {
      rows.row(kText, width, 0, label, parts[1]), ++count;
    } else {
      return fail(source.string() + ": " + raw);
    }
  }
  if (file.empty() || !count || title.size() > 256) return fail(source.string() + ": no file, columns or title");
  ReportBytes r;
  r.out = "j7_report";
  r.u16(kVersion);
  r.field(title);
  r.u8(1);  // rows name definitions
  r.u8(0);  // no definitions of its own
  r.u8(selection.empty() ? 2 : 0);  // every object, else those carrying all of them
  r.u8(static_cast<int>(selection.size()));
  for (const std::string& n : selection) r.field(n);
  r.u8(0);     // grouping: every distinct object its own row
  r.field("");  // no count variable
  r.u8(0);     // no placing order
  std::string head(12, '\0');
  head[0] = static_cast<char>(flags);
  r.out += head;
  r.u16(count);
  r.out += rows.out;
  const std::string path = root + file;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << r.out;
  return out.good() || fail(path + ": not written");
}

// One detail of a demo cabinet: a group holding its box body, with the
// attributes of a sheet detail (sizes length, width, thickness), its
// detail group and sheet as the catalogue's panels have them, so that the
// cutting exports list it.
struct DemoDetail {
  const char* name;
  D_POINT corner, size;  // of the box in the cabinet's frame
  double length, width, thickness;
  int group, price;
};

// The module's attribute definitions in the scene being made.
int demo_attributes() {
  frame_seams.attributes.define = &attr_def_create;
  ui_registration_open = 1;
  AddModuleAttributes();
  ui_registration_open = 0;
  return 1;
}

ENT_HEADER* demo_group(ENT_HEADER* owner) {
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  if (!g) return nullptr;
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
  if (owner) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(owner)->members, g);
    g->owner = owner;
  } else {
    lst_append_in_slot(0, &scene_state.scene_objects, g);
  }
  return g;
}

bool demo_detail(ENT_HEADER* cabinet, const DemoDetail& d) {
  ENT_HEADER* g = demo_group(cabinet);
  ENT_HEADER* body = g ? solid_make_box(&d.size, &d.corner, nullptr) : nullptr;
  if (!body) return false;
  lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(g)->members, body);
  body->owner = g;
  // The tool is built with the module's code page: its literals are Windows-1251 already.
  return elem_attr_set_text(g, "UnitCode", "20") && elem_attr_set_number(g, "GroupID", d.group) &&
         elem_attr_set_number(g, "PriceID", d.price) &&
         elem_attr_set_text(g, "ElemName", d.name) && elem_attr_set_text(g, "FurnType", "010100") &&
         elem_attr_set_number(g, "XUnit", d.length) && elem_attr_set_number(g, "YUnit", d.width) &&
         elem_attr_set_number(g, "ZUnit", d.thickness);
}

// A base cabinet of width w, depth d and height h (x across, y from the
// front backwards, z up): 18 mm sides, bottom and top, a 16 mm shelf, a 4 mm
// back between the sides and one or two 18 mm doors in front.
bool demo_cabinet(double w, double d, double h, int doors, const std::string& article, const std::string& title) {
  ENT_HEADER* cabinet = demo_group(nullptr);
  if (!cabinet) return false;
  constexpr double kCarcass = 18, kShelf = 16, kBack = 4, kGap = 2;
  // The catalogue's detail groups and the demo material table's sheets.
  constexpr int kCarcassGroup = 17, kBackGroup = 31, kFrontGroup = 36;
  constexpr int kCarcassSheet = 101, kShelfSheet = 102, kBackSheet = 103, kFrontSheet = 104;
  const double inner = w - 2 * kCarcass, depth = d - kBack;
  std::vector<DemoDetail> details = {
      {"Боковина левая", {0, 0, 0}, {kCarcass, d, h}, h, d, kCarcass, kCarcassGroup, kCarcassSheet},
      {"Боковина правая", {w - kCarcass, 0, 0}, {kCarcass, d, h}, h, d, kCarcass, kCarcassGroup, kCarcassSheet},
      {"Дно", {kCarcass, 0, 0}, {inner, depth, kCarcass}, inner, depth, kCarcass, kCarcassGroup, kCarcassSheet},
      {"Крышка", {kCarcass, 0, h - kCarcass}, {inner, depth, kCarcass}, inner, depth, kCarcass, kCarcassGroup,
       kCarcassSheet},
      {"Полка", {kCarcass, 20, h / 2}, {inner, depth - 20, kShelf}, inner, depth - 20, kShelf, kCarcassGroup,
       kShelfSheet},
      {"Задняя стенка", {kCarcass, depth, kCarcass}, {inner, kBack, h - 2 * kCarcass}, h - 2 * kCarcass, inner,
       kBack, kBackGroup, kBackSheet},
  };
  const double door = (w - kGap * (doors + 1)) / doors;
  for (int i = 0; i < doors; ++i)
    details.push_back({doors == 1 ? "Дверь" : i == 0 ? "Дверь левая" : "Дверь правая",
                       {kGap + i * (door + kGap), -kCarcass, kGap},
                       {door, kCarcass, h - 2 * kGap},
                       h - 2 * kGap,
                       door,
                       kCarcass,
                       kFrontGroup,
                       kFrontSheet});
  for (const DemoDetail& detail : details)
    if (!demo_detail(cabinet, detail)) return false;
  const std::string a = plat::utf8_to_cp1251(article), t = plat::utf8_to_cp1251(title);
  return elem_attr_set_number(cabinet, "ObjType", 0) && elem_attr_set_number(cabinet, "PlaceType", 0) &&
         elem_attr_set_text(cabinet, "UnitCode", "10") && elem_attr_set_text(cabinet, "FurnType", "100000") &&
         elem_attr_set_text(cabinet, "Article", a.c_str()) && elem_attr_set_text(cabinet, "UnitName", t.c_str()) &&
         elem_attr_set_number(cabinet, "XUnit", w) && elem_attr_set_number(cabinet, "YUnit", d) &&
         elem_attr_set_number(cabinet, "ZUnit", h);
}

// A furniture file: a cabinet of sheet details with the module's attributes,
// the title in its header and a one-colour picture of its front (a frame,
// its doors).
bool write_furniture(const std::filesystem::path& source, const std::string& root) {
  for (const std::string& line : lines_of(source)) {
    if (trim(line).empty() || line[0] == '#') continue;
    const std::vector<std::string> parts = split(line);
    double w = 0, d = 0, h = 0;
    int doors = 0;
    if (parts.size() != 4 || std::sscanf(parts[2].c_str(), "%lf %lf %lf %d", &w, &d, &h, &doors) != 4 || doors < 1 ||
        doors > 2)
      return fail(source.string() + ": " + line);
    const std::string& file = parts[0];
    const std::string& title = parts[1];
    const std::string path = root + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SCENE_INFO* info = scene_info_new();
    scene_info_set_title(info, plat::utf8_to_cp1251(title).c_str());
    info->preview_kind = 1;
    std::memset(info->picture, 0, SCENE_PREVIEW_MONO_BYTES);
    auto dot = [&](int x, int y) {
      const int bit = y * SCENE_PREVIEW_WIDTH + x;
      info->picture[bit / 8] = static_cast<std::uint8_t>(info->picture[bit / 8] | (0x80 >> (bit % 8)));
    };
    const int x0 = 28, x1 = 75, y0 = 8, y1 = 79;
    for (int x = x0; x <= x1; ++x) dot(x, y0), dot(x, y1);
    for (int y = y0; y <= y1; ++y) {
      dot(x0, y), dot(x1, y);
      if (doors == 2) dot((x0 + x1) / 2, y);
    }
    for (int y = 40; y <= 46; ++y) dot(doors == 2 ? (x0 + x1) / 2 - 4 : x1 - 6, y);
    std::int32_t count = 0;
    int ok = sample_model_setup() && demo_attributes() && demo_cabinet(w, d, h, doors, parts[3], title);
    ok = ok && scene_save(plat::utf8_to_cp1251(path).c_str(), 0, &count, info, nullptr, nullptr);
    sample_model_free();
    vfree_if_set(info);
    if (!ok) return fail(path + ": not written");
  }
  return true;
}

bool write_models(const std::filesystem::path& source, const std::string& root) {
  for (const std::string& line : lines_of(source)) {
    if (trim(line).empty()) continue;
    const std::vector<std::string> parts = split(line);
    D_POINT size{};
    if (parts.size() != 2 || std::sscanf(parts[1].c_str(), "%lf %lf %lf", &size.x, &size.y, &size.z) != 3)
      return fail(source.string() + ": " + line);
    const std::string path = root + parts[0];
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const D_POINT corner{0, 0, 0};
    std::int32_t count = 0;
    int ok = sample_model_setup();
    ENT_HEADER* body = ok ? solid_make_box(&size, &corner, nullptr) : nullptr;
    if (body) lst_append_in_slot(0, &scene_state.scene_objects, body);
    ok = body && scene_save(plat::utf8_to_cp1251(path).c_str(), 0, &count, nullptr, nullptr, nullptr);
    sample_model_free();
    if (!ok) return fail(path + ": not written");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_demo_catalogue SOURCE_FOLDER PROGRAM_FOLDER STAMP\n");
    return 2;
  }
  std::string root = argv[2];
  if (root.back() != '/') root += '/';
  std::vector<std::filesystem::path> sources;
  for (const auto& e : std::filesystem::directory_iterator(argv[1])) sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  for (const auto& s : sources) {
    const std::string ext = s.extension().string();
    const bool ok = ext == ".table"  ? write_table(s, root)
                    : ext == ".text" ? write_text(s, root)
                    : ext == ".report" ? write_report(s, root)
                    : s.filename() == "profiles.list" ? write_profiles(s, root)
                    : s.filename() == "furniture.list" ? write_furniture(s, root)
                    : s.filename() == "models.list" ? write_models(s, root)
                                                       : true;
    if (!ok) return 1;
  }
  std::ofstream(argv[3]) << "demo catalogue\n";
  return 0;
}

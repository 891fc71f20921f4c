// Writes the demo files of the in-memory catalogue into the program folder
// from the text sources of a folder (UTF-8):
//   *.table  "file: PATH", "columns: NAME TYPE WIDTH DECIMALS | ...", then
//            "row: value | ..." lines: a dBase table written by the record file;
//   *.text   "file: PATH", then the lines of a text file (Windows-1251, CR LF);
//   profiles.list  "PATH X0 Y0 WIDTH HEIGHT" lines: a scene file holding the
//            outline of that rectangle (a profile section).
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

#include "core/records/rcd.h"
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

// A furniture file: the wire box of the sample scene, the title in its
// header and a one-colour picture of a cabinet front (a frame, two doors).
bool write_furniture(const std::filesystem::path& source, const std::string& root) {
  for (const std::string& line : lines_of(source)) {
    if (trim(line).empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos) return fail(source.string() + ": " + line);
    const std::string file = trim(line.substr(0, bar));
    const std::string title = trim(line.substr(bar + 1));
    const std::string path = root + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SCENE_INFO* info = scene_info_new();
    scene_info_set_title(info, plat::utf8_to_cp1251(title).c_str());
    info->preview_kind = 1;
    std::memset(info->picture, 0, SCENE_PREVIEW_MONO_BYTES);
    const int doors = file.find("2") != std::string::npos ? 2 : 1;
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
    int ok = sample_model_setup() && box_scene_fill(0);
    ok = ok && scene_save(plat::utf8_to_cp1251(path).c_str(), 0, &count, info, nullptr, nullptr);
    sample_model_free();
    vfree_if_set(info);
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
                    : s.filename() == "profiles.list" ? write_profiles(s, root)
                    : s.filename() == "furniture.list" ? write_furniture(s, root)
                                                       : true;
    if (!ok) return 1;
  }
  std::ofstream(argv[3]) << "demo catalogue\n";
  return 0;
}

// Compares two pictures a run wrote by a picture rule: picture_near A.png
// B.png near 1 (or exact). With "only RRGGBB…" in place of the rule: the
// pictures differ, and only at pixels of those colours in B. Prints "alike"
// or why not; exit 0 either way, so that the case's expected output decides.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/picture_compare.h"

namespace {

std::string read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int only_in_colours(const char* a_path, const char* b_path, char** colours, int count) {
  ordel_test::Picture a, b;
  if (!ordel_test::picture_from_png_bytes(read_all(a_path), a) || !ordel_test::picture_from_png_bytes(read_all(b_path), b) ||
      a.width != b.width || a.height != b.height) {
    std::printf("not two pictures of one size\n");
    return 0;
  }
  std::vector<std::uint32_t> allowed;
  for (int i = 0; i < count; ++i) allowed.push_back(static_cast<std::uint32_t>(std::strtoul(colours[i], nullptr, 16)));
  std::size_t differing = 0, elsewhere = 0, first = 0;
  std::uint32_t first_a = 0, first_b = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    if (a.rgba[i] == b.rgba[i] && a.rgba[i + 1] == b.rgba[i + 1] && a.rgba[i + 2] == b.rgba[i + 2]) continue;
    ++differing;
    const std::uint32_t rgb = static_cast<std::uint32_t>(b.rgba[i]) << 16 | b.rgba[i + 1] << 8 | b.rgba[i + 2];
    if (std::find(allowed.begin(), allowed.end(), rgb) != allowed.end()) continue;
    if (!elsewhere++) {
      first = i / 4;
      first_a = static_cast<std::uint32_t>(a.rgba[i]) << 16 | a.rgba[i + 1] << 8 | a.rgba[i + 2];
      first_b = rgb;
    }
  }
  if (differing == 0)
    std::printf("the pictures are equal\n");
  else if (elsewhere)
    std::printf("%zu of %zu differing pixels are of other colours, the first at %zu, %zu: %06X, %06X\n", elsewhere,
                differing, first % static_cast<std::size_t>(a.width), first / static_cast<std::size_t>(a.width), first_a,
                first_b);
  else
    std::printf("alike\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: picture_near A.png B.png exact|near N\n");
    return 2;
  }
  if (std::string(argv[3]) == "only") return only_in_colours(argv[1], argv[2], argv + 4, argc - 4);
  ordel_test::PictureRule rule;
  if (!ordel_test::picture_rule_of(std::vector<std::string>(argv + 3, argv + argc), rule)) {
    std::fprintf(stderr, "picture_near: no such rule\n");
    return 2;
  }
  const std::string why = ordel_test::picture_mismatch_by(rule, read_all(argv[1]), read_all(argv[2]));
  std::printf("%s\n", why.empty() ? "alike" : why.c_str());
  return 0;
}

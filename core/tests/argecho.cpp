// A program for the process tests: writes each of its arguments, argv[0]
// included, on a line of its own into the file that ARGECHO_OUT names. The
// file appears whole (written beside it, then renamed), so a test that sees it
// never reads it half written.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("ARGECHO_OUT");
  if (!out) return 2;
  const std::string part = std::string(out) + ".part";
  std::FILE* f = std::fopen(part.c_str(), "w");
  if (!f) return 3;
  for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  if (std::fclose(f) != 0) return 4;
  return std::rename(part.c_str(), out) == 0 ? 0 : 5;
}

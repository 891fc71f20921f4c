// Writes a small FRG drawing for the import case: make_frg PATH. Two lines,
// a circle, a clockwise arc and a group of three lines closing a triangle,
// in 28-byte records with 6-byte reals.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// A 6-byte real: exponent with bias 129, 39 mantissa bits below an implicit
// leading 1, least significant byte first, the sign in the top bit.
void put_real(double v, std::uint8_t* out) {
  for (int i = 0; i < 6; ++i) out[i] = 0;
  if (v == 0) return;
  int e = 0;
  const double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
  out[0] = static_cast<std::uint8_t>(e + 128);
  const auto bits = static_cast<std::uint64_t>(std::ldexp(m * 2 - 1, 39));
  for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  out[5] = static_cast<std::uint8_t>((out[5] & 0x7F) | (v < 0 ? 0x80 : 0));
}

void record(std::vector<std::uint8_t>& f, int state, int code, double a = 0, double b = 0, double c = 0,
            double d = 0) {
  std::uint8_t r[28] = {};
  r[0] = static_cast<std::uint8_t>(state);
  r[2] = static_cast<std::uint8_t>(code);
  const double v[4] = {a, b, c, d};
  for (int k = 0; k < 4; ++k) put_real(v[k], r + 4 + 6 * k);
  f.insert(f.end(), r, r + 28);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_frg PATH\n");
    return 2;
  }
  std::vector<std::uint8_t> f;
  record(f, 1, 1, 0, 0, 100, 0);
  record(f, 1, 1, 0, 0, 0, 50);
  record(f, 1, 2, 50, 50, 20);
  record(f, 1, 3, 110, 0, 100, 10);  // from (110, 0) to (100, 10) about (100, 0), clockwise
  record(f, 0, 3, 100, 0, 10, -1);
  record(f, 9, 9);
  record(f, 1, 1, 200, 0, 300, 0);
  record(f, 1, 1, 300, 0, 250, 80);
  record(f, 1, 1, 250, 80, 200, 0);
  record(f, 0, 10);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}

// Material library files written byte by byte for the manager's tests, so
// that each field a case breaks is in plain sight.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/picture.h"

namespace matlib_test {

// One material of a library, written as an index entry in ".iml" and a 116-byte record in ".lml".
struct Material {
  std::string title;         // "[name] description"
  std::int32_t picture = 0;  // 1-based picture number, 0 none
  // A removed material still takes its index entry and its record, so the numbers of those after
  // it do not shift.
  bool removed = false;
  float width = 100, height = 50;
  float red = 0.5f;
};

// One entry of ".ibl" with its data in ".lbl". The marker for "work it out" is -2, which leaves
// other negative values such as -5 free to be written as damage.
struct Picture {
  std::string title;
  std::string jpeg;  // the data; empty: a small grey JPEG
  std::int32_t offset = -2;  // -2: where the data land
  std::int32_t length = -2;  // -2: the data's length
};

// The defaults give a sound library; the counts, the cut and the signature can each be set alone
// to break one thing.
struct Library {
  std::string title = "Образцы";
  std::vector<Material> materials;
  std::vector<Picture> pictures;
  std::int32_t material_count = -1;  // -1: as many as there are
  std::int32_t picture_count = -1;
  std::size_t lml_cut = 0;  // bytes taken off the end of ".lml"
  std::string signature = "RARIZED_V1.0";
};

// Writes the low byte first whatever the host: 0x01020304 becomes 04 03 02 01. The string has to
// reach at + 4 already, since nothing here makes it grow.
inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
}
inline void putf(std::string& b, std::size_t at, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put32(b, at, bits);
}
// Copies at most field - 1 bytes and writes no terminator; the zeros the buffer was filled with
// end the text.
inline void put_text(std::string& b, std::size_t at, const std::string& text, std::size_t field) {
  for (std::size_t k = 0; k < text.size() && k + 1 < field; ++k) b[at + k] = text[k];
}

inline std::string grey_jpeg(int width = 8, int height = 8) {
  plat::Picture p;
  p.create(width, height, 24);
  p.clear(0x808080);
  const std::vector<std::uint8_t> bytes = p.encode(plat::PictureFormat::Jpeg);
  return std::string(bytes.begin(), bytes.end());
}

inline void write(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so the file is closed when the statement ends and can be read at
  // once.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// folder/name.iml, .lml, .ibl and .lbl.
inline void write_library(const std::string& folder, const std::string& name, const Library& lib) {
  const std::size_t n = lib.materials.size(), m = lib.pictures.size();
  // Header plus fixed-size entries: four materials make an ".iml" of 88 + 4 * 40 = 248 bytes and
  // an ".lml" of 4 * 116 = 464.
  std::string iml(88 + 40 * n, '\0'), lml(116 * n, '\0'), ibl(24 + 56 * m, '\0'), lbl;
  put_text(iml, 0, lib.signature, 16);
  put32(iml, 16, 1);
  put32(iml, 20, static_cast<std::uint32_t>(lib.material_count >= 0 ? lib.material_count : static_cast<int>(n)));
  put_text(iml, 24, lib.title, 64);
  for (std::size_t i = 0; i < n; ++i) {
    const Material& mat = lib.materials[i];
    // A removed entry carries this marker as its title and all ones in place of its record's
    // offset.
    put_text(iml, 88 + 40 * i, mat.removed ? "T#$%T" : mat.title, 32);
    put32(iml, 88 + 40 * i + 32, mat.removed ? 0xFFFFFFFFu : static_cast<std::uint32_t>(116 * i));
    const std::size_t r = 116 * i;
    putf(lml, r, mat.red);
    putf(lml, r + 48, mat.width);
    putf(lml, r + 52, mat.height);
    putf(lml, r + 64, 64);
    put32(lml, r + 104, static_cast<std::uint32_t>(mat.picture));
  }
  put_text(ibl, 0, "LOOKJPG_V1.0", 16);
  put32(ibl, 16, 1);
  put32(ibl, 20, static_cast<std::uint32_t>(lib.picture_count >= 0 ? lib.picture_count : static_cast<int>(m)));
  for (std::size_t k = 0; k < m; ++k) {
    const Picture& pic = lib.pictures[k];
    const std::string data = pic.jpeg.empty() ? grey_jpeg() : pic.jpeg;
    put_text(ibl, 24 + 56 * k, pic.title, 32);
    // The offset is where the next data go, so it has to be taken before this picture's data are
    // appended below.
    const int at = pic.offset != -2 ? pic.offset : static_cast<int>(lbl.size());
    const int length = pic.length != -2 ? pic.length : static_cast<int>(data.size());
    put32(ibl, 24 + 56 * k + 32, static_cast<std::uint32_t>(at));
    put32(ibl, 24 + 56 * k + 36, static_cast<std::uint32_t>(length));
    lbl += data;
  }
  // The cut is limited to the file's own size, as the subtraction would otherwise wrap round.
  lml.resize(lml.size() - std::min(lib.lml_cut, lml.size()));
  write(folder + name + ".iml", iml);
  write(folder + name + ".lml", lml);
  write(folder + name + ".ibl", ibl);
  // Without pictures there is no data file, but the ".ibl" is still written with its header.
  if (m) write(folder + name + ".lbl", lbl);
}

}  // namespace matlib_test

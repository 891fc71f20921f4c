// Snapix through its export, loaded by name as a program loads it: scene
// headers written out byte by byte, bitmaps checked byte by byte.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "snapix/snapix.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The width is a multiple of 8 and of 4: a mono row packs into 13 whole bytes, and bitmap rows
// need no padding at 8 bits (104 bytes) or at 24 bits (312 bytes). Sizes such as 1144 (13 * 88)
// and 10230 below are written out, so they must change together with these two.
constexpr int kWidth = 104;
constexpr int kHeight = 88;

// Each of the three signatures is 7 bytes long, which puts the version byte at offset 7 whichever
// one a header uses.
const std::string kJ7 = "J7Scene";
const std::string kOld1251 = "J-7 \xF4\xE0\xE9";  // "J-7 фай" in Windows-1251
const std::string kOld866 = "J-7 \xE4\xA0\xA9";   // the same in code page 866

// The braces build a two-character string, so a zero byte is kept as a character: le16(0) is two
// NULs, not an empty text.
std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(static_cast<std::uint16_t>(v & 0xFFFF)) + le16(static_cast<std::uint16_t>(v >> 16)); }
// at() throws when the offset lies past the end, so a bitmap that came out too short ends the test
// instead of reading stray memory.
std::uint8_t byte_at(const std::string& s, std::size_t at) { return static_cast<std::uint8_t>(s.at(at)); }
std::uint32_t u16_at(const std::string& s, std::size_t at) { return byte_at(s, at) | byte_at(s, at + 1) << 8; }
std::uint32_t u32_at(const std::string& s, std::size_t at) { return u16_at(s, at) | u16_at(s, at + 2) << 16; }

// Pictures as the main program stores them, rows from the top down.
bool mono_bit(int x, int y) { return (x * 7 + y * 13) % 11 == 0; }
// One bit per pixel, the highest bit leftmost. Pixel x = 9 of row 0 is byte 1, bit 0x80 >> 1 =
// 0x40.
std::string mono_picture() {
  std::string p(1144, '\0');
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (mono_bit(x, y)) p[y * 13 + x / 8] = static_cast<char>(p[y * 13 + x / 8] | 0x80 >> x % 8);
  return p;
}

struct Rgb {
  std::uint8_t red, green, blue;
};
// Entry 5 has three clearly different channels, so swapped red and blue show up in the bitmap. The
// other entries are cut to a byte: i = 100 gives blue 300 - 256 = 44.
Rgb palette_colour(int i) {
  if (i == 5) return {10, 20, 30};
  return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3)};
}
// The sum wraps at 256: the last pixel (103, 87) gives 364 - 256 = 108. Neighbouring rows differ
// by 3, so a flipped or shifted picture does not match.
std::uint8_t palette_index(int x, int y) { return static_cast<std::uint8_t>(x + 3 * y); }
std::string palette_picture() {
  std::string p;
  for (int i = 0; i < 256; ++i) {
    const Rgb c = palette_colour(i);
    // The fourth byte is a filler other than 0, while the bitmap's palette is expected to hold 0
    // there. Copying entries whole would therefore fail the palette test.
    p += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue), '\x77'};
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p += static_cast<char>(palette_index(x, y));
  return p;
}

std::string true_colour_pixels() {
  // 104 * 3 bytes for each of 88 rows. The pattern repeats after 256 bytes and a row has 312, so
  // adjacent rows differ and a row out of place is noticed.
  std::string p(27456, '\0');
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>(i * 31 + 7);
  return p;
}
// A picture of kind 3 starts with 1144 bytes, as many as a mono picture has, before its pixels.
// Their value 0xEE lets the test notice if they reach the bitmap.
std::string true_colour_picture() { return std::string(1144, '\xEE') + true_colour_pixels(); }

// A header of versions 174 to 176. The picture values of kind 3 are written
// for version 176 unless the case says otherwise.
struct BlockHeader {
  std::string sig = kJ7;
  int version = 176;
  int info = 1;
  int format = 24;
  int kind = 1;
  std::string picture = mono_picture();
  // Left unset, block_header writes the usual three values for version 176 kind 3 and none
  // otherwise. An empty string means that none are written even there, and a filled one is written
  // for whatever version and kind the case names.
  std::optional<std::string> values = std::nullopt;
  // The 32-bit value behind the picture; a header with anything but 0 here is expected to be
  // refused.
  std::uint32_t closing = 0;
};
// Puts the parts together in file order: signature, version, info, format and two fixed bytes, 275
// filler bytes, kind, values, picture, closing value. The kind byte lands at offset 7 + 1 + 1 + 3
// + 275 = 287, and a whole mono header is 288 + 1144 + 4 = 1436 bytes.
std::string block_header(const BlockHeader& h) {
  std::string s = h.sig + static_cast<char>(h.version) + static_cast<char>(h.info);
  // Without an information record the header stops after 9 bytes, and the picture and closing
  // value are left out as well.
  if (h.info == 0) return s;
  s += {static_cast<char>(h.format), 7, 4};
  for (int i = 0; i < 34 + 241; ++i) s += static_cast<char>(0xA5 ^ i);  // stands for enciphered bytes
  s += static_cast<char>(h.kind);
  if (h.values) {
    s += *h.values;
  } else if (h.version == 176 && h.kind == 3) {
    s += le32(0x00F7FBFF) + le32(kWidth) + le32(kHeight);
  }
  return s + h.picture + le32(h.closing);
}

// A header of versions 172 and 173: the flags byte announces each part.
struct FlaggedHeader {
  std::string sig = kJ7;
  int version = 173;
  int flags = 0x04;
  std::string title = "\xCA\xF3\xF5\xED\xFF";  // "Кухня" in Windows-1251
  std::string mono = mono_picture();
  std::string palette = palette_picture();
};
// The parts follow in the order of their bits. Bit 0 and the bits from 5 up add nothing here, so
// 0x17 gives title, mono picture and old block, while 0x24 differs from 0x04 in the flags byte
// alone.
std::string flagged_header(const FlaggedHeader& h) {
  std::string s = h.sig + static_cast<char>(h.version) + static_cast<char>(h.flags);
  // The title carries its length in bytes as a 16-bit value in front and has no terminator.
  if (h.flags & 0x02) s += le16(static_cast<std::uint16_t>(h.title.size())) + h.title;
  // One byte precedes each picture and is not part of it; a reader that took it for pixels would
  // be off by one byte.
  if (h.flags & 0x04) s += '\x5A' + h.mono;
  if (h.flags & 0x08) s += '\x5A' + h.palette;
  if (h.flags & 0x10) s += std::string(150, '\x3C');
  return s;
}

// What the main program writes behind the header: the scene frame and a body.
std::string with_body(const std::string& header) { return header + le16(0) + std::string(48, '\0') + "body"; }

// One scene file of a table of cases.
struct SceneCase {
  const char* name;
  std::string scene;
};

// The header fields that differ between the two kinds of bitmap; expect_bmp_headers holds the rest
// as constants.
struct BmpLayout {
  std::uint32_t file_size, pixel_offset, bits, colours;
};
// 14 + 40 header bytes and 256 palette entries of 4 bytes put the pixels at 1078; 104 * 88 more
// bytes make 10230.
constexpr BmpLayout kPaletteBmp{10230, 1078, 8, 256};
// No palette, so the pixels start at 54, and 312 * 88 = 27456 bytes follow, 27510 in all.
constexpr BmpLayout kTrueColourBmp{27510, 54, 24, 0};

// A failed ASSERT leaves only this helper, not the test that called it. Callers therefore check
// the size again before they index into the bitmap.
void expect_bmp_headers(const std::string& bmp, const BmpLayout& want) {
  ASSERT_EQ(bmp.size(), want.file_size);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(u32_at(bmp, 2), want.file_size);
  EXPECT_EQ(u32_at(bmp, 6), 0u);  // both reserved fields
  EXPECT_EQ(u32_at(bmp, 10), want.pixel_offset);
  EXPECT_EQ(u32_at(bmp, 14), 40u);
  EXPECT_EQ(u32_at(bmp, 18), 104u);
  // A positive height means that rows are stored from the bottom up, which is why bmp_index counts
  // rows backwards.
  EXPECT_EQ(u32_at(bmp, 22), 88u);
  EXPECT_EQ(u16_at(bmp, 26), 1u);
  EXPECT_EQ(u16_at(bmp, 28), want.bits);
  // In order: compression, image size, the two resolutions and the count of important colours.
  // Zero is valid for each of them in an uncompressed bitmap.
  for (std::size_t at : {30, 34, 38, 42, 50}) EXPECT_EQ(u32_at(bmp, at), 0u) << "offset " << at;
  EXPECT_EQ(u32_at(bmp, 46), want.colours);
}

// The pixel at column x of picture row y (0 = top) of an 8-bit bitmap.
std::uint8_t bmp_index(const std::string& bmp, int x, int y) { return byte_at(bmp, 1078 + (kHeight - 1 - y) * kWidth + x); }

// Runs f on a thread of its own that cannot override file permissions, so a
// test run as root sees a read-only file as read-only. Capabilities belong to
// the thread; the rest of the process keeps its own.
template <class F>
void without_permission_override(F f) {
  // The join keeps the caller waiting, so what f captures by reference outlives the thread. An
  // ASSERT inside f ends f alone; the test goes on after the call.
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface passes 64 capability bits in two structures, and the kernel fills
    // both. CAP_DAC_OVERRIDE is in the first.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    // The pid 0 in the header means the calling thread. When the capabilities cannot be read, f
    // still runs with those the thread has.
    if (syscall(SYS_capget, &header, data) == 0) {
      data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
      syscall(SYS_capset, &header, data);
    }
    f();
  }).join();
}

class Snapix : public testing::Test {
 protected:
  void SetUp() override {
    // Static, so the library is loaded by the first test and shared by the later ones. An ASSERT
    // that fails in SetUp keeps the test body from running with a null create_.
    static plat::DynLib lib = plat::DynLib::load("Snapix.dll");
    ASSERT_TRUE(lib.loaded()) << lib.error();
    create_ = lib.function<CreateJ7BMPFn>("CreateJ7BMP");
    ASSERT_NE(create_, nullptr);
  }

  // The name is appended without a separator, so folder_.str() has to end in one.
  std::string path(const std::string& name) const { return folder_.str() + name; }
  void write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the library opens it.
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  // A file that cannot be read gives an empty text, so checks compare against a known size or
  // content and not just against each other.
  std::string read(const std::string& name) const { return plat::read_file(path(name)).value_or(""); }
  bool exists(const std::string& name) const { return fs::exists(path(name)); }
  std::int32_t create(const std::string& scene, const std::string& bmp = "out.bmp") const {
    return create_(path(scene).c_str(), path(bmp).c_str());
  }
  // Writes the scene and converts it; the bitmap's bytes, or empty when refused.
  std::string convert(const std::string& scene_bytes) const {
    write("scene.j7", scene_bytes);
    // Takes away the bitmap of the previous call. Otherwise a refused scene would leave that one
    // in place, and exists("out.bmp") would say nothing about this call.
    fs::remove(path("out.bmp"));
    return create("scene.j7") == 1 ? read("out.bmp") : std::string();
  }

  // The fixture is built anew for each test, so every test starts with its own folder and file
  // names can repeat between tests.
  ordel_test::TempFolder folder_{"snapix"};
  CreateJ7BMPFn create_ = nullptr;
};

// A set bit has to become index 1 (white) and a clear one index 0 (black), whichever version or
// signature carried the picture. The body behind the header must not disturb the result.
TEST_F(Snapix, MonoPictureBecomesWhiteOnBlackBitmap) {
  const SceneCase cases[] = {
      {"version 176", block_header({})},
      {"version 175", block_header({.version = 175})},
      {"version 174", block_header({.version = 174})},
      {"old signature in 1251", block_header({.sig = kOld1251})},
      {"old signature in 866", block_header({.sig = kOld866})},
      {"version 172", flagged_header({.version = 172, .flags = 0x04})},
      {"version 173 with title and old block", flagged_header({.flags = 0x17})},
      {"version 172 from code page 866", flagged_header({.sig = kOld866, .version = 172, .flags = 0x07})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bmp = convert(with_body(c.scene));
    expect_bmp_headers(bmp, kPaletteBmp);
    // The helper's failed size check does not stop this loop; going on here avoids reading past
    // the end of a short or empty bitmap.
    if (bmp.size() != kPaletteBmp.file_size) continue;
    EXPECT_EQ(u32_at(bmp, 54), 0u);
    EXPECT_EQ(u32_at(bmp, 58), 0x00FFFFFFu);
    for (int i = 2; i < 256; ++i) ASSERT_EQ(u32_at(bmp, 54 + 4 * i), 0u) << "palette entry " << i;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(bmp_index(bmp, x, y), mono_bit(x, y) ? 1 : 0) << x << "," << y;
  }
}

// Row 0 is stored last in the bitmap, so the single set pixel lies 87 * 104 = 9048 bytes into the
// pixels. Finding the same place from the front and from the back shows that no other pixel is
// set.
TEST_F(Snapix, FirstStoredBitIsTopLeftPixel) {
  std::string picture(1144, '\0');
  picture[0] = '\x80';
  const std::string bmp = convert(block_header({.picture = picture}));
  ASSERT_EQ(bmp.size(), 10230u);
  const std::string pixels = bmp.substr(1078);
  EXPECT_EQ(pixels.find('\x01'), std::size_t{87 * 104});  // the file's last row starts with it
  EXPECT_EQ(pixels.rfind('\x01'), std::size_t{87 * 104});
}

// Bitmap palettes hold blue, green, red, 0. With flags 0x1E both a mono and a palette picture are
// present, and the palette one must win.
TEST_F(Snapix, PalettePictureKeepsColoursAndIndexes) {
  const SceneCase cases[] = {
      {"version 176", block_header({.kind = 2, .picture = palette_picture()})},
      {"version 174", block_header({.version = 174, .kind = 2, .picture = palette_picture()})},
      {"version 173", flagged_header({.flags = 0x08})},
      {"version 173, replacing a mono picture", flagged_header({.flags = 0x1E})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bmp = convert(with_body(c.scene));
    expect_bmp_headers(bmp, kPaletteBmp);
    if (bmp.size() != kPaletteBmp.file_size) continue;
    EXPECT_EQ(bmp.substr(54 + 4 * 5, 4), std::string("\x1E\x14\x0A\x00", 4));  // red 10, green 20, blue 30
    for (int i = 0; i < 256; ++i) {
      const Rgb c = palette_colour(i);
      // For entry 5 this is 30 | 20 << 8 | 10 << 16 = 0x0A141E. The top byte must be 0, not the
      // 0x77 of the stored entry.
      ASSERT_EQ(u32_at(bmp, 54 + 4 * i), std::uint32_t{c.blue} | c.green << 8 | c.red << 16) << "palette entry " << i;
    }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(bmp_index(bmp, x, y), palette_index(x, y)) << x << "," << y;
  }
}

// The pixels must arrive byte for byte, without swapped channels or reversed rows. Picture values
// of 1, 2 and 3 give the same bitmap as the usual ones, so the size does not come from them.
TEST_F(Snapix, TrueColourPixelsAreCopiedAsStored) {
  const SceneCase cases[] = {
      {"version 176, picture values first", block_header({.kind = 3, .picture = true_colour_picture()})},
      {"version 176, values the writer ignores",
       block_header({.kind = 3, .picture = true_colour_picture(), .values = le32(1) + le32(2) + le32(3)})},
      {"version 175, no picture values", block_header({.version = 175, .kind = 3, .picture = true_colour_picture()})},
      {"version 174", block_header({.version = 174, .kind = 3, .picture = true_colour_picture()})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bmp = convert(with_body(c.scene));
    expect_bmp_headers(bmp, kTrueColourBmp);
    if (bmp.size() == kTrueColourBmp.file_size) {
      // Compared inside EXPECT_TRUE, so a mismatch is reported without printing 27456 bytes twice.
      EXPECT_TRUE(bmp.substr(54) == true_colour_pixels());
    }
  }
}

TEST_F(Snapix, RefusesHeadersItDoesNotKnowWithoutWritingAFile) {
  const std::string v176 = block_header({});
  std::string v177 = v176;
  // Offset 7 is the version byte, right behind the signature; the rest stays a valid version 176
  // header, so only the version can cause the refusal.
  v177[7] = static_cast<char>(177);
  const SceneCase cases[] = {
      {"empty file", ""},
      {"signature only", kJ7},
      {"other signature", "J7Scenf" + v176.substr(7)},
      {"version 170", kJ7 + '\xAA' + v176.substr(8)},
      {"version 177", v177},
      {"version 171, signature J7Scene", with_body(kJ7 + '\xAB')},
      {"version 171, old signature in 1251", with_body(kOld1251 + '\xAB')},
      {"version 171, old signature in 866 (no picture)", with_body(kOld866 + '\xAB')},
      {"no information record", with_body(block_header({.info = 0}))},
      {"format code 25", block_header({.format = 25})},
      {"preview kind 0", with_body(block_header({.kind = 0, .picture = ""}))},
      {"preview kind 4", block_header({.kind = 4, .picture = ""})},
      {"value after the picture not 0", block_header({.closing = 1})},
      {"version 176 kind 3 without picture values",
       block_header({.kind = 3, .picture = true_colour_picture(), .values = ""})},
      {"version 175 kind 3 with picture values",
       block_header({.version = 175, .kind = 3, .picture = true_colour_picture(), .values = le32(0) + le32(104) + le32(88)})},
      {"version 172 with a palette picture", with_body(flagged_header({.version = 172, .flags = 0x0C}))},
      {"version 173 with flag bit 5", with_body(flagged_header({.flags = 0x24}))},
      {"title of 80 characters", with_body(flagged_header({.flags = 0x06, .title = std::string(80, 'T')}))},
      {"version 173 without a picture", with_body(flagged_header({.flags = 0x12}))},
  };
  // Most cases change one thing in a header that otherwise converts. Leaving out or adding the
  // three picture values moves everything after them by 12 bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(convert(c.scene).empty());
    EXPECT_FALSE(exists("out.bmp"));
  }
}

TEST_F(Snapix, RefusesTruncatedSceneFiles) {
  const struct {
    const char* name;
    std::string header;
    // The distance between tried lengths. The mono headers are cut at every byte; the large ones
    // go in steps, 283 lengths for the 10468 bytes of the palette header.
    std::size_t step;
  } cases[] = {
      {"version 176 mono", block_header({}), 1},
      {"version 173 title, mono and old block", flagged_header({.flags = 0x16}), 1},
      {"version 176 palette", block_header({.kind = 2, .picture = palette_picture()}), 37},
      {"version 176 true colour", block_header({.kind = 3, .picture = true_colour_picture()}), 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Were the whole header refused, the shortened ones would be refused too and the loop below
    // would prove nothing.
    ASSERT_FALSE(convert(c.header).empty());  // whole, it converts
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n < c.header.size(); n += c.step) lengths.push_back(n);
    // The steps can miss the cut of just the last byte: 10467 is no multiple of 37.
    lengths.push_back(c.header.size() - 1);
    for (std::size_t n : lengths) {
      ASSERT_TRUE(convert(c.header.substr(0, n)).empty()) << n << " bytes";
      ASSERT_FALSE(exists("out.bmp")) << n << " bytes";
    }
  }
}

TEST_F(Snapix, ScenePathForms) {
  write("scene.j7", block_header({}));
  // A drive letter and backslashes in front of an absolute path must still lead to the same file.
  std::string backslashed = "C:" + path("scene.j7");
  for (char& ch : backslashed)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(create_(backslashed.c_str(), path("a.bmp").c_str()), 1);
  EXPECT_EQ(read("a.bmp").size(), 10230u);

  // Windows-1251 names on the caller's side, UTF-8 names on disk.
  write("сцена.j7", block_header({}));
  EXPECT_EQ(create_(path("\xF1\xF6\xE5\xED\xE0.j7").c_str(), path("\xEA\xF3\xF5\xED\xFF.bmp").c_str()), 1);
  EXPECT_TRUE(exists("кухня.bmp"));

  // The working folder belongs to the whole process. Only an EXPECT stands between the change and
  // the return, so a failure there does not skip putting it back.
  const fs::path before = fs::current_path();
  fs::current_path(folder_.path());
  EXPECT_EQ(create_("scene.j7", "relative.bmp"), 1);
  fs::current_path(before);
  EXPECT_TRUE(exists("relative.bmp"));
}

TEST_F(Snapix, RefusesScenePathsThatNameNoFile) {
  write("scene.j7", block_header({}));
  fs::create_directory(path("folder.j7"));
  // The scene exists and the output name is usable, so each of the first three calls is refused
  // for its null or empty argument alone.
  EXPECT_EQ(create_(nullptr, path("out.bmp").c_str()), 0);
  EXPECT_EQ(create_(path("scene.j7").c_str(), nullptr), 0);
  EXPECT_EQ(create_("", path("out.bmp").c_str()), 0);
  EXPECT_EQ(create("missing.j7"), 0);
  EXPECT_EQ(create("folder.j7"), 0);
  EXPECT_FALSE(exists("out.bmp"));
}

TEST_F(Snapix, ScenePathOfAtMost259Characters) {
  const std::size_t folder_length = folder_.str().size();
  if (folder_length > 200) GTEST_SKIP() << "temporary folder path too long";
  // The limit counts the whole path: with a folder of 30 bytes the names have 229 and 230. The
  // skip above also keeps these unsigned differences from wrapping.
  const std::string longest(259 - folder_length, 'n');
  const std::string too_long(260 - folder_length, 'n');
  write(longest, block_header({}));
  // The file with the longer path does exist, so its refusal comes from the length and not from a
  // missing file.
  write(too_long, block_header({}));
  EXPECT_EQ(create(longest), 1);
  EXPECT_EQ(create(too_long, "other.bmp"), 0);
  EXPECT_FALSE(exists("other.bmp"));
}

TEST_F(Snapix, ReadsSceneFileReadOnlyAndLeavesItAsItWas) {
  const std::string scene = with_body(block_header({}));
  write("scene.j7", scene);
  ASSERT_EQ(chmod(path("scene.j7").c_str(), 0444), 0);
  struct stat before;
  ASSERT_EQ(stat(path("scene.j7").c_str(), &before), 0);
  without_permission_override([&] {
    // Proves that the permission bits hold on this thread. If the file could be opened for
    // writing, a successful create would not show that the library asks for reading only.
    const int fd = open(path("scene.j7").c_str(), O_RDWR);
    if (fd >= 0) close(fd);
    ASSERT_LT(fd, 0) << "the file could be opened for writing";
    EXPECT_EQ(create("scene.j7"), 1);
  });
  struct stat after;
  ASSERT_EQ(stat(path("scene.j7").c_str(), &after), 0);
  EXPECT_TRUE(read("scene.j7") == scene);
  // Seconds and nanoseconds are both compared, as a rewrite with the same bytes could fall within
  // the same second.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(Snapix, SharesSceneFileWithReadersButNotWithAWriter) {
  write("scene.j7", block_header({}));
  struct Case {
    int open_mode;
    short lock;
    std::int32_t result;
  };
  // A write lock needs a descriptor open for writing, hence the open mode in each case.
  for (const Case c : {Case{O_RDONLY, F_RDLCK, 1}, Case{O_RDWR, F_WRLCK, 0}}) {
    SCOPED_TRACE(c.lock == F_RDLCK ? "reader" : "writer");
    fs::remove(path("out.bmp"));
    const int fd = open(path("scene.j7").c_str(), c.open_mode);
    ASSERT_GE(fd, 0);
    // Zeroed on purpose: a length of 0 locks up to the end of the file, and this kind of lock
    // requires l_pid to be 0.
    struct flock lock {};
    lock.l_type = c.lock;
    lock.l_whence = SEEK_SET;
    // An open file description lock belongs to this descriptor's open file, so it conflicts with
    // another open in the same process. An ordinary F_SETLK lock belongs to the process and would
    // not hold off the library loaded here.
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(create("scene.j7"), c.result);
    EXPECT_EQ(exists("out.bmp"), c.result == 1);
    close(fd);
  }
}

TEST_F(Snapix, BitmapReplacesAnOldOneWholeOrNotAtAll) {
  write("good.j7", block_header({}));
  write("empty.j7", block_header({.kind = 0, .picture = ""}));
  write("out.bmp", "old picture");

  EXPECT_EQ(create("empty.j7"), 0);
  EXPECT_TRUE(read("out.bmp") == "old picture");

  // A write that fails half-way (the file size limit) leaves the old file.
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Going over the limit raises SIGXFSZ, which would end the process; ignored, it lets the write
  // fail with an error instead.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = limit;
  // Less than the 10230 bytes of the bitmap, so the failure comes after part of it could be
  // written. Only the soft limit is lowered, which allows raising it again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::int32_t limited = create("good.j7");
  // Limit and handler are put back before the result is checked, so nothing the test framework
  // writes is caught by them.
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(limited, 0);
  EXPECT_TRUE(read("out.bmp") == "old picture");

  // The new file takes the old one's name; the old file itself is not rewritten.
  fs::create_hard_link(path("out.bmp"), path("old.bmp"));
  EXPECT_EQ(create("good.j7"), 1);
  EXPECT_EQ(read("out.bmp").size(), 10230u);
  EXPECT_TRUE(read("old.bmp") == "old picture");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
  // good.j7, empty.j7, out.bmp and old.bmp; a fifth name would be left over from the failed or the
  // finished write.
  EXPECT_EQ(names.size(), 4u) << "a temporary file was left behind";

  fs::create_directory(path("taken.bmp"));
  // A folder in the bitmap's place cannot be replaced by a file, and a missing folder is not
  // created: both answer 0.
  EXPECT_EQ(create("good.j7", "taken.bmp"), 0);
  EXPECT_EQ(create("good.j7", "missing/out.bmp"), 0);
}

}  // namespace

/*
 * Draws pictures of many kinds onto small raster surfaces and checks the pixels, then does the
 * same for the previews of scenes, reports, texts and databases. Input comes from a Pillow script,
 * from bitmaps and ".pic" files built by hand, or from files written by the program's own code.
 * The same picture is sent through several entries, by kind, by file extension, from memory and
 * from a library, and the results are compared. The fixture clears the file type registry and
 * installs the picture kinds before each test, then restores the seams and the one setting it
 * touches.
 */
#include "render/pictures/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/filelib/compound.h"
#include "core/files/fileio.h"
#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/tests/test_env.h"
#include "platform/image/image_read.h"
#include "platform/ui/raster.h"
#include "render/palette/palette.h"
#include "scene/file/scene_info.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace pictures_cases {

using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// Colours are 0x00BBGGRR, so red is the low byte.
constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before pictures_install, after which the tests draw through app_seams.
    saved_seams_ = app_seams;
    saved_transparent_ = reg_settings.reg_screen_transparent_lt;
    pal_init();
    // Starts from an empty registry, so that the kinds found are those installed on the next line.
    filetype_registry_clear();
    pictures_install();
  }
  void TearDown() override {
    filetype_registry_clear();
    app_seams = saved_seams_;
    reg_settings.reg_screen_transparent_lt = saved_transparent_;
  }
  std::string path(const std::string& name) const { return dir_.str() + name; }
  void write(const std::string& name, const Bytes& b) {
    ASSERT_EQ(file_write_whole(path(name).c_str(), b.data(), static_cast<std::int32_t>(b.size())),
              static_cast<std::int32_t>(b.size()));
  }
  // Returns the file's bytes, or an empty vector when reading fails. The buffer from
  // file_read_whole is copied and then released with VFree.
  static Bytes read(const std::string& p) {
    void* data = nullptr;
    std::int32_t size = 0;
    if (file_read_whole(p.c_str(), &data, &size) < 0) return {};
    Bytes r(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    VFree(data);
    return r;
  }
  static Pixels pixels(const plat::RasterSurface& s) {
    Pixels px;
    s.read_pixels(px);
    return px;
  }
  ordel_test::TempFolder dir_{"pictures"};
  APP_SEAMS saved_seams_;
  std::int32_t saved_transparent_ = 0;
};

// A picture of 8 x 4: left half red, right half blue, its top-left pixel green.
constexpr const char* kPillowScript =
    "import sys\nfrom PIL import Image\n"
    "im = Image.new('RGB', (8, 4), (255, 0, 0))\n"
    "im.paste((0, 0, 255), (4, 0, 8, 4))\n"
    "im.putpixel((0, 0), (0, 255, 0))\n"
    "d = sys.argv[1]\n"
    "im.save(d + 'p.png'); im.save(d + 'p.tif'); im.save(d + 'p.pcx'); im.save(d + 'p.tga')\n"
    "im.save(d + 'r.tga', compression='tga_rle'); im.save(d + 'p.bmp')\n"
    "im.save(d + 'p.jpg', quality=100, subsampling=0)\n"
    "im.convert('P', palette=Image.ADAPTIVE, colors=4).save(d + 'p.gif')\n"
    "im.convert('P', palette=Image.ADAPTIVE, colors=4).save(d + 'i.pcx')\n"
    "im.save(d + 'p.ico', sizes=[(8, 4)])\n"
    "im.save(d + 'b.ico', sizes=[(8, 4)], bitmap_format='bmp')\n";

TEST_F(Pictures, EveryRasterKindDrawsItsPixels) {
  const auto made = ordel_test::run_program("/usr/bin/python3", {"-c", kPillowScript, dir_.str()}, {});
  // Without Pillow there are no input files, so this condition has to hold before the cases run.
  ORDEL_REQUIRE_ORACLE(made.status == 0) << "no Pillow: " << made.output;
  const struct {
    const char* file;
    int kind;
    int tolerance;  // JPEG is lossy
  } cases[] = {{"p.png", 36, 0}, {"p.tif", 37, 0}, {"p.pcx", 34, 0}, {"i.pcx", 34, 0}, {"p.tga", 33, 0},
               {"r.tga", 33, 0}, {"p.bmp", 27, 0}, {"p.jpg", 31, 24}, {"p.gif", 30, 0}, {"p.ico", 32, 0},
               {"b.ico", 32, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The grey background differs from the three colours checked, so a pixel that wasn't drawn
    // can't pass for one that was.
    plat::RasterSurface surface(8, 4, 0x808080);
    const plat::UiRect rect{0, 0, 8, 4};
    ASSERT_EQ(image_draw_kind(c.kind, path(c.file).c_str(), &surface, &rect, 0), 1);
    const Pixels px = pixels(surface);
    // Compares the three channels one at a time, as a difference between the packed numbers would
    // mix them. With a tolerance of 24, 0xFF against 0xE7 still passes and 0xE6 does not.
    const auto near = [&](std::uint32_t a, std::uint32_t b) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > c.tolerance)
          return false;
      return true;
    };
    EXPECT_TRUE(near(px[0], kGreen)) << std::hex << px[0];
    // Index 17 is x = 1, y = 2 in the red half; index 31 below is the bottom right corner in the
    // blue half.
    EXPECT_TRUE(near(px[2 * 8 + 1], kRed)) << std::hex << px[2 * 8 + 1];
    EXPECT_TRUE(near(px[3 * 8 + 7], kBlue)) << std::hex << px[3 * 8 + 7];
    // the same through the registry and through the bytes in memory
    plat::RasterSurface again(8, 4, 0x808080);
    // Here the kind is found from the file name. The match is exact even for JPEG, as the same
    // bytes should decode to the same pixels by each way in.
    app_seams.picture_file_draw(&again, path(c.file).c_str(), &rect);
    EXPECT_EQ(pixels(again), px);
    const Bytes bytes = read(path(c.file));
    plat::RasterSurface mem(8, 4, 0x808080);
    ASSERT_EQ(picture_draw_mem(bytes.data(), static_cast<std::int32_t>(bytes.size()), c.kind, &mem, &rect), 1);
    EXPECT_EQ(pixels(mem), px);
  }
}

TEST_F(Pictures, TruncatedAndForeignBytesAreRefused) {
  const auto made = ordel_test::run_program("/usr/bin/python3", {"-c", kPillowScript, dir_.str()}, {});
  ORDEL_REQUIRE_ORACLE(made.status == 0) << "no Pillow";
  const struct {
    const char* file;
    int type;
  } cases[] = {{"p.png", plat::IMAGE_PNG}, {"p.tif", plat::IMAGE_TIFF}, {"p.pcx", plat::IMAGE_PCX},
               {"r.tga", plat::IMAGE_TGA}, {"p.jpg", plat::IMAGE_JPEG}, {"p.gif", plat::IMAGE_GIF},
               {"b.ico", plat::IMAGE_ICO}, {"i.pcx", plat::IMAGE_PCX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes b = read(path(c.file));
    plat::DecodedImage img;
    // Decoding the whole file first shows that the refusal below comes from the cut and not from
    // the file. It also fills img, so the later check for empty pixels means that a failed decode
    // clears old results.
    ASSERT_TRUE(plat::image_decode(c.type, b.data(), b.size(), img));
    // A third is cut off the end, which leaves the signature and header in place, so the loss has
    // to be noticed in the data.
    b.resize(b.size() * 2 / 3);
    EXPECT_FALSE(plat::image_decode(c.type, b.data(), b.size(), img));
    EXPECT_TRUE(img.pixels.empty());
    // Sixty-four equal bytes carry no signature of these formats.
    const Bytes noise(64, 0x5A);
    EXPECT_FALSE(plat::image_decode(c.type, noise.data(), noise.size(), img));
  }
  // a directory entry of an icon that points past the file
  Bytes ico = read(path("b.ico"));
  // An icon file has a 6-byte header and then entries whose data offset is at byte 12, so this
  // sets the low half of the first offset to 0xFFFF.
  ico[6 + 12] = 0xFF, ico[6 + 13] = 0xFF;
  plat::DecodedImage img;
  EXPECT_FALSE(plat::image_decode(plat::IMAGE_ICO, ico.data(), ico.size(), img));
}

// A 2 x 1 picture as a PNG made by our own image kit's peer, Pillow-free: a
// bitmap written by hand.
Bytes bitmap_24(int w, int h, std::uint32_t colour, std::uint32_t corner) {
  Bytes b;
  const auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Rows are padded to a multiple of 4 bytes: 11 pixels take 33 bytes and are stored in 36.
  const int row = (w * 3 + 3) / 4 * 4;
  put(0x4D42, 2), put(54 + row * h, 4), put(0, 4), put(54, 4);
  put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4),
      put(0, 4);
  // Rows are stored from the bottom up, so the corner pixel at y = 0 is written with the last row
  // and shows at the top left.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = x == 0 && y == 0 ? corner : colour;
      // The file wants blue, green, red, which is the high to low order of a 0x00BBGGRR colour.
      b.push_back(static_cast<std::uint8_t>(c >> 16)), b.push_back(static_cast<std::uint8_t>(c >> 8)),
          b.push_back(static_cast<std::uint8_t>(c));
    }
    for (int p = w * 3; p < row; ++p) b.push_back(0);
  }
  return b;
}

// The bounding box of the pixels that are not the background.
plat::UiRect drawn_box(const Pixels& px, int w, std::uint32_t background) {
  // Starts inside out, so that the first pixel found sets all four sides. If none is found right
  // stays -1, which the tests use as the sign that nothing was drawn. Right and bottom lie one
  // past the last pixel.
  plat::UiRect r{1 << 30, 1 << 30, -1, -1};
  for (std::size_t i = 0; i < px.size(); ++i) {
    if (px[i] == background) continue;
    const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    r.left = std::min(r.left, x), r.top = std::min(r.top, y);
    r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
  }
  return r;
}

// Larger pictures keep their proportions: 11 x 4 in 10 x 4 is scaled by 10/11, and its height of
// 3.6 becomes 3. 10 x 5 is scaled by 4/5 to 8 x 4 and centred, leaving one free column on each
// side. Angles of 0.005 and below, negative ones included, draw as if the angle were 0.
TEST_F(Pictures, FittedOnlyWhenLargerAndNeverTurnedBelowAHundredthOfADegree) {
  // 10 x 4 into a 10 x 4 rectangle at its own size; 11 x 4 or 10 x 5 scaled down.
  const struct {
    int w, h;
    plat::UiRect box;
  } sizes[] = {{10, 4, {5, 5, 15, 9}}, {11, 4, {5, 5, 15, 8}}, {10, 5, {6, 5, 14, 9}}};
  for (const auto& c : sizes) {
    const Bytes b = bitmap_24(c.w, c.h, kRed, kRed);
    plat::RasterSurface surface(20, 14, kWhite);
    const plat::UiRect rect{5, 5, 15, 9};
    int size_out = 0;
    ASSERT_EQ(image_mem_draw(plat::IMAGE_BMP, b.data(), static_cast<std::int32_t>(b.size()), &surface, &rect, 0,
                             &size_out),
              1);
    // Width in the low 16 bits, height in the high ones, and of the source, not of the drawn box:
    // 11 x 4 is reported although 10 x 3 is drawn.
    EXPECT_EQ(size_out, c.w | c.h << 16);
    const plat::UiRect box = drawn_box(pixels(surface), 20, kWhite);
    EXPECT_EQ(box.left, c.box.left) << c.w << "x" << c.h;
    EXPECT_EQ(box.top, c.box.top) << c.w << "x" << c.h;
    EXPECT_EQ(box.right, c.box.right) << c.w << "x" << c.h;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.w << "x" << c.h;
  }
  const Bytes b = bitmap_24(6, 2, kRed, kGreen);
  const plat::UiRect rect{0, 0, 10, 10};
  Pixels plain;
  // The angle 0 must stay first, because its result is the reference for the others.
  for (double angle : {0.0, 0.005, -30.0, 30.0}) {
    plat::RasterSurface surface(10, 10, kWhite);
    image_mem_draw(plat::IMAGE_BMP, b.data(), static_cast<std::int32_t>(b.size()), &surface, &rect, angle, nullptr);
    if (angle == 0) plain = pixels(surface);
    // The -30 falls on this side too, so a negative angle is expected to leave the picture
    // unturned.
    if (angle <= 0.005) EXPECT_EQ(pixels(surface), plain) << angle;
    else EXPECT_NE(pixels(surface), plain) << angle;
  }
  // the top-left colour left out when the setting asks
  reg_settings.reg_screen_transparent_lt = 1;
  plat::RasterSurface surface(10, 10, kWhite);
  image_mem_draw(plat::IMAGE_BMP, b.data(), static_cast<std::int32_t>(b.size()), &surface, &rect, 0, nullptr);
  const Pixels px = pixels(surface);
  EXPECT_EQ(std::count(px.begin(), px.end(), kGreen), 0);
  // The picture has 6 x 2 = 12 pixels, and the green corner is the one left out.
  EXPECT_EQ(std::count(px.begin(), px.end(), kRed), 11);
}

// A ".pic" picture: world (0, 0)-(10, 10), background colour 15, one line in
// colour 12 from (0, 5) to (10, 5), then a record that ends it.
Bytes pic_file(bool dos_signature) {
  // The header takes 109 bytes, and the 9-byte records follow directly.
  Bytes b(109, 0);
  const char* sig = dos_signature ? "\x91\xe3\xe0\xa0\xab 2.0" : "\xD1\xF3\xF0\xE0\xEB 2.0";
  // Both signatures are nine bytes long without the closing zero.
  std::memcpy(b.data(), sig, 9);
  // Copied bytewise because the offsets, 89 for instance, are not aligned for a float.
  const auto put_f = [&](std::size_t at, float f) { std::memcpy(&b[at], &f, 4); };
  put_f(89, 0), put_f(93, 0), put_f(97, 10), put_f(101, 10);
  b[105] = 15;
  b[107] = 12;  // the default line colour
  // A record is a type byte and two floats. Type 1 sets the starting point, type 2 draws a line to
  // its point and type 6 ends the picture.
  const auto rec = [&](int type, float x, float y) {
    Bytes r(9, 0);
    r[0] = static_cast<std::uint8_t>(type);
    std::memcpy(&r[1], &x, 4), std::memcpy(&r[5], &y, 4);
    b.insert(b.end(), r.begin(), r.end());
  };
  // A record of type 0 sets the colour and holds a 16-bit number where the others have x.
  Bytes colour(9, 0);
  colour[1] = 0xFF, colour[2] = 0xFF;  // -1: the default colour
  b.insert(b.end(), colour.begin(), colour.end());
  // The last record lies after the end; a reader that went on would draw from (10, 5) to (0, 0)
  // and add red pixels to the count.
  rec(1, 0, 5), rec(2, 10, 5), rec(6, 0, 0), rec(2, 0, 0);
  return b;
}

TEST_F(Pictures, PicFilesOfEitherSignatureDrawTheirLines) {
  write("dos.pic", pic_file(true));
  write("win.pic", pic_file(false));
  Pixels first;
  for (const char* name : {"win.pic", "dos.pic"}) {
    // Eleven pixels for a world of 0 to 10 put one unit on each pixel, so the line at y = 5 covers
    // exactly one row of 11.
    plat::RasterSurface surface(11, 11, 0);
    const plat::UiRect rect{0, 0, 11, 11};
    ASSERT_EQ(pic_file_draw(39, path(name).c_str(), &surface, &rect, 0), 1) << name;
    const Pixels px = pixels(surface);
    EXPECT_EQ(px[0], kWhite) << name;
    EXPECT_EQ(std::count(px.begin(), px.end(), kRed), 11) << name;  // colour 12: one row across, nothing after the end
    // The first file's pixels become the reference that the other signature must match.
    if (first.empty()) first = px;
    else EXPECT_EQ(px, first);
  }
  Bytes wrong = pic_file(false);
  wrong[0] = 'X';
  write("bad.pic", wrong);
  plat::RasterSurface surface(11, 11, 0);
  const plat::UiRect rect{0, 0, 11, 11};
  EXPECT_EQ(pic_file_draw(39, path("bad.pic").c_str(), &surface, &rect, 0), 0);
  // A wrong signature has to be noticed before the background is painted, as no pixel may change.
  EXPECT_EQ(drawn_box(pixels(surface), 11, 0).right, -1);
}

TEST_F(Pictures, LibraryItemsAndTheirTemporaryFiles) {
  // TMPDIR points into the test's folder until the end of the test.
  struct TmpDir {
    std::string saved;
    // Copies the old value before setenv can replace the storage getenv points to. An unset
    // variable is kept as an empty string, and the destructor turns that back into unset.
    explicit TmpDir(const std::string& to) : saved(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
      setenv("TMPDIR", to.c_str(), 1);
    }
    ~TmpDir() {
      if (saved.empty()) unsetenv("TMPDIR");
      else setenv("TMPDIR", saved.c_str(), 1);
    }
  };
  const std::string tmp = path("tmp");
  std::filesystem::create_directories(tmp);
  // Being an object, it restores the variable even when an ASSERT leaves the test early.
  const TmpDir tmp_dir(tmp);
  const plat::UiRect rect{0, 0, 4, 4};
  {
    plat::RasterSurface surface(4, 4, 0);
    // A missing library returns 1 just as a drawn item does, so the result alone doesn't tell
    // whether a picture appeared.
    EXPECT_EQ(piclib_draw_item(path("missing.lib").c_str(), "a.bmp", &surface, &rect), 1);
    EXPECT_EQ(drawn_box(pixels(surface), 4, 0).right, -1);  // nothing drawn
  }
  // a library of one item in a folder
  const auto make_lib = [&](const std::string& file, const Bytes& item) {
    // Builds the library in the order the calls depend on: the folder, a file inside it, the
    // file's bytes, then Close. The '|' given to Create separates folder and name in "Pics|a.bmp".
    CCompoundLibVrt lib;
    ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
    ASSERT_EQ(lib.AddFolder("Pics", 1), 1);
    ASSERT_EQ(lib.AddFile("Pics|a.bmp", 1), 1);
    ASSERT_EQ(lib.Write(item.data(), static_cast<std::int32_t>(item.size())), 1);
    ASSERT_EQ(lib.Close(), 1);
  };
  make_lib(path("p.lib"), bitmap_24(4, 4, kRed, kRed));
  // Starts with BM like a real bitmap, so the refusal must come from the contents after the
  // signature.
  make_lib(path("junk.lib"), Bytes{'B', 'M', 'j', 'u', 'n', 'k'});
  plat::RasterSurface surface(4, 4, 0);
  EXPECT_EQ(piclib_draw_item(path("p.lib").c_str(), "Pics|a.bmp", &surface, &rect), 1);
  EXPECT_EQ(pixels(surface), Pixels(16, kRed));
  EXPECT_EQ(piclib_draw_item(path("junk.lib").c_str(), "Pics|a.bmp", &surface, &rect), 0);  // not a picture
  // an unregistered kind fills the rectangle with the face colour and draws nothing else
  const Bytes b = bitmap_24(4, 4, kRed, kRed);
  EXPECT_EQ(picture_draw_mem(b.data(), static_cast<std::int32_t>(b.size()), 2, &surface, &rect), 0);
  EXPECT_EQ(pixels(surface), Pixels(16, plat::ui().system_color(plat::COLOR_BTNFACE)));
  // Checked after the failed draws as well, so temporary files must also go when an item turns out
  // not to be a picture.
  EXPECT_TRUE(std::filesystem::is_empty(tmp));  // every temporary file removed
}

TEST_F(Pictures, KindsAreFoundByTheirExtensionInAnyCase) {
  // The dot in the folder name must not count; an extension is looked for after the last slash,
  // which is why "/a.jpg/photo" finds nothing.
  const FILETYPE_REC* t = filetype_of_path("/a.b/PHOTO.JPG");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, 31);
  EXPECT_EQ(filetype_of_path("/a.jpg/photo"), nullptr);
  EXPECT_EQ(filetype_of_path("x.cfg"), nullptr);
  EXPECT_EQ(filetype_of_path("x.pic")->flags, 2);
  // More than one kind can share a decoder: 29 gives the bitmap type here, and 27 draws a .bmp in
  // the raster test. A kind without a decoder gives -1.
  EXPECT_EQ(image_type_of_kind(29), plat::IMAGE_BMP);
  EXPECT_EQ(image_type_of_kind(38), -1);
  plat::RasterSurface surface(4, 4, 0);
  const plat::UiRect rect{0, 0, 4, 4};
  // A file that doesn't exist is passed over, with the surface left as it was.
  filetype_dispatch_open(path("absent.bmp").c_str(), &surface, &rect);
  EXPECT_EQ(drawn_box(pixels(surface), 4, 0).right, -1);
  write("there.bmp", bitmap_24(4, 4, kRed, kRed));
  filetype_dispatch_open(path("there.bmp").c_str(), &surface, &rect);
  EXPECT_EQ(pixels(surface), Pixels(16, kRed));
}

// The previews of files that are no pictures: a scene's header, a report's
// title, a text's first lines, a database without its picture table.
class FilePreviews : public Pictures {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void TearDown() override {
    // Drops the database hook a test may have set, before the base class restores the rest.
    pictures_seams = PICTURES_SEAMS{};
    Pictures::TearDown();
  }
  // The windows are known by address, so this takes a reference to the member itself; a copy would
  // be another window.
  std::string text_of(int& window) const { return plat::ui().window_text(&window); }
  // Their addresses serve as window handles for the previews; the numbers in them play no part.
  int preview_ = 0, info_ = 0, title_ = 0;
};

TEST_F(FilePreviews, SceneHeadersShowTheirTitleAndInformation) {
  SCENE_INFO* r = scene_info_new();
  ASSERT_NE(r, nullptr);
  scene_info_set_title(r, "Kitchen");
  BFS s{};
  ASSERT_TRUE(bfs_open(&s, path("a.j7").c_str(), 0));
  // Written before the texts are compared, since the writer also stamps r and the information text
  // shows that stamp.
  ASSERT_EQ(scene_write_header(&s, r), 1);
  ASSERT_EQ(bfs_close(&s), 1);
  EXPECT_EQ(scene_file_preview(&preview_, &info_, &title_, 1, path("a.j7").c_str(), 1, 0), 1);
  EXPECT_EQ(text_of(title_), "Kitchen");
  const std::string info = text_of(info_);
  EXPECT_EQ(info, scene_file_info_text(r));
  // state, program, owner (the header writer's stamp), versions
  EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 3) << info;
  vfree_if_set(r);

  write("bad.j7", Bytes(40, 7));
  EXPECT_EQ(scene_file_preview(&preview_, &info_, &title_, 1, path("bad.j7").c_str(), 1, 0), 0);
  // A bad file replaces the information of the good one with a message, so no stale text stays in
  // the window.
  EXPECT_EQ(text_of(info_), txt_load(4230));
  // The registry finds the scene kind by its extension.
  const FILETYPE_REC* type = filetype_of_path("x.J7");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->preview, &scene_file_preview);
  EXPECT_EQ(type->flags, FILETYPE_SHOW_PANE | FILETYPE_SCENE);
}

TEST_F(FilePreviews, ReportsShowTheirTitleOrThatTheyAreNone) {
  // The signature of nine letters is followed by 16-bit numbers, low byte first; the 6 before the
  // title counts the five letters of "Sales" and its closing zero.
  Bytes rep = {'j', '7', '_', 'r', 'e', 'p', 'o', 'r', 't', 11, 0, 6, 0, 'S', 'a', 'l', 'e', 's', 0};
  write("a.rep", rep);
  EXPECT_EQ(title_file_preview(&preview_, &info_, &title_, 9, path("a.rep").c_str(), 0, 0), 1);
  EXPECT_EQ(text_of(title_), "Sales");
  // One capital letter is enough to make the signature fail, and the title window then shows a
  // message text.
  rep[0] = 'J';
  write("b.exd", rep);
  EXPECT_EQ(title_file_preview(&preview_, &info_, &title_, 8, path("b.exd").c_str(), 0, 0), 0);
  EXPECT_EQ(text_of(title_), txt_load(12576));
}

TEST_F(FilePreviews, TextsDrawTheLinesThatFitOnWhite) {
  // Mixes both line endings and a tab, so three lines must come out whichever ending is used.
  const std::string text = "first\r\nsecond\n\tthird";
  write("a.mac", Bytes(text.begin(), text.end()));
  plat::RasterSurface surface(120, 400);
  // Red outside the rectangle makes painting past its edge visible, while white inside shows that
  // the background was filled.
  surface.fill_rect({0, 0, 120, 400}, kRed);
  const plat::UiRect rect{10, 10, 110, 390};
  EXPECT_EQ(text_file_draw(3, path("a.mac").c_str(), &surface, &rect, 0), 1);
  const Pixels px = pixels(surface);
  int dark_rows = 0;
  // Counts the rows of the rectangle with at least one pixel that isn't white, so the test doesn't
  // depend on the shape of the letters.
  for (int y = 10; y < 390; ++y) {
    bool dark = false;
    for (int x = 10; x < 110; ++x) dark = dark || px[static_cast<std::size_t>(y * 120 + x)] != kWhite;
    dark_rows += dark;
  }
  EXPECT_GT(dark_rows, 0);  // the three lines drawn, the rest white
  EXPECT_EQ(px[static_cast<std::size_t>(380 * 120 + 100)], kWhite);
  EXPECT_EQ(px[5 * 120 + 5], kRed);  // nothing outside the rectangle

  EXPECT_EQ(text_file_preview(&preview_, &info_, &title_, 3, path("a.mac").c_str(), 1, 0), 1);
  char expected[100];
  // The format text takes the number of lines and of bytes: 3, and 5 + 2 + 6 + 1 + 1 + 5 = 20.
  std::snprintf(expected, sizeof expected, txt_load(13972), 3, static_cast<int>(text.size()));
  EXPECT_EQ(text_of(info_), expected);
  EXPECT_EQ(text_file_draw(3, path("none.mac").c_str(), &surface, &rect, 0), 0);
}

// Lines step by the font's height less its descent; a fitted preview takes
// the font at 0.75 (macros) or 0.5 (other texts) of its size.
TEST_F(FilePreviews, FittedTextPreviewsTakeASmallerFont) {
  // Single letters keep each line to one run of dark pixels in the column scanned below, so three
  // lines give three tops.
  const std::string text = "a\nb\nc";
  write("b.mac", Bytes(text.begin(), text.end()));
  write("b.txt", Bytes(text.begin(), text.end()));
  const struct {
    const char* name;
    int kind, fit, step;
  } rows[] = {{"b.mac", 3, 0, 16}, {"b.mac", 3, 1, 11}, {"b.txt", 23, 0, 20}, {"b.txt", 23, 1, 9}};
  for (const auto& r : rows) {
    ASSERT_EQ(text_file_preview(&preview_, &info_, &title_, r.kind, path(r.name).c_str(), r.fit, 0), 1);
    Pixels px;
    plat::Surface2D* shown = plat::ui().window_surface(&preview_);
    shown->read_pixels(px);
    // The first row of each line's characters, down the column they start in.
    std::vector<int> tops;
    // Starts at row 1 because a top is a dark pixel with a white one just above it.
    for (int y = 1; y < shown->height(); ++y) {
      const auto at = [&](int row) { return px[static_cast<std::size_t>(row * shown->width() + 5)]; };
      if (at(y) != kWhite && at(y - 1) == kWhite) tops.push_back(y);
    }
    ASSERT_EQ(tops.size(), 3u) << r.name << " " << r.fit;
    // Measures from top to top, which gives the line step without needing to know where the first
    // line starts.
    EXPECT_EQ(tops[1] - tops[0], r.step) << r.name << " " << r.fit;
    EXPECT_EQ(tops[2] - tops[1], r.step) << r.name << " " << r.fit;
    int cx = 0, cy = 0;
    shown->text_extent("9", 1, &cx, &cy);
    // The height must be 16 again after the fitted previews too, so a smaller font may not stay
    // selected on the surface.
    EXPECT_EQ(cy, 16) << "the surface's own font again";
  }
}

TEST_F(FilePreviews, DatabasesWithoutAPictureTableShowWhite) {
  write("m.mdb", Bytes(10, 0));
  plat::RasterSurface surface(20, 20);
  const plat::UiRect rect{0, 0, 20, 20};
  // Returns 0 for no picture but still paints the rectangle white, so old contents don't show
  // through.
  EXPECT_EQ(mdb_file_draw(25, path("m.mdb").c_str(), &surface, &rect, 0), 0);
  EXPECT_EQ(pixels(surface)[0], kWhite);
  EXPECT_EQ(mdb_file_preview(&preview_, &info_, &title_, 25, path("m.mdb").c_str(), 1, 0), 0);
  EXPECT_EQ(text_of(info_), txt_load(13997));
  // Through the picture table once it is there.
  pictures_seams.database_draw = [](const char*, plat::Surface2D* s, const plat::UiRect* r) {
    s->fill_rect(*r, kBlue);
    return 1;
  };
  EXPECT_EQ(mdb_file_draw(25, path("m.mdb").c_str(), &surface, &rect, 0), 1);
  EXPECT_EQ(pixels(surface)[0], kBlue);
}

}  // namespace pictures_cases

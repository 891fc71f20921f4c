// Loading into the material manager: library files (the four files of a
// material library), picture files and clipboard bitmaps, and what the
// renderer asks of a look.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/text/ftype.h"
#include "core/text/textutil.h"
#include "materials/manager/manager.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

// The loaders store one of these before each stage that can fail, so a plain return of 0 already
// carries the right id.
enum : int {
  kErrLibrary = 4287,
  kErrPictureIndex = 4288,
  kErrDamaged = 4289,
  kErrLoaded = 4294,
  kErrPicture = 5180,
  kErrClipboard = 6280,
  kErrFullPath = 13007,
};

constexpr int kLoadLibraryKind = 16;  // ".iml"
// Sizes in bytes. An index file with 3 records must hold at least 88 + 3 * 40 = 208 bytes.
constexpr int kIndexHeader = 88, kIndexRecord = 40, kMaterialRecord = 116;
constexpr int kPictureHeader = 24, kPictureRecord = 56;
constexpr int kTitleCut = 31;

// Lowest byte first, whatever the machine's own order. The shifts run on unsigned values, so a top
// byte of 0x80 or more is no overflow; four bytes of 0xFF give -1.
std::int32_t lib_i32(const std::uint8_t* b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// A zero-ended text of a fixed field, cut at limit characters.
std::string lib_field_text(const std::uint8_t* b, int field, int limit) {
  // Stops at a zero, at field or at limit, whichever comes first, so a field without an ending
  // zero is never read past its end.
  int n = 0;
  while (n < field && n < limit && b[n]) ++n;
  return std::string(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
}

// Compares the text up to its first zero within 16 bytes, so bytes after that zero do not matter,
// but a longer text fails.
bool lib_signature_is(const std::uint8_t* b, const char* signature) {
  return lib_field_text(b, 16, 16) == signature;
}

std::uintmax_t lib_file_size(const std::string& utf8) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(utf8, ec);
  // A size that cannot be read counts as 0, which makes the bounds checks below fail for anything
  // that needs bytes from the file.
  return ec ? 0 : size;
}

// A companion file of the library (base + extension), by its exact name or
// else without regard to case; UTF-8, empty when there is none.
std::string lib_companion(const std::string& folder_utf8, const std::string& stem_utf8, const char* extension) {
  const std::string exact = folder_utf8 + stem_utf8 + extension;
  if (plat::file_exists(exact)) return exact;
  return plat::find_file_nocase(folder_utf8, stem_utf8 + extension).value_or(std::string());
}

bool lib_read_at(std::ifstream& in, std::uint64_t at, std::uint8_t* out, int size) {
  // A read that ran past the end leaves the stream failed, and the next seek would then fail too.
  // Clearing first makes each call independent of the one before.
  in.clear();
  in.seekg(static_cast<std::streamoff>(at));
  in.read(reinterpret_cast<char*>(out), size);
  // A short read sets the fail state as well, so true means that all size bytes arrived.
  return static_cast<bool>(in);
}

// "[name] description" of a title cut at 31 characters; a title without a
// name is named "#" and its number.
void lib_title_parts(const std::string& title, int number, std::string* name, std::string* description) {
  // Room for the 31 characters kept from the title and the ending zero.
  char n[kTitleCut + 1], d[kTitleCut + 1];
  MatLibParseTitle(title.substr(0, kTitleCut).c_str(), n, sizeof n, d, sizeof d);
  *name = *n ? n : "#" + std::to_string(number);
  *description = d;
}

// Either pointer may be null, so callers need not ask for the id or the text.
void set_failure(int* error, int value, std::string* error_text, const std::string& text) {
  if (error) *error = value;
  if (error_text) *error_text = text;
}

// The full path and its parts: folder (with '/'), file name, name without extension.
struct LibPath {
  std::string full, folder, file, stem;
};

// Resolves the path and cuts it at the last slash and the last dot: "/a/My.Lib.iml" gives folder
// "/a/", file "My.Lib.iml" and stem "My.Lib". Fails on a null path, one that cannot be resolved,
// or one ending in a slash, since no file name is left.
bool lib_split_path(const char* path, LibPath* out) {
  if (!path || !path_resolve(path, out->full) || out->full.empty() || out->full.back() == '/') return false;
  const std::size_t slash = out->full.find_last_of('/');
  out->folder = out->full.substr(0, slash + 1);
  out->file = out->full.substr(slash + 1);
  const std::size_t dot = out->file.find_last_of('.');
  out->stem = dot == std::string::npos ? out->file : out->file.substr(0, dot);
  return true;
}

// Dots separate the levels of an item path, so an item name must not contain any: "Wood.iml"
// becomes "Wood_iml". Each duplicate check has to use this form, because the tree holds it.
std::string lib_item_name(const std::string& file) {
  std::string name = file;
  MatLibDotsToUnderscores(name.data());
  return name;
}

}  // namespace

// Returns 1 when the folder already has a child of that name, with kErrLoaded and the name as the
// failure. When the name is free, error and copy keep what the caller put there.
int MatLibManager::FindChildByName(const char* name, std::int32_t folder, int* error, std::string* copy) {
  if (!FindChild(folder, name)) return 0;
  set_failure(error, kErrLoaded, copy, name);
  return 1;
}

std::int32_t MatLibManager::FindLibraryFolder(const char* name) {
  const std::int32_t lb = KeptFolder(kLb, false);
  return lb ? FindChild(lb, name) : 0;
}

// The chain runs from the item up to its top folder, so for an item inside a library the last
// entry is Lb and the one before it the library. With fewer than 3 entries index is Lb or a
// library itself, and the result is 0.
std::int32_t MatLibManager::LibraryFolderOf(std::int32_t index) {
  std::int32_t chain[MATLIB_MAX_ANCESTORS];
  const int n = GetAncestors(index, chain, MATLIB_MAX_ANCESTORS);
  const std::int32_t lb = kept_[kLb];
  return n >= 3 && lb != 0 && chain[n - 1] == lb ? chain[n - 2] : 0;
}

// Looks for a file under the name its loader would have given it, without creating any folder.
std::int32_t MatLibManager::FindLoadedFile(int linked, const char* path, int* error, std::string* name) {
  LibPath p;
  if (!lib_split_path(path, &p)) {
    if (error) *error = kErrFullPath;
    return 0;
  }
  // The id and the name are filled in before the search, so a caller must go by the returned index
  // to know whether the file is loaded.
  if (error) *error = kErrLoaded;
  const std::string item = lib_item_name(p.file);
  if (name) *name = item;
  // Libraries have one common folder, so linked matters only for pictures.
  if (ftype_of_name(p.full.c_str()) == kLoadLibraryKind) return FindLibraryFolder(item.c_str());
  const std::int32_t tx = KeptFolder(linked ? kAtTx : kRtTx, false);
  return tx ? FindChild(tx, item.c_str()) : 0;
}

std::int32_t MatLibManager::LoadFile(const char* path, const char* display_text, int* error,
                                     std::string* error_text) {
  // Counts attempts, including those that fail below.
  ++files_loaded;
  if (path && ftype_of_name(path) == kLoadLibraryKind) return ReadLibrary(path, display_text, error, error_text);
  // A null path also ends up here and is refused when the path is split.
  return LoadPictureFile(1, path, display_text, error, error_text);
}

std::int32_t MatLibManager::AddLibraryFolder(const char* name, const char* path, const char* display_text) {
  MT_TEXVAULTFOLDER prototype;
  // The item keeps only a pointer, so the path is copied into the name pool, which outlives the
  // caller's string.
  prototype.library_path = matlib_name_copy(path);
  return AddItem(prototype, KeptFolder(kLb, true), name, display_text);
}

namespace {

// A library's indexes as read and checked: every count and offset against
// the files' sizes, before anything is added.
struct LibFiles {
  std::string title;
  std::int32_t materials = 0, pictures = 0;
  std::vector<std::uint8_t> index_records, picture_records;
  std::string lbl, lml;  // UTF-8; lbl empty: the pictures are passed over
  // Records count from 0 here, and the caller must keep i below materials.
  const std::uint8_t* index_record(std::int32_t i) const {
    return &index_records[static_cast<std::size_t>(i) * kIndexRecord];
  }
  const std::uint8_t* picture_record(std::int32_t k) const {
    return &picture_records[static_cast<std::size_t>(k) * kPictureRecord];
  }
};

// Reads count records of size bytes after a header of its own size and
// signature; 0, or the error id.
int lib_read_index(const std::string& path, int header_size, const char* signature, int record_size,
                   std::uint8_t* header, std::int32_t* count, std::vector<std::uint8_t>* records) {
  std::ifstream in(path, std::ios::binary);
  // The header size tells the two index files apart: an unreadable main index means there is no
  // library, an unreadable picture index means a damaged one.
  if (!in || !lib_read_at(in, 0, header, header_size)) return header_size == kIndexHeader ? kErrLibrary : kErrDamaged;
  *count = lib_i32(header + 20);
  // The sign is tested before count is cast to unsigned. The size test then keeps a damaged count
  // from asking for more memory than the file has bytes; extra bytes after the records are
  // accepted.
  if (!lib_signature_is(header, signature) || *count < 0 ||
      static_cast<std::uintmax_t>(header_size) + static_cast<std::uintmax_t>(*count) * record_size >
          lib_file_size(path))
    return kErrDamaged;
  records->resize(static_cast<std::size_t>(*count) * static_cast<std::size_t>(record_size));
  if (*count > 0 && !lib_read_at(in, static_cast<std::uint64_t>(header_size), records->data(),
                                 static_cast<int>(records->size())))
    return kErrDamaged;
  return 0;
}

// Checks the four files in order of dependence: the main index, the picture index, then the data
// files, which matter only if some record in use points into them. Nothing is added to the tree
// here, so an error needs no undoing.
int lib_read_files(const LibPath& p, LibFiles* out, std::string* error_text) {
  const std::string folder8 = plat::cp1251_to_utf8(p.folder), stem8 = plat::cp1251_to_utf8(p.stem);
  const std::string iml = plat::cp1251_to_utf8(p.full);
  std::uint8_t header[kIndexHeader];
  if (!plat::file_exists(iml)) return kErrLibrary;
  if (const int e = lib_read_index(iml, kIndexHeader, "RARIZED_V1.0", kIndexRecord, header, &out->materials,
                                   &out->index_records))
    return e;
  // The 64-byte field is cut at 63 characters.
  out->title = lib_field_text(header + 24, 64, 63);
  const std::string ibl = lib_companion(folder8, stem8, ".ibl");
  std::uint8_t picture_header[kPictureHeader];
  if (ibl.empty() || !std::ifstream(ibl, std::ios::binary)) {
    // This is the only failure that replaces the caller's text: it names the missing companion
    // instead of the library. The path stays in code page 1251 like the other error texts.
    if (error_text) *error_text = p.folder + p.stem + ".ibl";
    return kErrPictureIndex;
  }
  if (const int e = lib_read_index(ibl, kPictureHeader, "LOOKJPG_V1.0", kPictureRecord, picture_header,
                                   &out->pictures, &out->picture_records))
    return e;
  // A negative number at offset 32 marks a record not in use. Such records still hold their place,
  // since materials and pictures are addressed by position.
  int picture_count = 0, material_count = 0, last_material = -1;
  for (std::int32_t k = 0; k < out->pictures; ++k)
    if (lib_i32(out->picture_record(k) + 32) >= 0) ++picture_count;
  for (std::int32_t i = 0; i < out->materials; ++i)
    if (lib_i32(out->index_record(i) + 32) >= 0) ++material_count, last_material = i;
  // A missing picture data file is no error: lbl stays empty, the pictures are passed over, and
  // the materials load without textures.
  if (picture_count > 0) out->lbl = lib_companion(folder8, stem8, ".lbl");
  if (!out->lbl.empty()) {
    const std::uintmax_t size = lib_file_size(out->lbl);
    for (std::int32_t k = 0; k < out->pictures; ++k) {
      // Widened to 64 bits so that the sum cannot overflow: 2,000,000,000 + 2,000,000,000 stays
      // 4,000,000,000 and fails the size test.
      const std::int64_t at = lib_i32(out->picture_record(k) + 32), bytes = lib_i32(out->picture_record(k) + 36);
      if (at >= 0 && (bytes < 0 || static_cast<std::uintmax_t>(at + bytes) > size)) return kErrDamaged;
    }
  }
  if (material_count > 0) {
    out->lml = lib_companion(folder8, stem8, ".lml");
    // The material file has no header, and each record sits at its index position times 116. If
    // the last record in use is number 4 counted from 0, the file needs 5 * 116 = 580 bytes,
    // whatever gaps come before.
    if (out->lml.empty() ||
        static_cast<std::uintmax_t>(last_material + 1) * kMaterialRecord > lib_file_size(out->lml))
      return kErrDamaged;
  }
  return 0;
}

}  // namespace

// A failure after the folder was added takes the folder away again, so that
// a damaged library leaves nothing behind and a second try is not refused as
// a duplicate.
std::int32_t MatLibManager::ReadLibrary(const char* path, const char* display_text, int* error,
                                        std::string* error_text) {
  set_failure(error, kErrLibrary, error_text, path ? path : "");
  LibPath p;
  if (!lib_split_path(path, &p)) return 0;
  const std::string name = lib_item_name(p.file);
  const std::int32_t lb = KeptFolder(kLb, false);
  // Refused before any file of the library is read; the error then says that it is already loaded.
  if (lb && FindChildByName(name.c_str(), lb, error, error_text)) return 0;
  set_failure(error, kErrLibrary, error_text, p.full);
  LibFiles files;
  if (const int e = lib_read_files(p, &files, error_text)) {
    if (error) *error = e;
    return 0;
  }
  // From here on each failure counts as damage, until the id is cleared at the end.
  if (error) *error = kErrDamaged;
  std::ifstream records;
  // Opened before the folder is added, so a file that cannot be opened leaves nothing to take
  // back.
  if (!files.lml.empty()) records.open(files.lml, std::ios::binary);
  if (!files.lml.empty() && !records) return 0;

  const char* shown = display_text && *display_text ? display_text : files.title.c_str();
  const std::int32_t folder = AddLibraryFolder(name.c_str(), p.full.c_str(), shown);
  if (!folder) return 0;
  // One slot per picture record, used or not, so that a material's picture number still finds its
  // picture after a gap. Slots of skipped records stay 0, meaning no texture.
  std::vector<std::int32_t> picture_looks(static_cast<std::size_t>(files.pictures), 0);
  if (!files.lbl.empty()) {
    // One pooled copy of the path serves all pictures of the library, which keep only an offset
    // and a size of their own.
    const char* data_path = matlib_name_copy(plat::utf8_to_cp1251(files.lbl).c_str());
    const std::int32_t tx = AddItem(MT_TEXFOLDER{}, folder, "Tx", nullptr);
    for (std::int32_t k = 0; k < files.pictures && tx; ++k) {
      const std::uint8_t* r = files.picture_record(k);
      if (lib_i32(r + 32) < 0) continue;
      std::string item_name, description;
      lib_title_parts(lib_field_text(r, 32, 32), k + 1, &item_name, &description);
      MT_PIC picture;
      picture.LinkToLibrary(data_path, lib_i32(r + 32), lib_i32(r + 36));
      const std::int32_t added = AddLookItem(picture, tx, item_name.c_str(), description.c_str());
      if (!added) {
        DeleteItem(folder);
        return 0;
      }
      // Keeps the look number and not the tree index, because materials refer to their texture by
      // look.
      picture_looks[static_cast<std::size_t>(k)] = ItemAt(added)->look;
    }
  }
  for (std::int32_t i = 0; i < files.materials; ++i) {
    if (lib_i32(files.index_record(i) + 32) < 0) continue;
    std::uint8_t record[kMaterialRecord];
    std::string item_name, description;
    lib_title_parts(lib_field_text(files.index_record(i), 32, 32), i + 1, &item_name, &description);
    MT_MAT material;
    const bool read = lib_read_at(records, static_cast<std::uint64_t>(i) * kMaterialRecord, record, kMaterialRecord);
    // The stored picture number counts from 1: 3 selects picture_looks[2], while 0 or a number
    // above the picture count gives no texture. After a failed read the record has no defined
    // content, so it is not looked at.
    const std::int32_t k = read ? lib_i32(record + 104) : 0;
    const std::int32_t texture = k >= 1 && k <= files.pictures ? picture_looks[std::size_t(k - 1)] : 0;
    if (read) material.FillFromRecord(record, i + 1, texture);
    if (!read || !AddLookItem(material, folder, item_name.c_str(), description.c_str())) {
      DeleteItem(folder);
      return 0;
    }
  }
  // The stored list changes with it (the start's own loads clear the mark afterwards).
  list_changed = 1;
  if (error) *error = 0;
  if (error_text) error_text->clear();
  return folder;
}

// The file is loaded before the folder is created, so a picture that cannot be read leaves no
// empty folder behind.
std::int32_t MatLibManager::LoadPictureFile(int linked, const char* path, const char* display_text, int* error,
                                            std::string* error_text) {
  set_failure(error, kErrFullPath, error_text, path ? path : "");
  LibPath p;
  if (!lib_split_path(path, &p)) return 0;
  const std::string name = lib_item_name(p.file);
  // Linked pictures live under At.Tx and the others under Rt.Tx, so the same name can exist once
  // in each.
  const std::int32_t existing_tx = KeptFolder(linked ? kAtTx : kRtTx, false);
  if (existing_tx && FindChildByName(name.c_str(), existing_tx, error, error_text)) return 0;
  set_failure(error, kErrPicture, error_text, p.full);
  MT_PIC picture;
  // A linked picture gets a pooled path that lives on after this call. For an unlinked one the
  // pointer is good only until p goes out of scope.
  const char* kept_path = linked ? matlib_name_copy(p.full.c_str()) : p.full.c_str();
  if (!picture.LoadFile(linked, kept_path, nullptr, nullptr)) return 0;
  const std::int32_t tx = KeptFolder(linked ? kAtTx : kRtTx, true);
  const std::int32_t index = tx ? AddLookItem(picture, tx, name.c_str(), display_text) : 0;
  if (!index) {
    // No item has taken over the loaded picture, so it has to be released here.
    picture.Release();
    return 0;
  }
  // Only linked pictures belong to the stored list; an unlinked one must not
  // clear a change still to be stored.
  if (linked) list_changed = 1;
  if (error) *error = 0;
  if (error_text) error_text->clear();
  return index;
}

// Takes the same steps as an unlinked picture file, with a block in memory as the source. A name
// already present in Rt.Tx is refused, so callers need a free one; list_changed is left alone
// because Rt is not part of the stored list.
std::int32_t MatLibManager::AddPictureFromDib(const void* block, std::size_t size, const char* name,
                                              const char* display_text, int* error, std::string* error_text) {
  std::string item = name ? name : "";
  MatLibDotsToUnderscores(item.data());
  const std::int32_t existing_tx = KeptFolder(kRtTx, false);
  if (existing_tx && FindChildByName(item.c_str(), existing_tx, error, error_text)) return 0;
  set_failure(error, kErrClipboard, error_text, item);
  MT_PIC picture;
  if (!picture.FromDib(block, size, nullptr, nullptr)) return 0;
  const std::int32_t tx = KeptFolder(kRtTx, true);
  const std::int32_t index = tx ? AddLookItem(picture, tx, item.c_str(), display_text) : 0;
  if (!index) {
    picture.Release();
    return 0;
  }
  if (error) *error = 0;
  if (error_text) error_text->clear();
  return index;
}

// Tries 1, 2, 3 and so on, and returns the first name not taken: with "Clip1" and "clip2" present,
// "Clip" gives "Clip3". The number is added even when the bare name is free.
std::string MatLibManager::MakeUniqueName(const char* name, std::int32_t folder) {
  const std::string base = name ? name : "";
  for (int n = 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    if (!FindChild(folder, candidate.c_str())) return candidate;
  }
}

void MatLibManager::GetItemTexts(std::int32_t index, std::string* name, std::string* path,
                                 std::string* display_text) {
  // An invalid index yields the manager's empty item and not null, so the texts come out empty.
  const MT_ITEM* item = ItemAt(index);
  if (name) *name = item->name ? item->name : "";
  if (display_text) *display_text = item->display_text ? item->display_text : "";
  if (path) {
    // The first call only measures and the second fills. The extra character is for the ending
    // zero and is cut off again afterwards.
    const int length = IsValidItem(index) ? GetItemPath(index, nullptr, 0) : 0;
    path->assign(static_cast<std::size_t>(length) + 1, '\0');
    if (length) GetItemPath(index, path->data(), length + 1);
    path->resize(static_cast<std::size_t>(length));
  }
}

// For a material this fills its own part and then the picture part from its texture; for a picture
// only the picture part. With material_only set, a picture look leaves both valid flags at 0.
void MatLibManager::GetLookInfo(std::int32_t look, LookInfo* info, int material_only) {
  if (!info) return;
  info->material_valid = info->picture_valid = 0;
  MT_ITEM* item = LookItem(look);
  if (item->IsMaterial()) {
    if (!item->FillLookInfo(info) || material_only) return;
    // A texture look of 0 leads to the empty item, so a material without a texture needs no case
    // of its own.
    item = LookItem(static_cast<MT_MAT*>(item)->texture_look);
  } else if (material_only) {
    return;
  }
  item->FillLookInfo(info);
  if (info->picture_valid) info->picture_item = item->own_index;
}

namespace {

// Returning 1 keeps the walk going, so every item is visited; 0 would end it at the first picture.
int forget_texture(std::int32_t, void* payload, void*) {
  auto* item = static_cast<MT_ITEM*>(payload);
  if (item->marker == MT_ITEM_MARKER && item->IsPicture()) static_cast<MT_PIC*>(item)->ReleaseTexture();
  return 1;
}

}  // namespace

// The search is used purely as a walk over the tree, and its result is ignored. The pictures stay
// loaded as items and give up only their textures.
void MatLibManager::ReleaseTextures() { tree_.find_first(forget_texture, nullptr, true, 0); }

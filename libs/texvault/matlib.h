// A material library: four files sharing one folder and base name B. B.iml
// holds the 88-byte header (signature, version, record count N, title) and N
// index records of 40 bytes; B.lml one 116-byte material record per index
// record at 116 x i; B.ibl the 24-byte picture header (count M) and M picture
// records of 56 bytes; B.lbl the pictures' JPEG bytes. A removed material
// keeps its slot under the name "T#$%T" with offset -1. Integers and floats are
// little-endian; names and the title are Windows-1251, zero-ended in their
// fields. Paths are UTF-8 with '/'; a companion file missing under its exact
// name is found without regard to ASCII case.
//
// Failures: every operation returns false and leaves the files as they were.
// Open reports what the user can act on (texts 107-109) and AddMaterial a
// duplicate name (110); every other failure is silent and the caller reports.
// Whole files are rewritten through a temporary file renamed over the old one;
// data appended to B.lbl are cut back when the index write after them fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/image_read.h"

namespace texvault {

inline constexpr int kNameLength = 31;   // characters of a name field, without its zero
inline constexpr int kTitleLength = 63;  // characters of the title field
inline constexpr const char* kRemovedName = "T#$%T";

struct MatIndexRecord {
  std::string name;     // at most 31 characters
  std::int32_t offset;  // 116 x i, or -1 when removed
  bool removed() const { return offset < 0; }
};

struct MatRecord {
  float color[3] = {1, 1, 1};
  float diffuse[3] = {0.5f, 0.5f, 0.5f};
  float specular[3] = {0.5f, 0.5f, 0.5f};
  float emission[3] = {0, 0, 0};
  float width = 1, height = 1;  // texture size in millimetres
  float shift_h = 0, shift_v = 0;
  float shininess = 128;
  float transparency = 0, refraction = 0, absorption = 0, scattering = 0;
  std::uint32_t size_reflection = 0;  // low word: size 0..100; high word: 100 - reflection
  std::uint32_t reserved1[2] = {0, 0};
  std::uint32_t flags = 0;               // bit 0: the transparent colour is in use
  std::uint32_t transparent_color = 0;  // 0x00BBGGRR
  std::int32_t picture = 0;             // 0: no texture; k: picture k of B.ibl; -1: nothing chosen
  std::uint32_t reserved2[2] = {0, 0};
};

struct PicRecord {
  std::string name;  // at most 31 characters
  std::int32_t offset;
  std::int32_t length;
};

// Sizes of the fixed parts.
inline constexpr int kMatHeaderSize = 88, kMatIndexSize = 40, kMatRecordSize = 116;
inline constexpr int kPicHeaderSize = 24, kPicRecordSize = 56;

// Why Create refused.
enum class CreateFailure { none, empty_name, exists, write };

class CMatLibrary {
 public:
  CMatLibrary() = default;

  // A new empty library B = folder/name with the title (cut to 63 characters).
  // An empty folder or name, or a library whose files already exist, is
  // refused; files made before a write failure are removed.
  bool Create(const std::string& folder, const std::string& name, const std::string& title);
  // Opens the library of any of its four files (B is the path up to the file
  // name's last '.'; none: fails silently). Counts beyond the files' sizes, a
  // picture outside B.lbl or B.lml shorter than N records are refused (109).
  bool Open(const std::string& path);

  // Record i as stored in the files (not from memory).
  bool ReadIndexRecord(int i, MatIndexRecord& out) const;
  bool ReadMatRecord(int i, MatRecord& out) const;

  bool SetTitle(const std::string& title);  // cut to 63 characters
  // Adds under a name no record has (removed ones included, case-sensitive;
  // text 110 otherwise) into the lowest removed slot, else at the end. The
  // name is cut to 31 characters; the record's offset is set here.
  bool AddMaterial(MatIndexRecord index, const MatRecord& record);
  bool UpdateMaterial(MatIndexRecord index, const MatRecord& record, int i);
  bool RemoveMaterial(int i);
  // Adds a JPEG file (it must start with FF D8 and decode) as the last picture.
  bool AddPicture(const std::string& jpeg_path, const std::string& name);
  // Removes picture k (1-based) and packs B.lbl. Materials that named k get no
  // texture, those naming a later picture follow it down. A record whose data
  // lie outside B.lbl becomes a blank "???" of length 0.
  bool RemovePicture(int k);
  // Picture k (1-based) decoded from B.lbl; false when k is not within 1..M
  // or its bytes do not decode.
  bool ReadPicture(int k, plat::DecodedImage& out) const;
  // Writes the bytes of the first picture of that name to a new file.
  bool ExtractPicture(const std::string& name, const std::string& destination) const;

  int count() const { return static_cast<int>(index_.size()); }
  const std::string& title() const { return title_; }
  int picture_count() const { return static_cast<int>(pictures_.size()); }
  MatIndexRecord index_record(int i) const { return index_.at(static_cast<std::size_t>(i)); }
  PicRecord picture_record(int k) const { return pictures_.at(static_cast<std::size_t>(k - 1)); }
  const std::string& base() const { return base_; }
  // The picture a material shows: its number when within 1..M, else 0.
  int texture_of(const MatRecord& record) const;

  CreateFailure create_failure() const { return create_failure_; }

 private:
  std::string file(const char* extension) const;

  std::string title_;
  std::vector<MatIndexRecord> index_;
  std::vector<PicRecord> pictures_;
  std::string base_;
  CreateFailure create_failure_ = CreateFailure::none;
};

}  // namespace texvault

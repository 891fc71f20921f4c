/*
 * Edits a compound file through a full copy in memory. Opening parses the file into a tree of
 * Elements under root_ and fills the inherited node tree from it; node paths lead from one tree to
 * the other. Each change is made in the Elements first, then rewrite() replaces the whole file,
 * and only after that succeeds does the node tree follow; otherwise the Elements are put back. One
 * item at a time is open, and its written bytes stay in item_ until commit_item stores them. The
 * file is held exclusively from opening to closing.
 */
#include "core/filelib/compound.h"

#include <fcntl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/alloc/alloc.h"
#include "core/files/fileio.h"
#include "core/files/filetest.h"
#include "core/records/dbf/share.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

// One storage or stream of the file, held in memory.
struct CCompoundLibVrt::Element {
  std::string name;  // Windows-1251
  bool storage = false;
  std::vector<std::uint8_t> data;
  // Children are held by pointer, so an Element keeps its address when siblings are added or
  // removed; CurrentItem::element relies on that.
  std::vector<std::unique_ptr<Element>> children;

  // Names are matched without regard to case, so siblings must differ in more than case for a path
  // to lead to one element.
  Element* child(const std::string& child_name) const {
    for (const auto& c : children)
      if (text_cmp_nocase(c->name.c_str(), child_name.c_str()) == 0) return c.get();
    return nullptr;
  }
};

// The item being read and written: its element and the bytes as they are now.
struct CCompoundLibVrt::CurrentItem {
  Element* element = nullptr;
  // A copy of the element's data: Write changes only this, and a rewrite caused by another change
  // still writes the element's old bytes.
  std::vector<std::uint8_t> data;
  // May lie past the end of data after Seek; Read then gives nothing, and Write fills the gap.
  std::int64_t position = 0;
  bool dirty = false;
};

namespace {

using Element = CCompoundLibVrt::Element;

// The format's limit on a name's length, in UTF-16 units (one per character here).
constexpr std::size_t kNameMax = 31;

bool valid_name(const std::string& name) {
  return !name.empty() && name.size() <= kNameMax && name.find_first_of("/\\:!") == std::string::npos;
}

// A name as the file holds it, when Windows-1251 holds it exactly.
bool name_from_utf8(const char* utf8, std::string& out) {
  if (!utf8) return false;
  out = plat::utf8_to_cp1251(utf8);
  // A character that Windows-1251 lacks does not survive the way there and back, so the comparison
  // refuses the name instead of letting a later rewrite change it.
  return plat::cp1251_to_utf8(out) == utf8 && valid_name(out);
}

void ensure_gsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

template <class T>
struct Unref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GsfRef = std::unique_ptr<T, Unref<T>>;

// Copies a storage and all below it into memory. One unreadable child or unacceptable name fails
// the whole load, since a rewrite from a partial tree would drop what was not read.
bool read_storage(GsfInfile* storage, Element& into) {
  const int n = gsf_infile_num_children(storage);
  for (int i = 0; i < n; ++i) {
    auto element = std::make_unique<Element>();
    if (!name_from_utf8(gsf_infile_name_by_index(storage, i), element->name)) return false;
    const GsfRef<GsfInput> child(gsf_infile_child_by_index(storage, i));
    if (!child) return false;
    // A stream can also present itself as a GsfInfile; a negative child count tells it from a
    // storage, while an empty storage has 0.
    if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
      element->storage = true;
      if (!read_storage(GSF_INFILE(child.get()), *element)) return false;
    } else {
      const gsf_off_t size = gsf_input_size(child.get());
      // Lengths and counts are handed out as 32-bit signed integers, so a longer stream cannot be
      // represented.
      if (size < 0 || size > 0x7FFFFFFF) return false;
      element->data.resize(static_cast<std::size_t>(size));
      if (size > 0 && !gsf_input_read(child.get(), static_cast<std::size_t>(size), element->data.data())) return false;
    }
    into.children.push_back(std::move(element));
  }
  return true;
}

bool parse(const std::vector<std::uint8_t>& bytes, Element& root) {
  ensure_gsf();
  // FALSE leaves the ownership of the bytes with the caller; they must outlive input, which holds
  // here because read_storage copies what it keeps.
  const GsfRef<GsfInput> input(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
  if (!input) return false;
  GError* error = nullptr;
  const GsfRef<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
  if (error) g_error_free(error);
  return ole && read_storage(ole.get(), root);
}

bool write_storage(GsfOutfile* storage, const Element& from) {
  for (const auto& c : from.children) {
    const std::string name = plat::cp1251_to_utf8(c->name);
    const GsfRef<GsfOutput> out(gsf_outfile_new_child(storage, name.c_str(), c->storage ? TRUE : FALSE));
    if (!out) return false;
    bool ok = c->storage ? write_storage(GSF_OUTFILE(out.get()), *c)
                         : c->data.empty() || gsf_output_write(out.get(), c->data.size(), c->data.data());
    // The close stands before && so that it runs even after a failed write, and its own failure
    // counts too.
    ok = gsf_output_close(out.get()) && ok;
    if (!ok) return false;
  }
  return true;
}

bool serialize(const Element& root, std::vector<std::uint8_t>& bytes) {
  ensure_gsf();
  const GsfRef<GsfOutput> memory(gsf_output_memory_new());
  if (!memory) return false;
  bool ok;
  {
    // The inner block releases the compound writer before the finished bytes are taken from
    // memory.
    const GsfRef<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
    if (!ole) return false;
    ok = write_storage(ole.get(), root);
    ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
  }
  // Closing the compound writer may already have closed the memory output, so it is closed here
  // only when still open.
  if (!gsf_output_is_closed(memory.get())) ok = gsf_output_close(memory.get()) && ok;
  if (!ok) return false;
  const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  const gsf_off_t size = gsf_output_size(memory.get());
  if (!data || size <= 0) return false;
  // The bytes belong to the memory output and go with it on return, hence the copy.
  bytes.assign(data, data + size);
  return true;
}

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Success means that the data was also flushed to the device; rewrite() depends on this before
  // it gives the new file the old name.
  return fsync(fd) == 0;
}

bool read_all(int fd, std::vector<std::uint8_t>& bytes) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    // Reading at explicit offsets ignores the descriptor's own position, which stands at the
    // file's end when Create has just written through it.
    const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    // An end of file before the expected size counts as a failure, not as a shorter file.
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A descriptor of the file opened for reading and writing and held alone; -1
// when it cannot be opened or another holds it.
int open_exclusive(const std::string& native, int flags) {
  const int fd = open(native.c_str(), O_RDWR | O_CLOEXEC | flags, 0644);
  if (fd < 0) return -1;
  if (!file_share_take(fd, true, true, true, true)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CCompoundLibVrt::CCompoundLibVrt() = default;

// Pending bytes are still committed here, but the result is lost; call Close to learn whether they
// reached the file.
CCompoundLibVrt::~CCompoundLibVrt() { Close(); }

void CCompoundLibVrt::release() {
  item_.reset();
  root_.reset();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  native_path_.clear();
  open = 0;
  path.clear();
}

int CCompoundLibVrt::Create(const char* file_path, const char* title_text, const char* mask_text, char sep) {
  const std::string native = file_native_name(file_path);
  if (native.empty()) return 0;
  // An open library stays open when the new file cannot be made.
  const int fd = open_exclusive(native, O_CREAT | O_EXCL);
  if (fd < 0) return 0;
  if (open) Close();
  std::vector<std::uint8_t> bytes;
  if (!serialize(Element{}, bytes) || !write_all(fd, bytes)) {
    unlink(native.c_str());
    close(fd);
    return 0;
  }
  // Set only now because Close, through release, clears native_path_.
  native_path_ = native;
  return load(fd, file_path, title_text, mask_text, sep);
}

int CCompoundLibVrt::Open(const char* file_path, const char* title_text, const char* mask_text, char sep) {
  // Unlike Create, this closes the current library first, so a failed Open leaves none open.
  if (open) Close();
  const std::string native = file_native_name(file_path);
  if (native.empty()) return 0;
  const int fd = open_exclusive(native, 0);
  if (fd < 0) return 0;
  native_path_ = native;
  return load(fd, file_path, title_text, mask_text, sep);
}

// Takes over fd: it is closed on failure and kept in fd_ on success. Separator and masks are set
// before list() runs, which filters by the masks. The members that mark the library as open change
// only after the file has been read and parsed.
int CCompoundLibVrt::load(int fd, const char* file_path, const char* title_text, const char* mask_text, char sep) {
  separator = sep;
  SetMasks(mask_text);
  std::vector<std::uint8_t> bytes;
  auto root = std::make_unique<Element>();
  root->storage = true;
  if (!read_all(fd, bytes) || !parse(bytes, *root)) {
    close(fd);
    native_path_.clear();
    return 0;
  }
  fd_ = fd;
  root_ = std::move(root);
  StartTree(file_path);
  list(*root_);
  open = 1;
  path = file_path;
  title = title_text && *title_text ? title_text : file_path;
  return 1;
}

void CCompoundLibVrt::list(const Element& storage) {
  ++depth;
  for (const auto& c : storage.children) {
    if (c->storage) {
      AddAtDepth(c->name.c_str(), 1);
      // Storages are listed whatever the mask says. A stream that does not match gets no node, yet
      // it stays in root_ and is written again by each rewrite.
      list(*c);
    } else if (MatchesMask(c->name.c_str())) {
      AddAtDepth(c->name.c_str(), 0);
    }
  }
  --depth;
}

int CCompoundLibVrt::Close() {
  if (!open) return 0;
  // The commit needs root_, fd_ and native_path_, so it precedes release. The library is closed
  // either way; 0 then says that the pending bytes did not reach the file.
  const int committed = commit_item();
  release();
  ClearTree();
  return committed;
}

// Writes the whole tree to a temporary file and renames it over the old one, so other programs see
// either the old contents or the new. On failure the old file and fd_ stay as they were, and the
// caller must undo its change in memory.
bool CCompoundLibVrt::rewrite() {
  std::vector<std::uint8_t> bytes;
  if (!serialize(*root_, bytes)) return false;
  // The temporary file lies in the same folder, because rename cannot cross file systems. For
  // lib.dat the pattern is .lib.dat.XXXXXX, whose last six characters mkstemp replaces in place.
  std::string temp = plat::path_folder(native_path_) + "." + std::string(plat::path_file_name(native_path_)) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat st;
  // mkstemp creates the file for its owner only, so the old file's permission bits are carried
  // over: 0640 stays 0640. 0644 serves when they cannot be read.
  fchmod(fd, fstat(fd_, &st) == 0 ? (st.st_mode & 07777) : 0644);
  // The new file is held before it takes the old one's name.
  const bool ok = file_share_take(fd, true, true, true, true) && plat::fault_code("compound.rewrite") == S_OK &&
                  write_all(fd, bytes) && rename(temp.c_str(), native_path_.c_str()) == 0;
  if (!ok) {
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  // The old descriptor, and with it the hold on the old file, is given up only once the new file
  // is in place.
  close(fd_);
  fd_ = fd;
  return true;
}

// Finds a node's element by walking its path from root_, so the names in both trees must agree. A
// path without parts gives root_ itself; a part below a stream or an unknown name gives null.
CCompoundLibVrt::Element* CCompoundLibVrt::element_of(const VRT_NODE* node) {
  if (!node || !root_) return nullptr;
  std::string node_path;
  GetNodePath(node, node_path);
  std::vector<std::string> parts;
  SplitPath(node_path.c_str(), separator, parts);
  Element* e = root_.get();
  for (const std::string& part : parts)
    if (!e->storage || !(e = e->child(part))) return nullptr;
  return e;
}

int CCompoundLibVrt::commit_item() {
  if (!item_) return 1;
  // Moved into a local first, so no item is open afterwards whichever way the function returns.
  std::unique_ptr<CurrentItem> item = std::move(item_);
  if (!item->dirty) return 1;
  // The swap puts the new bytes into the tree and keeps the old ones in item; a failed rewrite
  // swaps them back.
  item->element->data.swap(item->data);
  if (rewrite()) return 1;
  item->element->data.swap(item->data);
  return 0;
}

int CCompoundLibVrt::add_element(const char* element_path, int append, bool storage) {
  if (!open) return 0;
  VRT_NODE* folder = FindParentFolder(element_path);
  Element* parent = element_of(folder);
  const std::string name = LastComponent(element_path, separator);
  if (!parent || !parent->storage || !valid_name(name) || parent->child(name)) return 0;
  // A new file becomes the current item, so the one open before must be stored first. Adding a
  // folder leaves the current item open.
  if (!storage && !commit_item()) return 0;
  auto element = std::make_unique<Element>();
  element->name = name;
  element->storage = storage;
  Element* added = element.get();
  parent->children.push_back(std::move(element));
  if (!rewrite()) {
    parent->children.pop_back();
    return 0;
  }
  CFileNodeVRT payload;
  payload.SetName(name.c_str());
  // The new node is added without asking the mask, so a file made here is visible until the
  // library is next opened.
  AddNode(folder, payload, storage ? 1 : 0, append);
  if (!storage) {
    item_ = std::make_unique<CurrentItem>();
    item_->element = added;
  }
  return 1;
}

int CCompoundLibVrt::AddFolder(const char* folder_path, int append) { return add_element(folder_path, append, true); }
int CCompoundLibVrt::AddFile(const char* file_path, int append) { return add_element(file_path, append, false); }

int CCompoundLibVrt::OpenItem(const char* item_path) {
  if (!open) return 0;
  VRT_NODE* node = FindNode(item_path);
  Element* e = node && IsFile(node) ? element_of(node) : nullptr;
  // commit_item comes last in the test, so a wrong path leaves the current item open.
  if (!e || e->storage || !commit_item()) return 0;
  item_ = std::make_unique<CurrentItem>();
  item_->element = e;
  // Copied after the commit: reopening the item that was just written gives its new bytes.
  item_->data = e->data;
  return 1;
}

// With the library open but no item, this answers 1, as there is nothing to store.
int CCompoundLibVrt::CloseItem() { return open ? commit_item() : 0; }

std::int32_t CCompoundLibVrt::Read(void* buffer, std::int32_t count) {
  if (!open || !item_ || count <= 0) return 0;
  const auto size = static_cast<std::int64_t>(item_->data.size());
  // With 10 bytes and position 8, a request for 5 gives 2; at position 15 the difference of -5 is
  // raised to 0.
  const std::int64_t n = std::clamp<std::int64_t>(size - item_->position, 0, count);
  if (n > 0) std::memcpy(buffer, item_->data.data() + item_->position, static_cast<std::size_t>(n));
  item_->position += n;
  return static_cast<std::int32_t>(n);
}

// Answers 1 for success, not the number of bytes. The item grows as needed: with 10 bytes and
// position 15, writing 5 makes it 20 long, with zeros in bytes 10 to 14.
std::int32_t CCompoundLibVrt::Write(const void* buffer, std::int32_t count) {
  if (!open || !item_ || count < 0) return 0;
  const std::int64_t end = item_->position + count;
  if (end > 0x7FFFFFFF) return 0;
  if (end > static_cast<std::int64_t>(item_->data.size())) item_->data.resize(static_cast<std::size_t>(end));
  if (count > 0) std::memcpy(item_->data.data() + item_->position, buffer, static_cast<std::size_t>(count));
  item_->position = end;
  item_->dirty = true;
  return 1;
}

std::int32_t CCompoundLibVrt::GetLength() {
  return open && item_ ? static_cast<std::int32_t>(item_->data.size()) : 0;
}

std::int64_t CCompoundLibVrt::Seek(std::int32_t offset, int origin) {
  if (!open || !item_) return -1;
  // An origin other than 1 and 2 counts from the start. With 10 bytes, offset -3 and origin 2 give
  // position 7; a target below 0 answers -1 and leaves the position alone.
  const std::int64_t base = origin == 1 ? item_->position : origin == 2 ? static_cast<std::int64_t>(item_->data.size()) : 0;
  const std::int64_t to = base + offset;
  if (to < 0) return -1;
  item_->position = to;
  return to;
}

// Removes a stream or an empty storage; the second argument is ignored. The root has no parent and
// is therefore refused. Streams hidden by the mask still count as children, so a folder that looks
// empty in the tree can be refused.
int CCompoundLibVrt::Delete(const char* element_path, int) {
  if (!open) return 0;
  VRT_NODE* node = FindNode(element_path);
  Element* e = element_of(node);
  Element* parent = element_of(GetParent(node));
  if (!e || !parent || (e->storage && !e->children.empty())) return 0;
  auto it = std::find_if(parent->children.begin(), parent->children.end(),
                         [e](const std::unique_ptr<Element>& c) { return c.get() == e; });
  // The place is remembered so that a failed rewrite puts the element back in its old order among
  // its siblings.
  const std::size_t place = static_cast<std::size_t>(it - parent->children.begin());
  std::unique_ptr<Element> removed = std::move(*it);
  parent->children.erase(it);
  if (!rewrite()) {
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(place), std::move(removed));
    return 0;
  }
  if (item_ && item_->element == e) item_.reset();  // its pending bytes went with it
  RemoveNode(node);
  return 1;
}

int CCompoundLibVrt::rename_element(VRT_NODE* node, const char* new_name) {
  Element* e = element_of(node);
  Element* parent = element_of(GetParent(node));
  const std::string name = new_name ? new_name : "";
  if (!e || !parent || !valid_name(name)) return 0;
  const Element* same = parent->child(name);
  // Finding the element itself is allowed, so a rename that changes only the case, such as Door to
  // DOOR, goes through.
  if (same && same != e) return 0;
  const std::string old = e->name;
  e->name = name;
  if (!rewrite()) {
    e->name = old;
    return 0;
  }
  // The node is renamed only after the file, which keeps both trees in step when the rewrite
  // fails.
  node->data.SetName(name.c_str());
  return 1;
}

int CCompoundLibVrt::RenameFile(const char* file_path, const char* new_name) {
  if (!open) return 0;
  VRT_NODE* node = FindNode(file_path);
  return node && IsFile(node) ? rename_element(node, new_name) : 0;
}

int CCompoundLibVrt::RenameFolder(const char* folder_path, const char* new_name) {
  if (!open) return 0;
  VRT_NODE* node = FindNode(folder_path);
  // The parent test keeps the root from being renamed.
  return node && !IsFile(node) && GetParent(node) ? rename_element(node, new_name) : 0;
}

// Empties the folder child by child, then removes it unless keep_folder is set. Each removal
// rewrites the file, so a failure partway leaves the earlier children deleted.
int CCompoundLibVrt::DeleteFolder(const char* folder_path, int keep_folder) {
  if (!open) return 0;
  VRT_NODE* node = FindNode(folder_path);
  if (!node || IsFile(node)) return 0;
  while (VRT_NODE* child = GetFirstChild(node)) {
    std::string child_path;
    GetNodePath(child, child_path);
    // A subfolder is only emptied by this call; the Delete below removes it, as it refuses a
    // storage that still has children.
    if (!IsFile(child) && !DeleteFolder(child_path.c_str(), 1)) return 0;
    if (!Delete(child_path.c_str(), 0)) return 0;
  }
  if (keep_folder) return 1;
  std::string own_path;
  GetNodePath(node, own_path);
  return Delete(own_path.c_str(), 0);
}

// Answers 1 when the item can be opened. Its bytes are read and thrown away, and the count read
// does not affect the answer. A file held elsewhere gives 0, because Open needs it exclusively.
int compound_item_probe(const char* file_path, const char* item_path) {
  if (!file_exists(file_path, 0)) return 0;
  CCompoundLibVrt lib;
  if (!lib.Open(file_path, "", "*.*", '|')) return 0;
  int result = 0;
  if (lib.OpenItem(item_path)) {
    const std::int32_t length = lib.GetLength();
    if (length > 0) {
      void* block = VMalloc(length);
      lib.Read(block, length);
      mem_free_null(&block);
    }
    lib.CloseItem();
    result = 1;
  }
  lib.Close();
  return result;
}

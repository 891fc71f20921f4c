// Folders and path rules. Paths here are UTF-8 (the file system's encoding);
// callers holding Windows-1251 texts convert at their boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The running executable's full path and its folder (with a trailing '/').
// The folder can be overridden for tests: set_program_folder(), or the
// environment variable ORDEL_PROGRAM_DIR when no override was set.
std::string program_file();
std::string program_folder();
void set_program_folder(const std::string& folder);  // empty = back to the real one

// Per-user folders of the suite, created on demand, each ending with '/':
// $XDG_CONFIG_HOME/Vorn/<sub>/ (default ~/.config) and $XDG_STATE_HOME/Vorn/<sub>/
// (default ~/.local/state); an empty sub gives the suite's folder itself.
// The environment is read on every call, so tests can point them elsewhere.
std::string user_config_folder(std::string_view sub = {});
std::string user_state_folder(std::string_view sub = {});

// Path rules: both '\\' and '/' separate; drive letters ("C:") are dropped.
bool is_path_separator(char c);
std::string path_to_native(std::string_view path);            // every separator becomes '/', drive dropped
std::string path_join(std::string_view folder, std::string_view name);
std::string path_folder(std::string_view path);               // up to and including the last separator
std::string_view path_file_name(std::string_view path);       // after the last separator
std::string_view path_extension(std::string_view path);       // ".ext" of the file name, or empty
std::string path_without_extension(std::string_view path);    // cut at the file name's last '.'
std::string path_with_trailing_separator(std::string_view folder);

bool file_exists(const std::string& path);        // a regular file
bool folder_exists(const std::string& path);
bool make_folders(const std::string& path);       // like mkdir -p; true when it exists afterwards

// Finds `name` in `folder`: the exact name first, then a name equal to it
// without regard to ASCII case. The full path, or nothing.
std::optional<std::string> find_file_nocase(const std::string& folder, std::string_view name);

// A data file named by a stored (catalogue) name below a folder. Both '\\'
// and '/' separate; each component is taken exactly, else the one entry equal
// to it without regard to letter case (Latin and Cyrillic, UTF-8 names). Names
// that could leave the folder are refused: absolute ones (a leading separator
// or a drive), empty components and "..". The full path of a regular file, or
// nothing.
std::optional<std::string> find_data_file(const std::string& folder, std::string_view stored);

// What write_file_atomic does with what is already at the name.
enum class WriteTarget {
  // A symbolic link is followed to the file it names; a link that names
  // nothing is refused (ENOENT), so no file appears where nobody asked for
  // one. A folder (EISDIR), device, FIFO or socket (ENODEV) at the end is
  // refused before anything is opened: only regular files are written.
  follow,
  // Whatever is at the name, a link too, gives way to the new file: for
  // extracting archives, where a link must not lead a write elsewhere.
  replace_name,
};

// Writes a file. A regular file or a new name is written through a temporary
// file in the same folder (made exclusively under a name nobody can foresee,
// with the mode of the file it replaces, 0644 for a new one) and a rename, so a
// failed write never destroys the previous file; what else may be at the name
// is treated as `target` says. On failure returns false and sets errno; the
// temporary file is removed. Tests fail it mid-way through the fault point
// "file.write".
bool write_file_atomic(const std::string& path, std::string_view data, WriteTarget target = WriteTarget::follow);

// Whether a writer that needs a file of its own (tables, exports: written in
// parts, with seeks) may take the name: 0 when nothing is there, a regular file
// is, or a chain of links ends at one (the links stay, their file takes the
// new content). Else the errno that refuses it: ENOENT a link naming nothing,
// EISDIR a folder, ENODEV a device, FIFO or socket, ELOOP a chain of links
// that does not end. Looked at without opening, so nothing waits.
int write_target_refusal(const std::string& path);

// The text that tells the user a file was not written: its name as given and
// the cause, from errno and from what lies at `path` (UTF-8).
std::string write_failure_text(const std::string& name, const std::string& path, int err);

// Why read_file gave nothing.
enum class ReadFailure {
  none,
  system,       // the system refused (errno set)
  not_regular,  // a folder, device, FIFO or socket
  too_large,    // more than the limit
};

// Reads a whole regular file of at most `limit` bytes. Folders, devices and
// FIFOs are not read (a FIFO would wait for a writer, a device might never
// end); the open file is checked again in case the name changed in between.
// Nothing on failure, with the reason in *why when asked and errno set (EISDIR
// or EINVAL for what is no regular file, EFBIG past the limit).
std::optional<std::string> read_file(const std::string& path, std::uint64_t limit = UINT64_MAX,
                                     ReadFailure* why = nullptr);

}  // namespace plat

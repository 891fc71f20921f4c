// Finding a text in the files of a folder and its subfolders: the walk, the
// matching of one file as text or as a module set, and the order of the hits
// list. No toolkit: the pane hands in how a folder is listed, how messages
// are pumped between entries and how the pauses are taken.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tesmar {

// One row of the hits list.
struct FindHit {
  std::string text;  // a path relative to the root, a set's full path, or eight blanks and a module name
  int line = 0;
};

// An entry of a folder as the file system gives it.
struct FolderEntry {
  std::string name;  // Windows-1251
  bool folder = false;
};

struct FindRequest {
  std::string root;       // the folder searched
  std::string kind;       // ".vbs", ".mdb" ...: the file kind without its "*"
  std::string text;       // the text searched for (lower-cased by the caller when ignoring case)
  bool ignore_case = false;
};

class FindWalk {
 public:
  // The entries of a folder in the file system's order ("." and ".." may come).
  std::function<std::vector<FolderEntry>(const std::string& folder)> list_folder;
  // Called before each entry: handles waiting events; true stops the search.
  std::function<bool()> pump;
  // A pause of the given milliseconds (after each searched file and each hit).
  std::function<void(int)> pause;
  // A hit was found; the file being searched (relative name) is shown.
  std::function<void(const FindHit&)> on_hit;
  std::function<void(const std::string&)> on_file;

  // Walks request.root; false when the walk was stopped.
  bool run(const FindRequest& request);

  // The default lister (std::filesystem, directory order).
  static std::vector<FolderEntry> list_with_filesystem(const std::string& folder);

  // One file as text: lines numbered from 1, a hit anywhere in the line.
  void search_text_file(const std::string& full_path);
  // One module set: a hit in a module's text gives the set's path, then the
  // module's name behind eight blanks, both with the line of the first hit.
  void search_module_set(const std::string& full_path);

 private:
  bool walk(const std::string& folder);
  void hit(FindHit h);

  FindRequest request_;
  bool stopped_ = false;
};

// Compares two rows for the sort key (column + 1 ascending, -(column + 1)
// descending; column 0 the text ignoring case, 1 the line): three-way.
int compare_hits(const FindHit& a, const FindHit& b, int key);

// Whether a file's name is of the kind: ".mdb" exactly for module sets, any
// other kind ignoring letter case. as_set tells how it is searched.
bool file_is_of_kind(const std::string& name, const std::string& kind, bool& as_set);

}  // namespace tesmar

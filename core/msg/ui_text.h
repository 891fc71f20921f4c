// Texts of the language library as the interface components use them: one text
// with a stand-in for a missing one, and one text cut into items.
#pragma once

#include <string>
#include <vector>

constexpr int TXT_ID_BARE = 13001;     // a text that is only its argument; may be empty
constexpr int TXT_ID_MISSING = 13064;  // shown in place of a text the library lacks

// A text id and its text, as the shared result of a text look-up.
struct TEXT_ID_PAIR {
  int id;
  const char* text;
};

constexpr int TXT_PAIR_BUFFER_SIZE = 256;  // 255 characters and NUL

// Loads the id's text (at most 255 characters) into the shared loaded-text pair
// and returns it; the next call overwrites it. A missing id gives text 13064 and
// pair id 13064, except 13001, which stays empty with its own id.
const TEXT_ID_PAIR* txt_load_or_unknown(int id);

// One text of the language library cut into items at a separator character.
class ResStrList {
 public:
  // Loads the id's text and cuts it; the number of items, 0 when the id has no text.
  int Load(int id, char separator = '~');
  // Cuts a given text as Load cuts a loaded one (id 0); the number of items.
  int SetText(std::string text, char separator = '~');
  // Item n; empty when n is outside 0..Count() - 1.
  std::string GetItem(int n) const;
  // Item n read as a whole number the way atoi reads it (leading blanks, a
  // sign, digits up to the first other character); 0 for a missing item or no
  // digits, and the int limits for numbers beyond them.
  int GetItemNumber(int n) const;
  int Count() const { return count_; }
  int Id() const { return id_; }

 private:
  std::string text_;
  std::vector<int> offsets_;  // where each item starts in text_
  int count_ = 0;
  int id_ = 0;
  char separator_ = '~';
};

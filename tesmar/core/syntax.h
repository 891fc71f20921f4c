// The colouring of script lines: a parser run line by line with a state
// carried from one line to the next, giving blocks of (start column, colour).
// The columns count the line's Windows-1251 bytes. No toolkit here; the editor
// view turns blocks into styles.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tesmar {

// Colour indices of the editor.
enum ColourIndex : int {
  kColourNormal = 2,
  kColourKeyword = 6,
  kColourComment = 7,
  kColourNumber = 8,
  kColourString = 10,
  kColourPreprocessor = 11,
};

// Parser states carried between lines.
enum : std::uint32_t {
  kStateLineComment = 0x1,
  kStatePreprocessor = 0x2,
  kStateBlockComment = 0x4,
  kStateString = 0x8,
  kStateCharacter = 0x10,
};

struct ColourBlock {
  int start;
  int colour;
  bool operator==(const ColourBlock&) const = default;
};

// Language 1 VBScript, 2 JScript; any other value has no word list.
bool is_script_keyword(int language, std::string_view word);
// Hexadecimal with the prefix "0x", or a digit followed by digits, signs,
// points and exponents.
bool is_script_number(std::string_view word);

// Colours one line. `blocks` may be null when only the state is wanted (then
// words are not classified). Returns the state for the next line.
std::uint32_t colour_line(std::string_view line, std::uint32_t state, int language, std::vector<ColourBlock>* blocks);

}  // namespace tesmar

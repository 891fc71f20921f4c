// A reader of library text files: lines of comma-separated values in the
// macro language's value syntax (numbers and quoted texts), taken one value at
// a time. The furniture elements' prototype libraries open their files with it.
//
// A value is left where the scanner leaves its answers (inp_answer,
// macro/request.h): req_answer_number() or req_answer_text().
// Failure: the operations answer 0; a value the evaluator refuses leaves no
// pending interpreter error behind. Main thread only.
#pragma once

#include <cstdint>

#include "core/files/bfs.h"

constexpr int LIB_FILE_LINE_MAX = 256;

struct LibFileReader {
  std::uint32_t line_start;           // file offset of the next line to read
  char line[LIB_FILE_LINE_MAX + 2];   // the current line, NUL-terminated
  std::int16_t scan;                  // scan position in the line
  std::uint8_t at_line_start;         // 1 until the line's first value was taken
  BFS stream;
};

// 1 opened (the line empty, at the stream's position), 0 when the file cannot be opened.
int LibFileReaderOpen(LibFileReader* reader, const char* path);
void LibFileReaderClose(LibFileReader* reader);
// Reads the next line: tabs become blanks, CR LF, LF CR, CR or LF end it, and
// a line over 256 characters is cut there, its rest read as the next line.
// 0 when the stream cannot be positioned or read.
int LibFileReaderNextLine(LibFileReader* reader);
// The next value of the file, blank lines passed over: 1 with its type (5 a
// number, 6 a text), 0 at the end of the file, for a comma before a line's
// first value, a value that does not scan or one of another type.
int LibFileReaderNextValue(LibFileReader* reader, int* type);
// 1 when the first value is a text and, unless forced, not empty.
int LibFileReaderCheck(LibFileReader* reader, int forced);

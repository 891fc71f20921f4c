// What placing an article asks of the layers above it, and the prompting
// option it switches.
#pragma once

#include <string>

struct TOBJ_PLACE_SEAMS {
  // The article browser: 1 with the chosen article (may be empty) and the
  // prompting option as the browser left it; 0 cancelled. Empty: cancelled.
  int (*article_browser)(std::string* article, int* prompting) = nullptr;
};
extern TOBJ_PLACE_SEAMS tobj_place_seams;

// Whether the parameters of an article typed at the prompt are offered for
// editing (keywords 17414 on, 17415 off for one call).
extern int tobj_prompting;

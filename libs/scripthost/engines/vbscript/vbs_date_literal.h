// VBScript's date literals (#...#), which the parser reads and the date
// functions read from texts too.
#pragma once

#include <string_view>

namespace scripteng::vbs {

// The text between the #: "m/d/yyyy [h:mm[:ss] [AM|PM]]", "yyyy-mm-dd", or a
// time alone (on 30.12.1899), as an OLE date; false when it is no date.
bool parse_date_literal(std::string_view text, double& date);

}  // namespace scripteng::vbs

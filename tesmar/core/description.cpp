#include "tesmar/core/project.h"

namespace tesmar {

bool read_project_description(const std::string&, ProjectDescription&, std::string* error) {
  if (error) *error = "not yet";
  return false;
}

}  // namespace tesmar

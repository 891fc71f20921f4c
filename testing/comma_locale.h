// Puts the process under a locale that writes decimal commas, as Qt does under
// a Russian desktop, and puts "C" back afterwards. The machine's own locales
// are tried first, then the Russian one the build compiles into locale_path
// (a test that needs it passes ORDEL_TEST_LOCPATH).
#pragma once

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace testing_locale {

class CommaLocale {
 public:
  explicit CommaLocale(const char* locale_path) {
    for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "fr_FR.UTF-8", "uk_UA.UTF-8"})
      if (try_locale(name)) return;
    setenv("LOCPATH", locale_path, 1);
    if (try_locale("ru_RU.UTF-8")) return;
    unsetenv("LOCPATH");
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  bool try_locale(const char* name) {
    if (std::setlocale(LC_ALL, name) == nullptr) return false;
    if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) return active_ = true;
    std::setlocale(LC_ALL, "C");
    return false;
  }
  bool active_ = false;
};

}  // namespace testing_locale

/*
 * Switches LC_CTYPE to the environment's locale just long enough to learn its character set, then
 * returns "" for UTF-8 or a message built from the first variable that is set.
 */
#include "frontend/common/terminal_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "frontend/common/printable.h"

namespace front {

std::string TerminalLocaleProblem() {
    // The variable the C library takes LC_CTYPE from: the first of these that is not empty.
    std::string named;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            named = std::string(variable) + "=" + Printable(value);
            break;
        }
    }
    const bool available = std::setlocale(LC_CTYPE, "") != nullptr;
    // Copied before LC_CTYPE goes back to "C": nl_langinfo describes the current locale, and a
    // later setlocale may overwrite its string.
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    if (available && codeset == "UTF-8") return "";

    std::string why;
    if (named.empty()) {
        why = "and none is set (LC_ALL, LC_CTYPE and LANG are empty)";
    } else if (!available) {
        // A failed setlocale leaves the locale unchanged, so `codeset` says nothing about the
        // named one here.
        why = "and " + named + " is not installed here (locale -a lists those that are)";
    } else {
        why = "not " + named + ", whose character set is " + codeset;
    }
    return "--terminal needs a UTF-8 locale, " + why +
           "; start it as LC_ALL=C.UTF-8 glyphdemo --terminal, for one";
}

}  // namespace front

/*
 * Settles which folder captures go to and makes sure a chosen one exists. CaptureFolder decides
 * between the asked path, the working folder and the pictures folder; PicturesFolder finds the
 * last by reading the user-dirs file and handing its text to PicturesFolderIn, which touches
 * neither disk nor environment. Nothing is kept between calls.
 */
#include "frontend/common/capture_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "frontend/common/printable.h"

namespace front {
namespace {

std::string Environment(const char* name) {
    // getenv gives null for an unset variable, which a std::string must not be built from; unset
    // and empty look the same to callers.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool StartedFromDesktop() {
    // One stream on a terminal is enough to rule the desktop out.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (isatty(fd)) return false;
    }
    const std::string home = Environment("HOME");
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a home reached through a symbolic
    // link still matches; an error counts as no match.
    return !home.empty() && std::filesystem::equivalent(home, ".", error);
}

}  // namespace

std::string PicturesFolderIn(std::string_view user_dirs, const std::string& home) {
    std::string found;
    std::istringstream lines{std::string(user_dirs)};
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
        std::string value = line.substr(start + kKey.size());
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.pop_back();
        }
        // The file's form: a quoted path, absolute or beginning with $HOME.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Pictures" becomes /home/u/Pictures.
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        if (!value.starts_with("/")) continue;
        found = value;  // the last one counts, as in a shell
    }
    return found;
}

std::string PicturesFolder() {
    const std::string home = Environment("HOME");
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::ostringstream text;
    // A file that could not be opened leaves the text empty, which ends in the home folder below.
    text << file.rdbuf();
    const std::string pictures = PicturesFolderIn(text.str(), home);
    return pictures.empty() ? home : pictures;
}

bool CaptureFolder(const std::string& asked, std::string* folder, std::string* error) {
    if (asked.empty() && !StartedFromDesktop()) {
        // The working folder, by its full name for the messages (relative where it has none).
        std::error_code code;
        const std::filesystem::path here = std::filesystem::current_path(code);
        *folder = code ? "" : here.string();
        return true;
    }
    *folder = asked.empty() ? PicturesFolder() : asked;
    std::error_code code;
    std::filesystem::create_directories(*folder, code);
    // create_directories returns false for a folder that already exists, so success is read from
    // the error code.
    if (!code && std::filesystem::is_directory(*folder, code)) return true;
    *error = "cannot use the capture folder " + Printable(*folder, kMaxQuotedPath) + ": " +
             (code ? code.message() : std::string("not a folder"));
    return false;
}

}  // namespace front

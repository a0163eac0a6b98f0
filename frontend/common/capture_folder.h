// Where the window puts its screenshots and recordings.
#pragma once

#include <string>
#include <string_view>

namespace front {

// The user's pictures folder from the XDG user dirs: XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default), "$HOME/..." expanded; the home folder
// where none is set, as the user dirs' own tools fall back.
std::string PicturesFolder();

// The value of XDG_PICTURES_DIR in the text of a user-dirs.dirs file, $HOME expanded to `home`;
// "" where the file sets none.
std::string PicturesFolderIn(std::string_view user_dirs, const std::string& home);

// The capture folder: `asked` (--capture-dir) when given; else the working folder when the
// program was started from a terminal, the pictures folder when started from the desktop (no
// terminal on any standard stream, and the home folder as the working folder, as a desktop
// menu starts programs). Made if missing, with the folders above it. False with a one-line
// message where it cannot be made or is not a folder.
bool CaptureFolder(const std::string& asked, std::string* folder, std::string* error);

}  // namespace front

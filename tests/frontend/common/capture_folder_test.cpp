// The pictures folder as the XDG user dirs name it.
#include "frontend/common/capture_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureFolder, PicturesFolderFromTheUserDirs) {
    struct Case {
        const char* text;
        const char* folder;
    };
    // A later entry wins over an earlier one, so the two-line case gives /home/u/b. Blanks before
    // the name and a carriage return at the line's end are accepted, a leading # drops the line,
    // and a value that is unquoted or relative gives an empty folder.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"$HOME/Bilder\"\r\n",
         "/home/u/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/u/b"},
        {"XDG_PICTURES_DIR=relative\n", ""},  // not the file's form
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(front::PicturesFolderIn(c.text, "/home/u"), c.folder) << c.text;
    }
}

}  // namespace

// The graphics screen as a picture in the terminal, through libchafa: sixels or the kitty
// protocol where the terminal takes them, else quadrant blocks (sextants where asked for).
#pragma once

#include <memory>
#include <string>

#include "frontend/common/options.h"
#include "frontend/terminal/painter.h"

namespace pc {
struct Frame;
}

namespace front::term {

// Where a picture lies on the terminal, in cells.
struct Placement {
    int top = 0, left = 0, rows = kRows, columns = kColumns;
};

class PictureEncoder {
  public:
    // The traits' colour depth for the symbols' colours. `graphics` chooses the protocol or the
    // symbols; Auto takes kitty or sixels where the terminal answered for them, else quadrants.
    PictureEncoder(const TerminalTraits& traits, TerminalGraphics graphics);
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    // The terminal's size in cells and, when it tells, in pixels (0 when not).
    void Resize(int rows, int columns, int pixel_width, int pixel_height);
    // Appends what draws `frame` at the 4:3 shape of the monitor, as large as the terminal
    // allows, centred, over a cleared terminal.
    void Draw(const pc::Frame& frame, std::string& out);
    // Appends what takes the last picture off the terminal, where clearing cells does not.
    void Erase(std::string& out);

    const char* protocol() const;
    // Whether symbols chosen for the user would be too coarse to read at the terminal's size:
    // a one-line card shows instead (a kind the user asked for is drawn at any size).
    bool TooSmallToRead() const;
    // Appends the card, over a cleared terminal.
    void DrawCard(std::string& out) const;
    // Where Draw puts the picture at the terminal's size.
    Placement placement() const;

  private:
    struct Chafa;
    std::unique_ptr<Chafa> chafa_;
    bool chosen_ = false;  // the kind asked for, not Auto
    int rows_ = kRows, columns_ = kColumns;
    int cell_width_ = 0, cell_height_ = 0;  // pixels, 0 when unknown
};

}  // namespace front::term

/*
 * Turns a pixel frame into escape sequences through libchafa, appending them to the caller's
 * string and leaving the writing to the caller. The constructor settles the protocol, the
 * terminal's sequences and the symbol set once. Resize then records the terminal's size, from
 * which placement derives the centred box that Draw fills. Draw builds its canvas anew for each
 * frame, so a new size takes effect at the next call and no pixels are kept between calls.
 */
#include "frontend/terminal/picture.h"

#include <chafa.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/host/frame.h"

namespace front::term {
namespace {

// Without pixel sizes from the terminal: cells twice as high as wide, as most fonts are.
constexpr int kGuessCellWidth = 8;
constexpr int kGuessCellHeight = 16;

// Below this many cells, symbols draw a font page too coarse to read its letters.
constexpr int kReadableColumns = 160;
constexpr int kReadableRows = 60;

// The 240-colour mode leaves out the palette's first 16 entries, whose actual colours vary with
// the terminal's theme.
ChafaCanvasMode CanvasMode(ColourDepth depth) {
    switch (depth) {
        case ColourDepth::Direct:
            return CHAFA_CANVAS_MODE_TRUECOLOR;
        case ColourDepth::Colours256:
            return CHAFA_CANVAS_MODE_INDEXED_240;
        case ColourDepth::Colours16:
            return CHAFA_CANVAS_MODE_INDEXED_16;
        case ColourDepth::Colours8:
            return CHAFA_CANVAS_MODE_INDEXED_8;
    }
    return CHAFA_CANVAS_MODE_INDEXED_16;
}

}  // namespace

// Owns one reference to each chafa object, released in the destructor. Being defined here keeps
// chafa.h out of the header.
struct PictureEncoder::Chafa {
    ChafaTermInfo* term = nullptr;
    ChafaSymbolMap* symbols = nullptr;
    ChafaPixelMode mode = CHAFA_PIXEL_MODE_SYMBOLS;
    ChafaCanvasMode colours = CHAFA_CANVAS_MODE_TRUECOLOR;

    ~Chafa() {
        if (symbols != nullptr) chafa_symbol_map_unref(symbols);
        if (term != nullptr) chafa_term_info_unref(term);
    }
};

PictureEncoder::PictureEncoder(const TerminalTraits& traits, TerminalGraphics graphics)
    : chafa_(std::make_unique<Chafa>()), chosen_(graphics != TerminalGraphics::Auto) {
    const bool automatic = graphics == TerminalGraphics::Auto;
    // An explicit choice wins whatever the terminal answered. With Auto, kitty goes before sixel
    // when both are available, and with neither the mode stays at symbols.
    if (graphics == TerminalGraphics::Kitty || (automatic && traits.kitty)) {
        chafa_->mode = CHAFA_PIXEL_MODE_KITTY;
    } else if (graphics == TerminalGraphics::Sixel || (automatic && traits.sixel)) {
        chafa_->mode = CHAFA_PIXEL_MODE_SIXELS;
    }
    // The sequences of the terminal as chafa knows it by the environment (TERM and the variables
    // terminals set); of every protocol where that knows none for the one chosen.
    gchar** environment = g_get_environ();
    chafa_->term = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    g_strfreev(environment);
    if ((chafa_->mode == CHAFA_PIXEL_MODE_KITTY &&
         !chafa_term_info_have_seq(chafa_->term, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) ||
        (chafa_->mode == CHAFA_PIXEL_MODE_SIXELS &&
         !chafa_term_info_have_seq(chafa_->term, CHAFA_TERM_SEQ_BEGIN_SIXELS))) {
        // The detected info's reference is dropped before the pointer is overwritten, or it would
        // leak.
        chafa_term_info_unref(chafa_->term);
        chafa_->term = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    }
    chafa_->colours = CanvasMode(traits.depth);
    chafa_->symbols = chafa_symbol_map_new();
    // Quadrants and halves, which common fonts have; sextants only where asked for.
    const int tags =
        graphics == TerminalGraphics::Sextants
            ? CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_SPACE
            : CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID |
                  CHAFA_SYMBOL_TAG_SPACE;
    chafa_symbol_map_add_by_tags(chafa_->symbols, static_cast<ChafaSymbolTags>(tags));
}

// Defaulted here, not in the header, because unique_ptr needs the complete Chafa type to delete
// it.
PictureEncoder::~PictureEncoder() = default;

const char* PictureEncoder::protocol() const {
    switch (chafa_->mode) {
        case CHAFA_PIXEL_MODE_KITTY:
            return "kitty";
        case CHAFA_PIXEL_MODE_SIXELS:
            return "sixel";
        default:
            return "symbols";
    }
}

bool PictureEncoder::TooSmallToRead() const {
    // Falling short in either direction is enough: 200 columns by 50 rows still counts as too
    // small.
    return !chosen_ && chafa_->mode == CHAFA_PIXEL_MODE_SYMBOLS &&
           (columns_ < kReadableColumns || rows_ < kReadableRows);
}

void PictureEncoder::DrawCard(std::string& out) const {
    static constexpr std::string_view kCard =
        "the font page needs 160×60 or graphics; any key goes on";
    constexpr int kCardColumns = 55;  // as the terminal counts the card's characters
    char move[32];
    // Cursor positions are 1-based. On 80 columns the card starts at (80 - 55) / 2 + 1 = 13; on
    // fewer than 55 the max keeps it at column 1.
    std::snprintf(move, sizeof move, "\x1b[%d;%dH", rows_ / 2 + 1,
                  std::max(0, (columns_ - kCardColumns) / 2) + 1);
    out += "\x1b[0m\x1b[2J";
    out += move;
    out += kCard;
}

void PictureEncoder::Resize(int rows, int columns, int pixel_width, int pixel_height) {
    // At least one row and column, so that the divisions below and in placement never divide by
    // zero.
    rows_ = std::max(1, rows);
    columns_ = std::max(1, columns);
    // Rounds down, and a result of 0 counts as unknown: placement and Draw then use the guessed
    // cell size.
    cell_width_ = pixel_width > 0 ? pixel_width / columns_ : 0;
    cell_height_ = pixel_height > 0 ? pixel_height / rows_ : 0;
}

Placement PictureEncoder::placement() const {
    const int cell_w = cell_width_ > 0 ? cell_width_ : kGuessCellWidth;
    const int cell_h = cell_height_ > 0 ? cell_height_ : kGuessCellHeight;
    // The largest 4:3 box of whole cells.
    int width = columns_;
    // Full width is tried first, then full height if that is too tall. With 80x25 cells of 8x16
    // pixels, 80 columns would need 30 rows, so height becomes 25 and width 25 * 16 * 4 / (3 * 8)
    // = 66, placed at column 7.
    int height = static_cast<int>(static_cast<long>(width) * cell_w * 3 / (4L * cell_h));
    if (height > rows_) {
        height = rows_;
        width = static_cast<int>(static_cast<long>(height) * cell_h * 4 / (3L * cell_w));
    }
    width = std::clamp(width, 1, columns_);
    // Rounding down can reach 0, as for a single column of 8x16 cells; the box keeps at least one
    // cell.
    height = std::clamp(height, 1, rows_);
    return {(rows_ - height) / 2, (columns_ - width) / 2, height, width};
}

void PictureEncoder::Draw(const pc::Frame& frame, std::string& out) {
    // An empty frame appends nothing, not even the clear, so the terminal keeps what it showed.
    if (frame.width <= 0 || frame.height <= 0) return;
    const Placement place = placement();
    const int width = place.columns, height = place.rows;
    const int cell_w = cell_width_ > 0 ? cell_width_ : kGuessCellWidth;
    const int cell_h = cell_height_ > 0 ? cell_height_ : kGuessCellHeight;

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, width, height);
    // Must be the cell size placement used, or the picture loses its 4:3 shape.
    chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
    chafa_canvas_config_set_pixel_mode(config, chafa_->mode);
    chafa_canvas_config_set_canvas_mode(config, chafa_->colours);
    chafa_canvas_config_set_symbol_map(config, chafa_->symbols);
    // Sharp edges: the picture has 16 flat colours, no dithering helps it.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_work_factor(config, 1.0f);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    // Pixels are read as bytes in the order R, G, B, A, with no padding between rows: the stride
    // is width * 4.
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                 reinterpret_cast<const guint8*>(frame.pixels.data()), frame.width,
                                 frame.height, frame.width * 4);
    GString* printed = chafa_canvas_print(canvas, chafa_->term);
    chafa_canvas_unref(canvas);

    const int top = place.top, left = place.left;
    // Colours are reset before clearing, since many terminals fill erased cells with the current
    // background.
    out += "\x1b[0m\x1b[2J";
    char move[32];
    if (chafa_->mode == CHAFA_PIXEL_MODE_SYMBOLS) {
        // Symbols come as rows separated by line feeds: each row placed on its own.
        const std::string_view text(printed->str, printed->len);
        size_t start = 0;
        // The last row may lack a line feed: end is then the text's size, and start moves past it
        // and ends the loop.
        for (int row = 0; row < height && start <= text.size(); ++row) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::snprintf(move, sizeof move, "\x1b[%d;%dH", top + row + 1, left + 1);
            out += move;
            out += text.substr(start, end - start);
            start = end + 1;
        }
    } else {
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", top + 1, left + 1);
        out += move;
        out.append(printed->str, printed->len);
    }
    out += "\x1b[0m";
    // Frees the characters too, so this must follow the last use of the view into them.
    g_string_free(printed, TRUE);
}

void PictureEncoder::Erase(std::string& out) {
    // Kitty keeps images apart from the cells: delete them all.
    if (chafa_->mode == CHAFA_PIXEL_MODE_KITTY) out += "\x1b_Ga=d\x1b\\";
    out += "\x1b[0m\x1b[2J";
}

}  // namespace front::term

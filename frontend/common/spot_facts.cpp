/*
 * Collects what the machine holds at one spot and renders it in several forms. Inspect reads the
 * machine into a plain Inspection, and the rendering functions work from that alone, so one
 * Inspection gives the same facts in each form. The `graphics` flag decides which half is filled,
 * pixel or cell, and each renderer branches on it before reading either. PointOfSpot and
 * PointOfMouse turn a cell or the mouse position into the picture coordinates that Inspect takes.
 * Rows and columns are 0-based inside and get 1 added when printed.
 */
#include "frontend/common/spot_facts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/common/dumps.h"
#include "frontend/common/format.h"

namespace front {
namespace {

constexpr const char* kColourNames[16] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};
constexpr const char* kFunctionNames[4] = {"replace", "AND", "OR", "XOR"};
constexpr const char* kButtonNames[3] = {"left", "right", "middle"};

int Height(const pc::MachineHandle& machine) {
    // The upper limit matches the 32 entries of CellGlyph::rows, which GlyphOf fills with this
    // many bytes; the lower one gives a glyph at least one line, which CellGlyphLines relies on.
    return std::clamp(machine.mode().cell_height, 1, 32);
}

bool SameGlyph(const uint8_t* a, const uint8_t* b, int height) {
    // Bytes beyond the cell's height are not compared, so differences there don't count as a
    // redefinition.
    return std::memcmp(a, b, static_cast<size_t>(height)) == 0;
}

std::string Buttons(uint16_t buttons) {
    std::string out;
    for (int b = 0; b < 3; ++b) {
        // Bit 0 is left, bit 1 right, bit 2 middle: 5 gives "left & middle". Higher bits are
        // ignored.
        if (!(buttons >> b & 1)) continue;
        if (!out.empty()) out += " & ";
        out += kButtonNames[b];
    }
    return out.empty() ? "none" : out;
}

// A Frame pixel (bytes R, G, B, A in memory) as 0xRRGGBB.
uint32_t RgbOf(uint32_t pixel) {
    uint8_t bytes[4];
    // Copying the bytes keeps their memory order, so the result is the same on little-endian and
    // big-endian hosts.
    std::memcpy(bytes, &pixel, sizeof bytes);
    return static_cast<uint32_t>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
}

std::string Hex2(unsigned value) {
    return Format("%02Xh", value & 0xFF);
}

// The glyph that a cell holding `word` (code and attribute) shows.
CellGlyph GlyphOf(const pc::MachineHandle& machine, uint16_t word) {
    // The code is the low byte and the attribute the high one: 1F41h is code 41h with attribute
    // 1Fh.
    const auto code = static_cast<uint8_t>(word);
    CellGlyph glyph;
    glyph.width = machine.geometry().cell_width;
    glyph.height = Height(machine);
    glyph.ninth_copies = glyph.width == 9 && code >= 0xC0 && code <= 0xDF;
    std::copy_n(machine.Glyph(code, static_cast<uint8_t>(word >> 8)), glyph.height,
                glyph.rows.begin());
    return glyph;
}

}  // namespace

std::optional<PicturePoint> PointOfSpot(const pc::ScreenGeometry& screen, int row, int col) {
    if (screen.graphics) {
        // In graphics `row` is the scan line and `col` the dot, so they swap places to become x
        // and y.
        if (row < 0 || col < 0 || row >= screen.height || col >= screen.width) return std::nullopt;
        return PicturePoint{col, row};
    }
    if (row < 0 || col < 0 || row >= screen.rows || col >= screen.columns) return std::nullopt;
    // With 9x16 cells, row 2 and column 10 give x 90, y 32.
    return PicturePoint{col * screen.cell_width, row * screen.cell_height};
}

PicturePoint PointOfMouse(const pc::MachineHandle& machine) {
    const pc::ScreenGeometry& screen = machine.geometry();
    const pc::MouseState mouse = machine.mouse();
    if (screen.graphics) return {mouse.x, mouse.y};
    // The driver counts in cells of its own size, which may differ from the picture's. Dividing
    // first drops the offset within the cell: x 87 with 8-wide mouse cells is column 10, and
    // 9-wide picture cells put that at 90. The lower bound of 1 prevents a division by zero.
    return {mouse.x / std::max(1, screen.mouse_cell_width) * screen.cell_width,
            mouse.y / std::max(1, screen.mouse_cell_height) * screen.cell_height};
}

Inspection Inspect(const pc::MachineHandle& machine, int x, int y) {
    const pc::ScreenGeometry& screen = machine.geometry();
    // The inner maximum keeps the upper bound from falling below 0 on an empty picture, as
    // std::clamp needs its bounds in order.
    x = std::clamp(x, 0, std::max(0, screen.width - 1));
    y = std::clamp(y, 0, std::max(0, screen.height - 1));
    Inspection facts;
    facts.mode = machine.bios_mode();
    facts.graphics = screen.graphics;

    MouseFacts& mouse = facts.mouse;
    mouse.state = machine.mouse();
    mouse.row = mouse.state.y / std::max(1, screen.mouse_cell_height);
    mouse.col = mouse.state.x / std::max(1, screen.mouse_cell_width);

    const int height = Height(machine);
    if (screen.graphics) {
        PixelFacts& pixel = facts.pixel;
        pixel.x = x;
        pixel.y = y;
        pixel.colour = machine.PlaneBits(x, y);
        // The four plane bits together are the index into the colour table.
        pixel.rgb = RgbOf(machine.colours()[pixel.colour]);
        pixel.write = machine.planar_write_state();
        pixel.counts = machine.write_counts();
        // The cell, the redefined codes and the cursor code keep their defaults here, so a reader
        // must check `graphics` before using them.
        return facts;
    }

    CellFacts& cell = facts.cell;
    cell.row = y / std::max(1, screen.cell_height);
    cell.col = x / std::max(1, screen.cell_width);
    const uint16_t word = machine.Cell(cell.row, cell.col);
    cell.code = static_cast<uint8_t>(word);
    cell.attribute = static_cast<uint8_t>(word >> 8);
    cell.monochrome = machine.bios_mode() == 7;
    cell.colours = pc::DecodeAttribute(cell.attribute, cell.monochrome);
    cell.blink = (cell.attribute & 0x80) != 0;
    cell.glyph = GlyphOf(machine, word);
    cell.redefined =
        !SameGlyph(cell.glyph.rows.data(), machine.StartGlyph(cell.code), cell.glyph.height);

    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    // Codes are added in ascending order, which InspectionText needs to join them into runs. Each
    // is looked up with attribute 07h, whereas the inspected cell's glyph uses the cell's own
    // attribute.
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<uint8_t>(code);
        if (!SameGlyph(machine.Glyph(c, 0x07), machine.StartGlyph(c), height)) {
            facts.redefined.push_back(c);
        }
    }
    if (const std::optional<pc::MouseCell> under = machine.mouse_cell()) {
        const uint16_t before = machine.Cell(under->row, under->col);
        // Set wherever the cursor stands, even away from the inspected cell; the cast keeps only
        // the code.
        facts.cursor_code = static_cast<uint8_t>(under->Apply(before));
        if (under->row == cell.row && under->col == cell.col) {
            mouse.on_cell = true;
            mouse.before = before;
            // For example, 0741h under screen mask FFFFh and cursor mask 7700h becomes 7041h: the
            // same letter, its colours swapped.
            mouse.after = under->Apply(before);
            mouse.shown = GlyphOf(machine, mouse.after);
        }
    }
    return facts;
}

// Builds the object piece by piece. The pieces before "mouse" end in a comma and those after it
// begin with one, so a new field must follow the pattern of its side to keep the JSON valid.
std::string InspectionJson(const Inspection& facts) {
    auto boolean = [](bool b) { return b ? "true" : "false"; };
    std::string out =
        Format("{\"mode\": %u, \"graphics\": %s, ", facts.mode, boolean(facts.graphics));
    if (facts.graphics) {
        const PixelFacts& p = facts.pixel;
        std::string planes;
        for (int plane = 0; plane < 4; ++plane) {
            // Plane 0 comes first here, so colour 6 is listed as 0, 1, 1, 0; the text forms print
            // plane 3 first.
            planes += Format(plane == 0 ? "%d" : ", %d", (p.colour >> plane) & 1);
        }
        out += Format("\"pixel\": {\"x\": %d, \"y\": %d, \"colour\": %u, \"planes\": [", p.x, p.y,
                      p.colour) +
               planes + Format("], \"rgb\": \"#%06X\"}, ", p.rgb);
        out += Format(
            "\"write\": {\"writeMode\": %u, \"function\": \"%s\", \"rotate\": %u, \"bitMask\": %u, "
            "\"mapMask\": %u, \"setReset\": %u, \"enableSetReset\": %u}, ",
            p.write.write_mode, kFunctionNames[p.write.function & 3], p.write.rotate,
            p.write.bit_mask, p.write.map_mask, p.write.set_reset, p.write.enable_set_reset);
        // The casts make the arguments match %llu whatever integer type the counts have.
        out += Format("\"portWrites\": %llu, \"memoryWrites\": %llu, ",
                      static_cast<unsigned long long>(p.counts.port_writes),
                      static_cast<unsigned long long>(p.counts.memory_writes));
    } else {
        const CellFacts& c = facts.cell;
        std::string rows;
        for (int line = 0; line < c.glyph.height; ++line) {
            rows += Format(line == 0 ? "%u" : ", %u", c.glyph.rows[static_cast<size_t>(line)]);
        }
        std::string character(Cp437ToUtf8(c.code));
        // A bare quote would end the JSON string and a bare backslash would start an escape, so
        // each gets a backslash in front.
        if (character == "\"" || character == "\\") character = "\\" + character;
        out += Format("\"cell\": {\"row\": %d, \"col\": %d, \"code\": %u, \"char\": \"", c.row + 1,
                      c.col + 1, c.code) +
               character +
               Format(
                   "\", \"attribute\": %u, \"foreground\": %d, \"background\": %d, "
                   "\"blink\": %s, \"underline\": %s, ",
                   c.attribute, c.colours.fg, c.colours.bg, boolean(c.blink),
                   boolean(c.colours.underline)) +
               Format("\"glyph\": {\"width\": %d, \"height\": %d, \"ninthCopies\": %s, \"rows\": [",
                      c.glyph.width, c.glyph.height, boolean(c.glyph.ninth_copies)) +
               rows + Format("], \"redefined\": %s}}, ", boolean(c.redefined));
    }
    const MouseFacts& m = facts.mouse;
    out += Format(
        "\"mouse\": {\"installed\": %s, \"visible\": %s, \"x\": %d, \"y\": %d, \"row\": %d, "
        "\"col\": %d, \"buttons\": %u, \"screenMask\": %u, \"cursorMask\": %u, \"onCell\": %s",
        boolean(m.state.installed), boolean(m.state.visible), m.state.x, m.state.y, m.row + 1,
        m.col + 1, m.state.buttons, m.state.screen_mask, m.state.cursor_mask, boolean(m.on_cell));
    // These two keys are left out when the cursor is elsewhere, so a reader should look at
    // "onCell" first.
    if (m.on_cell) out += Format(", \"before\": %u, \"after\": %u", m.before, m.after);
    out += "}";
    if (!facts.graphics) {
        out += ", \"redefined\": [";
        for (size_t i = 0; i < facts.redefined.size(); ++i) {
            out += Format(i == 0 ? "%u" : ", %u", facts.redefined[i]);
        }
        out += "], \"cursorCode\": ";
        // Code 0 is a valid cursor code, so having none is written as null, not as 0.
        out += facts.cursor_code ? std::to_string(*facts.cursor_code) : "null";
    }
    out += "}\n";
    return out;
}

std::vector<std::string> GlyphLines(const CellGlyph& glyph) {
    std::vector<std::string> lines;
    for (int y = 0; y < glyph.height; ++y) {
        std::string line;
        for (int x = 0; x < glyph.width; ++x) {
            if (x == 8) line += '|';
            line += glyph.Dot(x, y) ? '#' : '.';
        }
        lines.push_back(Format("%2d ", y) + line +
                        Format("  %02X", glyph.rows[static_cast<size_t>(y)]));
    }
    return lines;
}

// Splits the text in two so that a caller can put the glyph between the parts. The mouse lines go
// below in both modes, and the masks and redefined codes only in text modes.
PanelText InspectionText(const Inspection& facts) {
    PanelText text;
    std::vector<std::string>& lines = text.above;
    const MouseFacts& m = facts.mouse;
    if (facts.graphics) {
        const PixelFacts& p = facts.pixel;
        lines.push_back(Format("Pixel x %d  y %d", p.x, p.y));
        lines.push_back(Format("Colour %u (%s)", p.colour, kColourNames[p.colour & 15]));
        lines.push_back(Format("Planes 3 2 1 0: %d %d %d %d", p.colour >> 3 & 1, p.colour >> 2 & 1,
                               p.colour >> 1 & 1, p.colour & 1));
        lines.push_back(Format("Palette #%06X", p.rgb));
        lines.push_back("Write state:");
        lines.push_back(Format(" write mode %u, %s, rotate %u", p.write.write_mode,
                               kFunctionNames[p.write.function & 3], p.write.rotate));
        lines.push_back(" bit mask " + Hex2(p.write.bit_mask) + "  map mask " +
                        Hex2(p.write.map_mask));
        lines.push_back(" set/reset " + Hex2(p.write.set_reset) + "  enable " +
                        Hex2(p.write.enable_set_reset));
        lines.push_back("Since the mode set:");
        lines.push_back(
            Format(" %llu port writes", static_cast<unsigned long long>(p.counts.port_writes)));
        lines.push_back(
            Format(" %llu memory writes", static_cast<unsigned long long>(p.counts.memory_writes)));
    } else {
        const CellFacts& c = facts.cell;
        lines.push_back(Format("Cell row %d  col %d", c.row + 1, c.col + 1));
        lines.push_back(Format("Code %02Xh %u '", c.code, c.code) +
                        std::string(Cp437ToUtf8(c.code)) + "'");
        std::string attribute = Format("Attr %02Xh: ", c.attribute);
        if (c.monochrome) {
            // The order matters: a background other than 0 is "reverse" whatever the foreground,
            // and only on background 0 does foreground 0 mean "hidden" and 15 "bright".
            attribute += c.colours.bg != 0    ? "reverse"
                         : c.colours.fg == 0  ? "hidden"
                         : c.colours.fg == 15 ? "bright"
                                              : "normal";
            if (c.colours.underline) attribute += ", underline";
        } else {
            attribute += Format("%s on %s", kColourNames[c.colours.fg & 15],
                                kColourNames[c.colours.bg & 15]);
        }
        if (c.blink) attribute += ", blink";
        lines.push_back(attribute);
        lines.push_back(Format("Glyph %dx%d, ", c.glyph.width, c.glyph.height) +
                        (c.redefined ? "redefined" : "as loaded") +
                        (c.glyph.ninth_copies ? " (9th=8th)" : ""));
    }
    std::vector<std::string>& below = text.below;
    below.push_back(
        Format("Mouse %d,%d = row %d col %d", m.state.x, m.state.y, m.row + 1, m.col + 1));
    below.push_back("Buttons: " + Buttons(m.state.buttons));
    if (!facts.graphics) {
        below.push_back(Format("Screen mask %04Xh", m.state.screen_mask));
        below.push_back(Format("Cursor mask %04Xh", m.state.cursor_mask));
        if (m.on_cell) {
            // Spells out the cursor's sum over two lines, such as (0741h AND FFFFh) and then XOR
            // 7700h = 7041h.
            below.push_back(Format("(%04Xh AND %04Xh)", m.before, m.state.screen_mask));
            below.push_back(Format("  XOR %04Xh = %04Xh", m.state.cursor_mask, m.after));
        }
        std::string strip = Format("Redefined: %zu", facts.redefined.size());
        if (facts.cursor_code) strip += ", cursor " + Hex2(*facts.cursor_code);
        below.push_back(strip);
        // The codes as runs, E0h-FDh, a few a line.
        std::string runs;
        const std::vector<uint8_t>& codes = facts.redefined;
        // Each pass takes the longest run of consecutive codes from `i`: E0h, E1h, E2h, F5h become
        // "E0h-E2h" and "F5h". The next pass starts after the run's end.
        for (size_t i = 0; i < codes.size();) {
            size_t end = i;
            while (end + 1 < codes.size() && codes[end + 1] == codes[end] + 1) ++end;
            std::string run = Hex2(codes[i]) + (end > i ? "-" + Hex2(codes[end]) : "");
            // Keeps a line to 30 characters, counting the space before each run. Three runs like
            // "E0h-E2h" take 24, and a fourth would make 32, so it starts a new line.
            if (!runs.empty() && runs.size() + run.size() + 1 > 30) {
                below.push_back(runs);
                runs.clear();
            }
            runs += " " + run;
            i = end + 1;
        }
        // The loop pushes a line only when the next run doesn't fit, so the last one is still
        // waiting here; with no codes nothing is added.
        if (!runs.empty()) below.push_back(runs);
    }
    return text;
}

std::vector<std::string> CellGlyphLines(const Inspection& facts) {
    if (facts.graphics) return {};
    std::vector<std::string> lines = GlyphLines(facts.cell.glyph);
    if (!facts.mouse.on_cell) return lines;
    const std::vector<std::string> shown = GlyphLines(facts.mouse.shown);
    // Measured before the second glyph is joined on, this is the column where that glyph starts.
    // An eight-dot line has 3 + 8 + 4 = 15 characters, and the gap makes it 18.
    const size_t width = lines[0].size() + 3;
    // Inspect gives both glyphs the same height, so `shown` has a line for each index. The second
    // line number is dropped as a repeat.
    for (size_t i = 0; i < lines.size(); ++i) lines[i] += "   " + shown[i].substr(3);
    std::string header = Format("   cell %02Xh", facts.cell.code);
    header.resize(width, ' ');
    // Inserted last, because a header at the front any earlier would shift the lines against those
    // of `shown`.
    lines.insert(lines.begin(), header + Format("cursor %02Xh", facts.mouse.after & 0xFF));
    return lines;
}

std::vector<std::string> InspectionLines(const Inspection& facts) {
    PanelText text = InspectionText(facts);
    std::vector<std::string> lines = std::move(text.above);
    // In graphics modes this adds nothing, and the lower part follows the upper directly. The
    // returned vector lives until the loop ends, so its strings can be moved out.
    for (std::string& line : CellGlyphLines(facts)) lines.push_back(std::move(line));
    for (std::string& line : text.below) lines.push_back(std::move(line));
    return lines;
}

std::string InspectionSummary(const Inspection& facts) {
    const MouseFacts& m = facts.mouse;
    if (facts.graphics) {
        const PixelFacts& p = facts.pixel;
        // The planes run from 3 down to 0, so colour 6 reads as 0110, its binary form.
        return Format("x %d y %d colour %u planes %d%d%d%d | wm %u %s mask %02Xh map %02Xh", p.x,
                      p.y, p.colour, p.colour >> 3 & 1, p.colour >> 2 & 1, p.colour >> 1 & 1,
                      p.colour & 1, p.write.write_mode, kFunctionNames[p.write.function & 3],
                      p.write.bit_mask, p.write.map_mask);
    }
    const CellFacts& c = facts.cell;
    std::string line = Format("r%d c%d code %02Xh attr %02Xh%s | masks %04Xh %04Xh", c.row + 1,
                              c.col + 1, c.code, c.attribute, c.redefined ? " redefined" : "",
                              m.state.screen_mask, m.state.cursor_mask);
    // The change from `before` to `after` is added only on the cursor's own cell, since elsewhere
    // both are still zero.
    if (m.on_cell) line += Format(" | %04Xh -> %04Xh", m.before, m.after);
    return line;
}

}  // namespace front

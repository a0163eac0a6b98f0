#include "platform/machine/video_bios.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "platform/machine/machine.h"
#include "platform/machine/rom_fonts.h"
#include "platform/seam/bios_data.h"

namespace pc {

namespace {

// Text video memory that the BIOS writes: 32 KiB from the text segment.
constexpr uint32_t kTextBufferBytes = 0x8000;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDefaultAttribute = 0x07;

// Interrupt vectors that the video BIOS keeps pointing at its fonts.
constexpr uint8_t kUpperFontVector = 0x1F;     // 8x8 glyphs 128-255
constexpr uint8_t kGraphicsFontVector = 0x43;  // the font of the graphics modes

uint16_t FontOffset(int cell_height) {
    switch (cell_height) {
        case 8:
            return VideoBios::kFont8x8Offset;
        case 16:
            return VideoBios::kFont8x16Offset;
        default:
            return VideoBios::kFont8x14Offset;
    }
}

// The modes of each profile with their geometry.
std::optional<DisplayMode> ModeFor(AdapterProfile profile, uint8_t bios_mode,
                                   VideoBios::ScanLines lines) {
    auto text = [bios_mode](int cell_width, int cell_height, int fps) {
        DisplayMode m;
        m.bios_mode = bios_mode;
        m.graphics = false;
        m.columns = 80;
        m.rows = 25;
        m.cell_width = cell_width;
        m.cell_height = cell_height;
        m.width = 80 * cell_width;
        m.height = 25 * cell_height;
        m.text_segment = bios_mode == 7 ? kMonoTextSegment : kColourTextSegment;
        m.frames_per_second = fps;
        return m;
    };
    auto graphics = [bios_mode](int fps) {
        DisplayMode m;
        m.bios_mode = bios_mode;
        m.graphics = true;
        m.columns = 80;
        m.rows = 25;
        m.cell_width = 8;
        m.cell_height = 14;
        m.width = 640;
        m.height = 350;
        m.text_segment = kColourTextSegment;
        m.frames_per_second = fps;
        return m;
    };
    using L = VideoBios::ScanLines;
    switch (profile) {
        case AdapterProfile::Vga:
        case AdapterProfile::VgaMono:
            // A VGA drives every mode whatever display is attached; mode 7 is the one a
            // monochrome display powers on in, with the CRTC at 3B4h.
            if (bios_mode == 7 && profile == AdapterProfile::VgaMono) {
                return lines == L::k400 ? text(9, 16, 70) : text(9, 14, 70);
            }
            if (bios_mode == 3) {
                if (lines == L::k350) return text(9, 14, 70);
                if (lines == L::k200) return text(8, 8, 70);
                return text(9, 16, 70);
            }
            if (bios_mode == 0x10) return graphics(70);
            return std::nullopt;
        case AdapterProfile::Ega:
            if (bios_mode == 3) return text(8, 14, 60);
            if (bios_mode == 0x10) return graphics(60);
            return std::nullopt;
        case AdapterProfile::EgaMono:
            if (bios_mode == 7) return text(9, 14, 50);
            return std::nullopt;
        case AdapterProfile::Mcga:
            if (bios_mode == 3) return text(8, 16, 70);
            return std::nullopt;
        case AdapterProfile::Cga:
            if (bios_mode == 3) return text(8, 8, 60);
            return std::nullopt;
        case AdapterProfile::Hercules:
        case AdapterProfile::Mda:
            if (bios_mode == 7) return text(9, 14, 50);
            return std::nullopt;
    }
    return std::nullopt;
}

// Whether the profile's BIOS keeps the rows and character height at 0484h/0485h and answers
// the font calls of AH=11h.
bool HasFontServices(AdapterProfile profile) {
    return IsEgaClass(profile) || profile == AdapterProfile::Mcga;
}

uint16_t EgaSwitches(AdapterProfile profile) {
    return IsMonochrome(profile) ? 0x0B : 0x09;
}

struct Cursor {
    uint8_t row = 0;
    uint8_t col = 0;
};

// The BIOS's view of the screen, read afresh from the adapter and the data area on each call.
class Screen {
  public:
    explicit Screen(Machine& machine) : m_(machine), mode_(machine.adapter().mode) {}

    int rows() const { return mode_.rows; }
    int columns() const { return mode_.columns; }
    bool graphics() const { return mode_.graphics; }

    uint8_t active_page() const { return Bda(kBdaActivePage) & 7; }

    Cursor cursor(uint8_t page) const {
        const uint16_t word = m_.memory().ReadWord(kBiosDataSegment, CursorSlot(page));
        return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    }

    void SetCursor(uint8_t page, Cursor c) {
        m_.memory().WriteWord(kBiosDataSegment, CursorSlot(page),
                              static_cast<uint16_t>(c.row << 8 | c.col));
        if ((page & 7) != active_page() || graphics()) return;
        auto& crtc = m_.adapter().crtc;
        const uint16_t page_start = m_.memory().ReadWord(kBiosDataSegment, kBdaPageStart);
        const uint16_t location = static_cast<uint16_t>(page_start / 2 + c.row * columns() + c.col);
        crtc.cursor_location = location;
    }

    // Text cells. A cell that lies outside the text buffer is neither read nor written.
    std::optional<uint16_t> CellOffset(uint8_t page, int row, int col) const {
        const uint32_t page_start =
            static_cast<uint32_t>(page & 7) * m_.memory().ReadWord(kBiosDataSegment, kBdaPageSize);
        const uint32_t offset = page_start + (static_cast<uint32_t>(row) * columns() + col) * 2;
        if (offset + 1 >= kTextBufferBytes) return std::nullopt;
        return static_cast<uint16_t>(offset);
    }
    uint16_t ReadCell(uint8_t page, int row, int col) const {
        const auto offset = CellOffset(page, row, col);
        if (!offset) return 0;
        return m_.ReadWord(mode_.text_segment, *offset);
    }
    void WriteChar(uint8_t page, int row, int col, uint8_t ch) {
        if (const auto offset = CellOffset(page, row, col)) {
            m_.WriteByte(mode_.text_segment, *offset, ch);
        }
    }
    void WriteCell(uint8_t page, int row, int col, uint8_t ch, uint8_t attr) {
        if (const auto offset = CellOffset(page, row, col)) {
            m_.WriteByte(mode_.text_segment, *offset, ch);
            m_.WriteByte(mode_.text_segment, static_cast<uint16_t>(*offset + 1), attr);
        }
    }

    // Graphics cells: the glyph of `code` from the ROM font of the cell height, in `colour` on
    // colour 0 (bit 7 of the colour: combined by XOR instead). Off-screen cells are skipped.
    void DrawGlyph(int row, int col, uint8_t code, uint8_t colour) {
        if (row < 0 || row >= rows() || col < 0 || col >= columns()) return;
        const int height = mode_.cell_height;
        const int stride = mode_.width / 8;
        const uint32_t font = Memory::Linear(kVideoRomSegment, FontOffset(height));
        auto& adapter = m_.adapter();
        for (int line = 0; line < height; ++line) {
            const uint8_t bits =
                m_.memory().Read(font + static_cast<uint32_t>(code) * height + line);
            const std::size_t offset = static_cast<std::size_t>(row * height + line) * stride + col;
            if (offset >= VideoAdapter::kPlaneSize) return;
            for (int p = 0; p < 4; ++p) {
                const uint8_t ink = (colour >> p) & 1 ? bits : 0;
                uint8_t& byte = adapter.plane(p)[offset];
                byte = colour & 0x80 ? static_cast<uint8_t>(byte ^ ink) : ink;
            }
        }
    }

    // The code whose ROM glyph matches the cell's pixels that are not colour 0; 0 if none.
    uint8_t MatchGlyph(int row, int col) const {
        if (row < 0 || row >= rows() || col < 0 || col >= columns()) return 0;
        const int height = mode_.cell_height;
        const int stride = mode_.width / 8;
        const uint32_t font = Memory::Linear(kVideoRomSegment, FontOffset(height));
        uint8_t cell[32] = {};
        for (int line = 0; line < height; ++line) {
            const std::size_t offset = static_cast<std::size_t>(row * height + line) * stride + col;
            if (offset >= VideoAdapter::kPlaneSize) return 0;
            for (int p = 0; p < 4; ++p) cell[line] |= m_.adapter().plane(p)[offset];
        }
        for (int code = 0; code < 256; ++code) {
            bool same = true;
            for (int line = 0; line < height && same; ++line) {
                same = m_.memory().Read(font + static_cast<uint32_t>(code * height + line)) ==
                       cell[line];
            }
            if (same) return static_cast<uint8_t>(code);
        }
        return 0;
    }

    // Scrolls the window (top, left)-(bottom, right) by `lines` rows, up or down; 0 lines, or
    // more than the window holds, blanks it. Text fills with blanks in `fill`; graphics fills
    // with colour `fill`.
    void Scroll(bool up, int lines, int top, int left, int bottom, int right, uint8_t fill) {
        bottom = std::min(bottom, rows() - 1);
        right = std::min(right, columns() - 1);
        if (top > bottom || left > right) return;
        const int height = bottom - top + 1;
        if (lines == 0 || lines > height) lines = height;
        for (int i = 0; i < height; ++i) {
            const int dest = up ? top + i : bottom - i;
            const int source = up ? dest + lines : dest - lines;
            const bool from_window = i < height - lines;
            if (graphics()) {
                ScrollGraphicsRow(dest, from_window ? source : -1, left, right, fill);
                continue;
            }
            const uint8_t page = active_page();
            for (int col = left; col <= right; ++col) {
                if (from_window) {
                    const uint16_t cell = ReadCell(page, source, col);
                    WriteCell(page, dest, col, static_cast<uint8_t>(cell),
                              static_cast<uint8_t>(cell >> 8));
                } else {
                    WriteCell(page, dest, col, kBlank, fill);
                }
            }
        }
    }

  private:
    uint8_t Bda(uint16_t offset) const { return m_.memory().Read(kBiosDataSegment, offset); }
    static uint16_t CursorSlot(uint8_t page) {
        return static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7));
    }

    // One cell row of graphics: copied from `source`, or filled when `source` is -1.
    void ScrollGraphicsRow(int dest, int source, int left, int right, uint8_t colour) {
        const int height = mode_.cell_height;
        const int stride = mode_.width / 8;
        auto& adapter = m_.adapter();
        for (int line = 0; line < height; ++line) {
            const std::size_t to = static_cast<std::size_t>(dest * height + line) * stride;
            const std::size_t from = static_cast<std::size_t>(source * height + line) * stride;
            for (int col = left; col <= right; ++col) {
                if (to + col >= VideoAdapter::kPlaneSize) return;
                for (int p = 0; p < 4; ++p) {
                    adapter.plane(p)[to + col] =
                        source < 0 ? static_cast<uint8_t>((colour >> p) & 1 ? 0xFF : 0x00)
                                   : adapter.plane(p)[from + col];
                }
            }
        }
    }

    Machine& m_;
    const DisplayMode& mode_;
};

void WriteVector(Memory& memory, uint8_t vector, uint16_t segment, uint16_t offset) {
    memory.WriteWord(0, static_cast<uint16_t>(vector * 4), offset);
    memory.WriteWord(0, static_cast<uint16_t>(vector * 4 + 2), segment);
}

void LoadRomFont(Machine& machine, int block, int height) {
    const uint32_t font = Memory::Linear(kVideoRomSegment, FontOffset(height));
    for (int code = 0; code < 256; ++code) {
        uint8_t* glyph = machine.adapter().glyph(block, code);
        for (int line = 0; line < VideoAdapter::kGlyphBytes; ++line) {
            glyph[line] =
                line < height
                    ? machine.memory().Read(font + static_cast<uint32_t>(code * height + line))
                    : 0;
        }
    }
}

}  // namespace

void VideoBios::InstallRom(Memory& memory) {
    auto copy = [&memory](uint16_t offset, const uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            memory.Write(kVideoRomSegment, static_cast<uint16_t>(offset + i), data[i]);
        }
    };
    memory.Write(kVideoRomSegment, 0, 0x55);  // option ROM signature
    memory.Write(kVideoRomSegment, 1, 0xAA);
    memory.Write(kVideoRomSegment, 2, 0x40);  // 32 KiB in 512-byte units
    memory.Write(kVideoRomSegment, kNoAlternatesOffset, 0);
    copy(kFont8x14Offset, kRomFont8x14, sizeof kRomFont8x14);
    copy(kFont8x8Offset, kRomFont8x8, sizeof kRomFont8x8);
    copy(kFont8x16Offset, kRomFont8x16, sizeof kRomFont8x16);
}

void VideoBios::SetMode(Machine& machine, uint8_t requested) {
    const uint8_t number = requested & 0x7F;
    const bool keep_memory = requested & 0x80;
    const auto found = ModeFor(machine.profile(), number, scan_lines_);
    if (!found) return;
    const AdapterProfile profile = machine.profile();
    Memory& memory = machine.memory();
    VideoAdapter& adapter = machine.adapter();

    adapter.mode = *found;
    const DisplayMode& mode = adapter.mode;
    adapter.sequencer = {};
    adapter.graphics = {};

    if (!keep_memory) {
        if (mode.graphics) {
            for (int p = 0; p < 4; ++p) std::fill_n(adapter.plane(p), VideoAdapter::kPlaneSize, 0);
        } else {
            for (uint32_t offset = 0; offset < kTextBufferBytes; offset += 2) {
                const uint32_t linear = Memory::Linear(mode.text_segment, 0) + offset;
                memory.Write(linear, kBlank);
                memory.Write(linear + 1, kDefaultAttribute);
            }
        }
    }
    LoadRomFont(machine, 0, mode.cell_height);

    // Two underline scan lines: above the cell's last line, or its last two in 8-line cells.
    const uint8_t end = static_cast<uint8_t>(mode.cell_height == 8 ? 7 : mode.cell_height - 2);
    const uint8_t start = static_cast<uint8_t>(end - 1);
    adapter.crtc.cursor_start = start;
    adapter.crtc.cursor_end = end;
    adapter.crtc.cursor_location = 0;

    const uint16_t page_size = mode.graphics ? 0x8000 : 0x1000;
    memory.Write(kBiosDataSegment, kBdaVideoMode, number);
    memory.WriteWord(kBiosDataSegment, kBdaColumns, static_cast<uint16_t>(mode.columns));
    memory.WriteWord(kBiosDataSegment, kBdaPageSize, page_size);
    memory.WriteWord(kBiosDataSegment, kBdaPageStart, 0);
    for (uint16_t i = 0; i < 16; ++i) {
        memory.Write(kBiosDataSegment, static_cast<uint16_t>(kBdaCursorPos + i), 0);
    }
    memory.WriteWord(kBiosDataSegment, kBdaCursorShape, static_cast<uint16_t>(start << 8 | end));
    memory.Write(kBiosDataSegment, kBdaActivePage, 0);
    memory.WriteWord(kBiosDataSegment, kBdaCrtcPort, mode.bios_mode == 7 ? 0x3B4 : 0x3D4);
    if (HasFontServices(profile)) {
        memory.Write(kBiosDataSegment, kBdaRowsLessOne, static_cast<uint8_t>(mode.rows - 1));
        memory.WriteWord(kBiosDataSegment, kBdaCharHeight, static_cast<uint16_t>(mode.cell_height));
    }
    if (IsEgaClass(profile)) {
        // 256 KiB of video memory; bit 1 a monochrome display; bit 7 the kept memory.
        const uint8_t info = static_cast<uint8_t>(0x60 | (IsMonochrome(profile) ? 0x02 : 0) |
                                                  (keep_memory ? 0x80 : 0));
        memory.Write(kBiosDataSegment, kBdaEgaInfo, info);
        memory.Write(kBiosDataSegment, kBdaEgaSwitches, static_cast<uint8_t>(EgaSwitches(profile)));
        const uint16_t graphics_font =
            mode.graphics ? FontOffset(mode.cell_height) : kFont8x8Offset;
        WriteVector(memory, kGraphicsFontVector, kVideoRomSegment, graphics_font);
    }
    if (IsVgaClass(profile)) {
        uint8_t flags = 0x01;  // VGA active
        if (scan_lines_ == ScanLines::k400) flags |= 0x10;
        if (scan_lines_ == ScanLines::k200) flags |= 0x80;
        memory.Write(kBiosDataSegment, kBdaVgaFlags, flags);
    }
    if (HasFontServices(profile)) {
        WriteVector(memory, kUpperFontVector, kVideoRomSegment,
                    static_cast<uint16_t>(kFont8x8Offset + 128 * 8));
    }
    // The mouse driver watches mode sets to fit its ranges to the new screen.
    if (machine.options().mouse) machine.mouse().OnModeSet(machine);
}

void VideoBios::Interrupt(Machine& machine, Registers& regs) {
    const AdapterProfile profile = machine.profile();
    Screen screen(machine);
    Memory& memory = machine.memory();
    switch (regs.ah()) {
        case 0x00:  // set mode
            SetMode(machine, regs.al());
            break;
        case 0x01: {  // cursor shape: CH start line (bit 5 hides), CL end line
            memory.WriteWord(kBiosDataSegment, kBdaCursorShape, regs.cx);
            auto& crtc = machine.adapter().crtc;
            const uint8_t start = regs.ch() & 0x3F, end = regs.cl() & 0x1F;
            crtc.cursor_start = start;
            crtc.cursor_end = end;
            break;
        }
        case 0x02:  // cursor position: BH page, DH row, DL column
            screen.SetCursor(regs.bh(), {regs.dh(), regs.dl()});
            break;
        case 0x03: {  // read cursor: DH,DL position of page BH, CH,CL shape
            const Cursor c = screen.cursor(regs.bh());
            regs.set_dh(c.row);
            regs.set_dl(c.col);
            regs.cx = memory.ReadWord(kBiosDataSegment, kBdaCursorShape);
            break;
        }
        case 0x06:  // scroll up: AL lines, BH fill, CH,CL top left, DH,DL bottom right
        case 0x07:  // scroll down
            screen.Scroll(regs.ah() == 0x06, regs.al(), regs.ch(), regs.cl(), regs.dh(), regs.dl(),
                          regs.bh());
            break;
        case 0x08: {  // read character and attribute at the cursor of page BH
            const Cursor c = screen.cursor(regs.bh());
            if (screen.graphics()) {
                regs.ax = screen.MatchGlyph(c.row, c.col);
            } else {
                regs.ax = screen.ReadCell(regs.bh(), c.row, c.col);
            }
            break;
        }
        case 0x09:    // write character AL and attribute BL, CX times, cursor stays
        case 0x0A: {  // write character AL only
            const Cursor c = screen.cursor(regs.bh());
            const int cells = screen.rows() * screen.columns();
            const int first = c.row * screen.columns() + c.col;
            for (int i = 0; i < regs.cx; ++i) {
                const int index = first + i;
                const int row = index / screen.columns(), col = index % screen.columns();
                if (screen.graphics()) {
                    if (index >= cells) break;
                    screen.DrawGlyph(row, col, regs.al(), regs.bl());
                } else {
                    if (!screen.CellOffset(regs.bh(), row, col)) break;
                    if (regs.ah() == 0x09) {
                        screen.WriteCell(regs.bh(), row, col, regs.al(), regs.bl());
                    } else {
                        screen.WriteChar(regs.bh(), row, col, regs.al());
                    }
                }
            }
            break;
        }
        case 0x0C:    // write pixel: AL colour (bit 7 XOR), CX column, DX row
        case 0x0D: {  // read pixel into AL
            const DisplayMode& mode = machine.adapter().mode;
            if (!mode.graphics || regs.cx >= mode.width || regs.dx >= mode.height) break;
            const std::size_t offset =
                static_cast<std::size_t>(regs.dx) * (mode.width / 8) + regs.cx / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (regs.cx & 7));
            auto& adapter = machine.adapter();
            if (regs.ah() == 0x0D) {
                uint8_t colour = 0;
                for (int p = 0; p < 4; ++p) {
                    if (adapter.plane(p)[offset] & bit)
                        colour = static_cast<uint8_t>(colour | 1 << p);
                }
                regs.set_al(colour);
                break;
            }
            for (int p = 0; p < 4; ++p) {
                uint8_t& byte = adapter.plane(p)[offset];
                const bool ink = (regs.al() >> p) & 1;
                if (regs.al() & 0x80) {
                    if (ink) byte ^= bit;
                } else {
                    byte = static_cast<uint8_t>(ink ? byte | bit : byte & ~bit);
                }
            }
            break;
        }
        case 0x0E: {  // teletype: AL character, BL colour in graphics modes
            const uint8_t page = screen.active_page();
            Cursor c = screen.cursor(page);
            auto line_feed = [&] {
                if (c.row + 1 < screen.rows()) {
                    ++c.row;
                    return;
                }
                // The new last row takes the attribute found at the cursor on the last row.
                const uint8_t fill =
                    screen.graphics() ? 0
                                      : static_cast<uint8_t>(
                                            screen.ReadCell(page, screen.rows() - 1, c.col) >> 8);
                screen.Scroll(true, 1, 0, 0, screen.rows() - 1, screen.columns() - 1, fill);
                c.row = static_cast<uint8_t>(screen.rows() - 1);
            };
            switch (regs.al()) {
                case 0x07:
                    ++bells_;
                    return;
                case 0x08:
                    if (c.col > 0) --c.col;
                    break;
                case 0x0A:
                    line_feed();
                    break;
                case 0x0D:
                    c.col = 0;
                    break;
                default:
                    if (screen.graphics()) {
                        screen.DrawGlyph(c.row, c.col, regs.al(), regs.bl() & 0x0F);
                    } else {
                        screen.WriteChar(page, c.row, c.col, regs.al());
                    }
                    if (++c.col >= screen.columns()) {
                        c.col = 0;
                        line_feed();
                    }
                    break;
            }
            screen.SetCursor(page, c);
            break;
        }
        case 0x0F:  // video state: AL mode, AH columns, BH active page
            regs.set_al(memory.Read(kBiosDataSegment, kBdaVideoMode));
            regs.set_ah(memory.Read(kBiosDataSegment, kBdaColumns));
            regs.set_bh(screen.active_page());
            break;
        case 0x11:
            if (HasFontServices(profile)) CharacterGenerator(machine, regs);
            break;
        case 0x12:  // alternate select
            if (!IsEgaClass(profile)) break;
            if (regs.bl() == 0x10) {  // EGA information
                regs.set_bh(IsMonochrome(profile) ? 1 : 0);
                regs.set_bl(0x03);  // 256 KiB
                regs.set_ch(0);     // feature bits
                regs.set_cl(static_cast<uint8_t>(EgaSwitches(profile)));
            } else if (regs.bl() == 0x30 && IsVgaClass(profile) && regs.al() <= 2) {
                scan_lines_ = static_cast<ScanLines>(regs.al());
                regs.set_al(0x12);
            }
            break;
        case 0x1A:  // display combination
            if (regs.al() > 1) break;
            if (profile == AdapterProfile::Vga || profile == AdapterProfile::VgaMono ||
                profile == AdapterProfile::Mcga) {
                if (regs.al() == 0) {
                    regs.bx = profile == AdapterProfile::Vga       ? 0x0008
                              : profile == AdapterProfile::VgaMono ? 0x0007
                                                                   : 0x000C;
                }
                regs.set_al(0x1A);
            }
            break;
        default:
            break;
    }
}

void VideoBios::CharacterGenerator(Machine& machine, Registers& regs) {
    Memory& memory = machine.memory();
    const int blocks = IsVgaClass(machine.profile()) ? VideoAdapter::kBlocks : 4;
    switch (regs.al()) {
        case 0x00: {  // user glyphs: ES:BP table, CX count, DX first code, BH bytes, BL block
            const int bytes = std::min<int>(regs.bh(), VideoAdapter::kGlyphBytes);
            const int block = regs.bl() % blocks;
            for (int i = 0; i < regs.cx && regs.dx + i < 256; ++i) {
                uint8_t* glyph = machine.adapter().glyph(block, regs.dx + i);
                const uint16_t source = static_cast<uint16_t>(regs.bp + i * regs.bh());
                for (int line = 0; line < bytes; ++line) {
                    glyph[line] = memory.Read(regs.es, static_cast<uint16_t>(source + line));
                }
            }
            break;
        }
        case 0x01:
            LoadRomFont(machine, regs.bl() % blocks, 14);
            break;
        case 0x02:
            LoadRomFont(machine, regs.bl() % blocks, 8);
            break;
        case 0x04:
            LoadRomFont(machine, regs.bl() % blocks, 16);
            break;
        case 0x03: {  // block select
            auto& sequencer = machine.adapter().sequencer;
            const uint8_t map = regs.bl() & (blocks == VideoAdapter::kBlocks ? 0x3F : 0x0F);
            sequencer.character_map = map;
            break;
        }
        case 0x30: {  // font information: ES:BP, CX bytes per character, DL rows less one
            uint16_t segment = kVideoRomSegment, offset = 0;
            switch (regs.bh()) {
                case 0:
                case 1: {
                    const uint16_t vector = regs.bh() == 0 ? kUpperFontVector : kGraphicsFontVector;
                    offset = memory.ReadWord(0, static_cast<uint16_t>(vector * 4));
                    segment = memory.ReadWord(0, static_cast<uint16_t>(vector * 4 + 2));
                    break;
                }
                case 2:
                    offset = kFont8x14Offset;
                    break;
                case 3:
                    offset = kFont8x8Offset;
                    break;
                case 4:
                    offset = kFont8x8Offset + 128 * 8;
                    break;
                case 6:
                    offset = kFont8x16Offset;
                    break;
                case 5:
                case 7:
                    offset = kNoAlternatesOffset;
                    break;
                default:
                    return;
            }
            regs.es = segment;
            regs.bp = offset;
            regs.cx = memory.ReadWord(kBiosDataSegment, kBdaCharHeight);
            regs.set_dl(memory.Read(kBiosDataSegment, kBdaRowsLessOne));
            break;
        }
        default:
            break;
    }
}

}  // namespace pc

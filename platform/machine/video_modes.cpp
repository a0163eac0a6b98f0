// The video BIOS's modes (AH=00h): which modes each adapter has, and what a mode set does.
#include <algorithm>
#include <optional>

#include "platform/machine/interrupt_table.h"
#include "platform/machine/machine.h"
#include "platform/machine/video_bios.h"
#include "platform/machine/video_screen.h"
#include "platform/seam/bios_data.h"

namespace pc {

namespace {

constexpr uint8_t kColourText = 0x03;  // 80x25 text, colour
constexpr uint8_t kMonoText = 0x07;    // 80x25 text, monochrome (CRTC at 3B4h, text at B000h)
constexpr uint8_t kPlanar = 0x10;      // 640x350 in 16 colours, four planes at A000h

constexpr uint8_t kDefaultAttribute = 0x07;

using Lines = std::optional<VideoBios::ScanLines>;
constexpr Lines kAnyLines = std::nullopt;
constexpr Lines k200 = VideoBios::ScanLines::k200;
constexpr Lines k350 = VideoBios::ScanLines::k350;
constexpr Lines k400 = VideoBios::ScanLines::k400;

// A mode of a profile, in 80x25 cells of cell_width x cell_height pixels. `lines` is the scan
// line choice of AH=12h BL=30h that the row needs (a VGA's text modes); kAnyLines for the rest.
struct ModeRow {
    AdapterProfile profile;
    uint8_t bios_mode;
    Lines lines;
    int cell_width;
    int cell_height;
    int frames_per_second;
};

// A VGA drives every mode whatever display is attached; mode 7 is the one a monochrome display
// powers on in. The graphics mode has 8x14 cells on every adapter.
// clang-format off
constexpr ModeRow kModes[] = {
    // profile                  mode         lines       cell    Hz
    {AdapterProfile::Vga,      kColourText, k400,       9, 16,  70},
    {AdapterProfile::Vga,      kColourText, k350,       9, 14,  70},
    {AdapterProfile::Vga,      kColourText, k200,       8,  8,  70},
    {AdapterProfile::Vga,      kPlanar,     kAnyLines,  8, 14,  70},
    {AdapterProfile::VgaMono,  kColourText, k400,       9, 16,  70},
    {AdapterProfile::VgaMono,  kColourText, k350,       9, 14,  70},
    {AdapterProfile::VgaMono,  kColourText, k200,       8,  8,  70},
    {AdapterProfile::VgaMono,  kMonoText,   k400,       9, 16,  70},
    {AdapterProfile::VgaMono,  kMonoText,   kAnyLines,  9, 14,  70},
    {AdapterProfile::VgaMono,  kPlanar,     kAnyLines,  8, 14,  70},
    {AdapterProfile::Ega,      kColourText, kAnyLines,  8, 14,  60},
    {AdapterProfile::Ega,      kPlanar,     kAnyLines,  8, 14,  60},
    {AdapterProfile::EgaMono,  kMonoText,   kAnyLines,  9, 14,  50},
    {AdapterProfile::Mcga,     kColourText, kAnyLines,  8, 16,  70},
    {AdapterProfile::Cga,      kColourText, kAnyLines,  8,  8,  60},
    {AdapterProfile::Hercules, kMonoText,   kAnyLines,  9, 14,  50},
    {AdapterProfile::Mda,      kMonoText,   kAnyLines,  9, 14,  50},
};
// clang-format on

// The first row that fits: the profile has the mode, at these scan lines.
std::optional<DisplayMode> ModeFor(AdapterProfile profile, uint8_t bios_mode,
                                   VideoBios::ScanLines lines) {
    for (const ModeRow& row : kModes) {
        if (row.profile != profile || row.bios_mode != bios_mode) continue;
        if (row.lines && *row.lines != lines) continue;
        DisplayMode m;
        m.bios_mode = bios_mode;
        m.graphics = bios_mode == kPlanar;
        m.columns = 80;
        m.rows = 25;
        m.cell_width = row.cell_width;
        m.cell_height = row.cell_height;
        m.width = m.columns * row.cell_width;
        m.height = m.rows * row.cell_height;
        m.text_segment = bios_mode == kMonoText ? kMonoTextSegment : kColourTextSegment;
        m.frames_per_second = row.frames_per_second;
        return VideoBios::WithGeometry(m);
    }
    return std::nullopt;
}

}  // namespace

DisplayMode VideoBios::WithGeometry(DisplayMode mode) {
    constexpr int kMouseWidth = 640;         // driver pixels across, whatever the mode
    constexpr int kMouseTextCellHeight = 8;  // driver pixels a text row, whatever the font
    constexpr int kMaxPlanarRows = VideoAdapter::kPlaneSize / VideoAdapter::kPlaneBytesPerRow;
    ScreenGeometry& g = mode.geometry;
    g = {};
    g.graphics = mode.graphics;
    g.columns = std::clamp(mode.columns, 1, ScreenGeometry::kMaxColumns);
    g.rows = std::clamp(mode.rows, 1, ScreenGeometry::kMaxRows);
    g.mouse_width = kMouseWidth;
    if (mode.graphics) {
        g.width = std::clamp(mode.width / 8, 1, VideoAdapter::kPlaneBytesPerRow) * 8;
        g.height = std::clamp(mode.height, 1, kMaxPlanarRows);
        g.cell_width = 8;
        g.cell_height = std::max(mode.cell_height, 1);
        g.mouse_cell_width = 8;
        g.mouse_cell_height = g.cell_height;
        g.mouse_height = std::max(mode.height, 1);
    } else {
        g.cell_width = mode.cell_width >= 9 ? 9 : 8;
        g.cell_height = std::clamp(mode.cell_height, 1, VideoAdapter::kGlyphBytes);
        g.width = g.columns * g.cell_width;
        g.height = g.rows * g.cell_height;
        g.mouse_cell_width = std::max(kMouseWidth / g.columns, 1);
        g.mouse_cell_height = kMouseTextCellHeight;
        g.mouse_height = g.rows * kMouseTextCellHeight;
    }
    return mode;
}

void VideoBios::SetMode(Machine& machine, uint8_t requested) {
    const uint8_t number = requested & 0x7F;
    const bool keep_memory = requested & 0x80;
    const auto found = ModeFor(machine.profile(), number, scan_lines_);
    if (!found) return;
    VideoAdapter& adapter = machine.adapter();
    adapter.mode = *found;
    adapter.ResetPlanarRegisters();
    if (!keep_memory) ClearVideoMemory(machine);
    LoadRomFont(machine, 0, adapter.mode.cell_height);
    adapter.KeepStartGlyphs();
    machine.ResetWriteCounts();

    // Two underline scan lines: above the cell's last line, or its last two in 8-line cells.
    const int height = adapter.mode.cell_height;
    const uint8_t end = static_cast<uint8_t>(height == 8 ? 7 : height - 2);
    adapter.crtc.cursor_start = static_cast<uint8_t>(end - 1);
    adapter.crtc.cursor_end = end;
    adapter.crtc.start_address = 0;  // page 0 shown
    adapter.crtc.cursor_location = 0;

    SetModeData(machine, keep_memory);
    // The mouse driver watches mode sets to fit its ranges to the new screen.
    if (machine.options().mouse) machine.mouse().OnModeSet(machine);
}

// Planes to colour 0, or text memory to blanks in light grey on black.
void VideoBios::ClearVideoMemory(Machine& machine) {
    VideoAdapter& adapter = machine.adapter();
    const DisplayMode& mode = adapter.mode;
    if (mode.graphics) {
        adapter.ClearPlanes();
        return;
    }
    machine.memory().FillWords(Memory::Linear(mode.text_segment, 0),
                               BiosScreen::kTextBufferBytes / 2,
                               static_cast<uint16_t>(BiosScreen::kBlank | kDefaultAttribute << 8));
}

// The BIOS data area and the font vectors as the new mode has them.
void VideoBios::SetModeData(Machine& machine, bool kept_memory) {
    const AdapterProfile profile = machine.profile();
    const VideoAdapter& adapter = machine.adapter();
    const DisplayMode& mode = adapter.mode;
    Memory& memory = machine.memory();
    const uint16_t page_size = mode.graphics ? 0x8000 : 0x1000;
    memory.Write(kBiosDataSegment, kBdaVideoMode, mode.bios_mode);
    memory.WriteWord(kBiosDataSegment, kBdaColumns, static_cast<uint16_t>(mode.columns));
    memory.WriteWord(kBiosDataSegment, kBdaPageSize, page_size);
    memory.WriteWord(kBiosDataSegment, kBdaPageStart, 0);
    for (uint16_t i = 0; i < 16; ++i) {
        memory.Write(kBiosDataSegment, static_cast<uint16_t>(kBdaCursorPos + i), 0);
    }
    memory.WriteWord(
        kBiosDataSegment, kBdaCursorShape,
        static_cast<uint16_t>(adapter.crtc.cursor_start << 8 | adapter.crtc.cursor_end));
    memory.Write(kBiosDataSegment, kBdaActivePage, 0);
    memory.WriteWord(kBiosDataSegment, kBdaCrtcPort,
                     mode.bios_mode == kMonoText ? VideoAdapter::Port::kMonoCrtcIndex
                                                 : VideoAdapter::Port::kColourCrtcIndex);
    if (TraitsOf(profile).font_services) {
        memory.Write(kBiosDataSegment, kBdaRowsLessOne, static_cast<uint8_t>(mode.rows - 1));
        memory.WriteWord(kBiosDataSegment, kBdaCharHeight, static_cast<uint16_t>(mode.cell_height));
    }
    if (IsEgaClass(profile)) {
        // 256 KiB of video memory; bit 1 a monochrome display; bit 7 the kept memory.
        const uint8_t info = static_cast<uint8_t>(0x60 | (IsMonochrome(profile) ? 0x02 : 0) |
                                                  (kept_memory ? 0x80 : 0));
        memory.Write(kBiosDataSegment, kBdaEgaInfo, info);
        memory.Write(kBiosDataSegment, kBdaEgaSwitches, TraitsOf(profile).ega_switches);
        const uint16_t graphics_font =
            mode.graphics ? RomFontOffset(mode.cell_height) : kFont8x8Offset;
        WriteVector(memory, kGraphicsFontVector, {kVideoRomSegment, graphics_font});
    }
    if (IsVgaClass(profile)) {
        uint8_t flags = 0x01;  // VGA active
        if (scan_lines_ == ScanLines::k400) flags |= 0x10;
        if (scan_lines_ == ScanLines::k200) flags |= 0x80;
        memory.Write(kBiosDataSegment, kBdaVgaFlags, flags);
    }
    if (TraitsOf(profile).font_services) {
        WriteVector(memory, kUpperFontVector,
                    {kVideoRomSegment, static_cast<uint16_t>(kFont8x8Offset + 128 * 8)});
    }
}

}  // namespace pc

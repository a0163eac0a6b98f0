/*
 * Carries out port reads and writes on the sequencer, graphics controller and CRTC registers, and
 * resets, clears and hands out the plane and glyph memory. An index port write only selects a
 * register, and the next data port access acts on that selection, so the index has to come first.
 * Changes to planes and glyphs are stamped from one rising counter, generation_, so a watcher that
 * remembers a number can tell what was touched after it. Sequencer and CRTC writes take no stamp,
 * which leaves a watcher to compare those registers by value.
 */
#include "platform/machine/video_adapter.h"

#include <algorithm>
#include <cstddef>

namespace pc {

namespace {

// The halves of a register pair.
void SetHigh(uint16_t& pair, uint8_t value) {
    // Keeps the other half, so the two bytes may arrive in either order: 0x07 high and 0xD0 low
    // make 0x07D0.
    pair = static_cast<uint16_t>((pair & 0x00FF) | value << 8);
}
void SetLow(uint16_t& pair, uint8_t value) {
    pair = static_cast<uint16_t>((pair & 0xFF00) | value);
}

}  // namespace

VideoAdapter::VideoAdapter() {
    Reset();
}

// The counter is raised, not restarted, so a number remembered from before the reset still
// compares as older. Both glyph tables end up blank.
void VideoAdapter::Reset() {
    // Fresh zero pages: a program touches only the planes and glyphs it writes. The planes count
    // as cleared, so that a mode set touches only the lines written since.
    planes_ = ZeroedBytes(4 * static_cast<std::size_t>(kPlaneSize));
    latches_ = 0;
    latched_offset_ = kNotLatched;
    character_generator_ = ZeroedBytes(static_cast<std::size_t>(kBlocks) * 256 * kGlyphBytes);
    start_glyphs_ = ZeroedBytes(static_cast<std::size_t>(256) * kGlyphBytes);
    ResetPlanarRegisters();
    crtc = {};
    mode = {};
    // One new number for all: with planes_stamp_ equal to cleared_stamp_, and line stamps left
    // from before the reset lower than both, the next ClearPlanes finds nothing to clear.
    planes_stamp_ = glyphs_stamp_ = cleared_stamp_ = reset_stamp_ = ++generation_;
    block_stamps_.fill(reset_stamp_);
}

void VideoAdapter::KeepStartGlyphs() {
    // Takes the first 256 glyphs, as many as start_glyphs_ holds. Reset blanks the copy, so it has
    // to be taken again once glyphs are loaded after one.
    std::copy_n(character_generator_.data(), start_glyphs_.size(), start_glyphs_.data());
}

// Reading changes no state. An index without a case reads as 0, while a port that is not handled
// reads as 0xFF, as on a PC bus where no device answers.
uint8_t VideoAdapter::ReadPort(uint16_t port) {
    using G = GraphicsController;
    switch (port) {
        case Port::kSequencerIndex:
            return sequencer.index;
        case Port::kSequencerData:
            switch (sequencer.index) {
                case Sequencer::kMapMask:
                    return sequencer.map_mask;
                case Sequencer::kCharacterMap:
                    return sequencer.character_map;
                case Sequencer::kMemoryMode:
                    return sequencer.memory_mode;
                default:
                    return 0;
            }
        case Port::kGraphicsIndex:
            return graphics_.index;
        case Port::kGraphicsData:
            switch (graphics_.index) {
                case G::kSetReset:
                    return graphics_.set_reset;
                case G::kEnableSetReset:
                    return graphics_.enable_set_reset;
                case G::kColourCompare:
                    return graphics_.colour_compare;
                case G::kDataRotate:
                    return graphics_.data_rotate;
                case G::kReadMapSelect:
                    return graphics_.read_map_select;
                case G::kMode:
                    return graphics_.mode;
                case G::kMiscellaneous:
                    return graphics_.miscellaneous;
                case G::kColourDontCare:
                    return graphics_.colour_dont_care;
                case G::kBitMask:
                    return graphics_.bit_mask;
                default:
                    return 0;
            }
        // The mono and colour port pairs reach the same CRTC state, whatever the mode.
        case Port::kMonoCrtcIndex:
        case Port::kColourCrtcIndex:
            return crtc.index;
        case Port::kMonoCrtcData:
        case Port::kColourCrtcData:
            switch (crtc.index) {
                case Crtc::kCursorStart:
                    return crtc.cursor_start;
                case Crtc::kCursorEnd:
                    return crtc.cursor_end;
                case Crtc::kStartAddressHigh:
                    return static_cast<uint8_t>(crtc.start_address >> 8);
                case Crtc::kStartAddressLow:
                    return static_cast<uint8_t>(crtc.start_address);
                case Crtc::kCursorLocationHigh:
                    return static_cast<uint8_t>(crtc.cursor_location >> 8);
                case Crtc::kCursorLocationLow:
                    return static_cast<uint8_t>(crtc.cursor_location);
                default:
                    return 0;
            }
        default:
            return 0xFF;
    }
}

void VideoAdapter::WritePort(uint16_t port, uint8_t value) {
    switch (port) {
        case Port::kSequencerIndex:
            sequencer.index = value;
            break;
        case Port::kSequencerData:
            WriteSequencer(sequencer.index, value);
            break;
        case Port::kGraphicsIndex:
            graphics_.index = value;
            break;
        case Port::kGraphicsData:
            WriteGraphics(graphics_.index, value);
            break;
        case Port::kMonoCrtcIndex:
        case Port::kColourCrtcIndex:
            crtc.index = value;
            break;
        case Port::kMonoCrtcData:
        case Port::kColourCrtcData:
            WriteCrtc(crtc.index, value);
            break;
        default:
            break;
    }
}

// Does the work of a 16-bit OUT to an index port: the low byte selects the register and the high
// byte is its data.
void VideoAdapter::WriteIndexed(uint16_t index_port, uint8_t index, uint8_t value) {
    switch (index_port) {
        case Port::kSequencerIndex:
            sequencer.index = index;
            WriteSequencer(index, value);
            break;
        case Port::kGraphicsIndex:
            WriteGraphicsIndexed(index, value);
            break;
        case Port::kMonoCrtcIndex:
        case Port::kColourCrtcIndex:
            crtc.index = index;
            WriteCrtc(index, value);
            break;
        default:
            // Other ports get two plain byte writes, lower port first, so an index would be in
            // place before its data.
            WritePort(index_port, index);
            WritePort(static_cast<uint16_t>(index_port + 1), value);
            break;
    }
}

void VideoAdapter::WriteSequencer(uint8_t index, uint8_t value) {
    switch (index) {
        case Sequencer::kMapMask:
            sequencer.map_mask = value & Sequencer::kMapMaskBits;
            break;
        case Sequencer::kCharacterMap:
            sequencer.character_map = value & Sequencer::kCharacterMapBits;
            break;
        case Sequencer::kMemoryMode:
            sequencer.memory_mode = value & Sequencer::kMemoryModeBits;
            break;
        default:
            break;
    }
}

// Keeps two forms in step: graphics_ holds what a port read returns, pipeline_ the same setting
// decoded. Changing one alone would make them disagree. kMode and kBitMask have no case here, so a
// call with either changes nothing.
void VideoAdapter::WriteGraphicsSetup(uint8_t index, uint8_t value) {
    using G = GraphicsController;
    switch (index) {
        case G::kSetReset:
            graphics_.set_reset = value & G::kColourBits;
            pipeline_.set_reset = planar::ExpandColour(value);
            break;
        case G::kEnableSetReset:
            graphics_.enable_set_reset = value & G::kColourBits;
            pipeline_.set_reset_enabled = planar::ExpandColour(value);
            break;
        case G::kColourCompare:
            graphics_.colour_compare = value & G::kColourBits;
            break;
        case G::kDataRotate:
            graphics_.data_rotate = value & G::kDataRotateBits;
            // One register feeds two fields. In the VGA layout the count is bits 0-2 and the
            // function bits 3-4, so 0x0B gives rotate 3 and function 1.
            pipeline_.rotate = value & G::kRotateCountBits;
            pipeline_.function =
                static_cast<uint8_t>((value & G::kFunctionBits) >> G::kFunctionShift);
            break;
        case G::kReadMapSelect:
            graphics_.read_map_select = value & G::kReadMapBits;
            break;
        case G::kMiscellaneous:
            graphics_.miscellaneous = value & G::kColourBits;
            break;
        case G::kColourDontCare:
            graphics_.colour_dont_care = value & G::kColourBits;
            break;
        default:
            break;
    }
}

// An address changes one half at a time, so a mixed value exists between the two writes: going
// from 0x0000 to 0x07D0, high byte first, passes through 0x0700.
void VideoAdapter::WriteCrtc(uint8_t index, uint8_t value) {
    switch (index) {
        case Crtc::kCursorStart:
            crtc.cursor_start = value & Crtc::kCursorStartBits;
            break;
        case Crtc::kCursorEnd:
            crtc.cursor_end = value & Crtc::kCursorLineBits;
            break;
        case Crtc::kStartAddressHigh:
            SetHigh(crtc.start_address, value);
            break;
        case Crtc::kStartAddressLow:
            SetLow(crtc.start_address, value);
            break;
        case Crtc::kCursorLocationHigh:
            SetHigh(crtc.cursor_location, value);
            break;
        case Crtc::kCursorLocationLow:
            SetLow(crtc.cursor_location, value);
            break;
        default:
            break;
    }
}

// pipeline_ is derived from graphics_, so both return to their defaults together. The CRTC, the
// planes and the latches are left alone.
void VideoAdapter::ResetPlanarRegisters() {
    sequencer = {};
    graphics_ = {};
    pipeline_ = {};
}

// The planes were all 0 at the last clear, and every write since stamped its line.
void VideoAdapter::ClearPlanes() {
    if (planes_stamp_ > cleared_stamp_) {
        // Taken whole, the planes may have changed anywhere: fresh zero pages, as at a reset,
        // so that the clear writes none of the 256 KiB.
        planes_ = ZeroedBytes(planes_.size());
    } else {
        for (int row = 0; row < kPlaneRows; ++row) {
            // With the last clear at 42, a line stamped 45 is zeroed and one stamped 40 is still 0
            // and skipped.
            if (row_stamps_[static_cast<size_t>(row)] > cleared_stamp_) ClearPlaneRow(row);
        }
    }
    // The new planes_stamp_ makes a watcher compare every line, including those zeroed without a
    // line stamp. Keeping cleared_stamp_ equal to it lets the next clear go line by line again.
    planes_stamp_ = cleared_stamp_ = ++generation_;
    latched_offset_ = kNotLatched;
}

void VideoAdapter::ClearPlaneRow(int row) {
    const int start = row * kPlaneBytesPerRow;
    const int bytes = std::min(kPlaneBytesPerRow, kPlaneSize - start);
    for (int p = 0; p < 4; ++p) std::fill_n(planes_.begin() + p * kPlaneSize + start, bytes, 0);
}

// The stamp is taken when the pointer is handed out, before the caller writes. Writes made through
// a kept pointer after a watcher has looked go unnoticed, so ask again for each change. Only this
// block is stamped, so writes must not run on into the next.
uint8_t* VideoAdapter::WritableGlyph(int block, int code) {
    glyphs_stamp_ = block_stamps_[static_cast<size_t>(block & (kBlocks - 1))] = ++generation_;
    return character_generator_.data() + GlyphOffset(block, code);
}

}  // namespace pc

// The inspector's panel as a picture, for a front-end that draws pixels: its text in the font the
// mode set loaded, the cell's glyph drawn large, the redefined glyphs as a strip with the one the
// mouse cursor shows marked.
#pragma once

#include "frontend/common/spot_facts.h"
#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"

namespace front {

// Characters across the panel, and its width at scale 1.
constexpr int kPanelColumns = 32;
constexpr int kPanelPad = 4;
constexpr int kPanelWidth = 2 * kPanelPad + kPanelColumns * 8;

// The panel at `scale` (each of its pixels scale x scale), at least `min_height` pixels high; its
// text drawn with the glyphs of `machine`'s mode set (never the program's own). On the cell under
// the mouse's text cursor, the glyph as the cursor shows it stands beside the cell's own.
pc::Frame PanelPicture(const pc::MachineHandle& machine, const Inspection& facts, int scale,
                       int min_height = 0);

}  // namespace front

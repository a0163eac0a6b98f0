// The mouse section: the explanation, the mouse check, the quadrant grid and the cursor gallery.
#pragma once

#include <cstdint>

namespace demo {

void MouseDemo();
void DrawMouseGrid();
void ShowMouseInfo(const int16_t& Buttons, const int16_t& Col, const int16_t& Row);
void WaitButtonsUp();

}  // namespace demo

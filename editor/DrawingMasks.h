#pragma once

// Escape: with allFlags (Shift held) every face is drawn with every flag bit set; otherwise
// drawing switches between wireframe only and normal drawing.
void toggleDrawingMasks(bool allFlags);

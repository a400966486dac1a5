#pragma once

#include <cstdint>

class Cdd;
class CdisplayViews;

// The display device: null before the engine start and after the engine stop.
extern Cdd* g_dd;

// The 3D engine's life in the editor: the pipeline, the display device and the renderer are made
// at start-up, sized to the largest view, and released at shut-down.

// Command-line options, each a case-sensitive substring of the whole command line.
extern int32_t g_optD3d;         // "-d3d"
extern int32_t g_optVocal;       // "-vocal"
extern int32_t g_optForceFixed;  // "-forcefixed": the back buffer stays within 640 x 480

// "-d3d" asked for OpenGL, which is not there: the software renderer draws, and the user is told
// once, with this text.
// UTF-8.
inline constexpr const char* kNoOpenGl =
    "-d3d : OpenGL 3.3 n'est pas disponible ici ; les vues sont dessin\u00e9es par le moteur "
    "logiciel.";
bool softwareStandsIn();

// 1 when the engine started. The current mode is set beforehand. The display device is made for
// the Modeler's view among the views given; without them it belongs to no window.
int startEngine(const CdisplayViews* views);
int initEngine(const CdisplayViews* views = nullptr);
// Safe to call any number of times.
void stopEngine();
void engineStartHook();
// Every bank unmapped and every renderer texture freed: banks load again from their files.
void resetBankCache();
// Sizes the one back buffer to the largest of the views it serves; without any it keeps its size.
void resizeDisplay(const CdisplayViews& views);

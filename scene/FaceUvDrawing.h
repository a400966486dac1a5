#pragma once

class CsceneModel;

// The Texture view's polygons of the model it is handed, a texel c drawn at pixel
// trunc(scale * c): the Texture window's face with its corner markers, the face shown before it
// (darker, only on the bank the view shows), and the other textured faces of that bank in grey.
class CfaceUvDrawing {
public:
    CfaceUvDrawing(const CsceneModel& model, int shownBank) : model_(model), bank_(shownBank) {}

    void drawFaceUv(int scale) const;
    void drawPreviousFaceUv(int scale) const;
    void drawOtherFacesUv(int scale) const;

private:
    const CsceneModel& model_;
    int bank_;
};

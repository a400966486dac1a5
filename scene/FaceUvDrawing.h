#pragma once

class CsceneModel;

// The Texture view's polygons of the model it is handed, a texel c drawn at pixel
// trunc(scale * c): the Texture window's face with its corner markers, the face shown before it
// (darker, only on the window's bank), and the other textured faces of the window's bank in grey.
class CfaceUvDrawing {
public:
    explicit CfaceUvDrawing(const CsceneModel& model) : model_(model) {}

    void drawFaceUv(int scale) const;
    void drawPreviousFaceUv(int scale) const;
    void drawOtherFacesUv(int scale) const;

private:
    const CsceneModel& model_;
};

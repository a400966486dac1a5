#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Text drawn over the back buffer: the overlay lines of the views. Colours are RGB bytes.
namespace platform {

class TextContext {
public:
    enum class Background { transparent, opaque };

    virtual ~TextContext() = default;
    virtual void setBackgroundMode(Background mode) = 0;
    virtual void setTextColour(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setBackgroundColour(uint8_t r, uint8_t g, uint8_t b) = 0;
    // Text is bytes in the Windows-1252 code page.
    virtual void textOut(int x, int y, const std::string& text) = 0;
    virtual int fontHeight() const = 0;
};

// What a recording context saw (tests, headless runs).
struct RecordedText {
    int x, y;
    std::string text;
    uint8_t r, g, b;
    bool opaque;
};

class RecordingTextContext : public TextContext {
public:
    void setBackgroundMode(Background mode) override { opaque_ = mode == Background::opaque; }
    void setTextColour(uint8_t r, uint8_t g, uint8_t b) override { r_ = r, g_ = g, b_ = b; }
    void setBackgroundColour(uint8_t, uint8_t, uint8_t) override {}
    void textOut(int x, int y, const std::string& text) override {
        texts.push_back({x, y, text, r_, g_, b_, opaque_});
    }
    int fontHeight() const override { return 16; }

    std::vector<RecordedText> texts;

private:
    uint8_t r_ = 0, g_ = 0, b_ = 0;
    bool opaque_ = true;
};

// Makes the text context over a 5-6-5 back buffer. The editor installs a factory that draws;
// without one a RecordingTextContext is made.
using TextContextFactory = std::unique_ptr<TextContext> (*)(uint16_t* pixels, int width, int height,
                                                            int pitchBytes);
std::unique_ptr<TextContext> makeTextContext(uint16_t* pixels, int width, int height,
                                             int pitchBytes);
void setTextContextFactory(TextContextFactory factory);

}  // namespace platform

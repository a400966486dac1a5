/*
 * Draws screen-space triangles, lines and points with OpenGL into an off-screen framebuffer and
 * reads the picture back as 16-bit 5-6-5 pixels. createTarget makes the framebuffer, attachDepth
 * may add a depth buffer, and startDrawing compiles the shaders and describes the vertices;
 * without a program, flush throws the gathered vertices away. drawPrimitive only appends to
 * batch_, and flush turns states_ into OpenGL state and draws what has gathered. The context may
 * be shared with other devices, so it is made current before OpenGL is called, and old errors are
 * drained before a step whose failure is to be reported.
 */
#include "platform/qt/GlDevice.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

// Screen positions in pixels, pixel centres at whole numbers: half a pixel from where OpenGL has
// them. Rows are kept as they come, so that reading back gives row 0 first. Colours are
// interpolated linearly on the screen, texture coordinates over 1/z.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec4 specular;
layout(location = 3) in vec2 uv;
uniform vec2 toClip;
noperspective out vec4 vDiffuse;
noperspective out vec4 vSpecular;
noperspective out vec3 vTexture;
void main() {
    gl_Position = vec4((position.xy + 0.5) * toClip - 1.0, position.z * 2.0 - 1.0, 1.0);
    vDiffuse = diffuse;
    vSpecular = specular;
    vTexture = vec3(uv * position.w, position.w);
}
)";

// The texture modulates the diffuse colour and alpha; only texel 0 is black (every other one has
// its lowest blue bit set), and it is dropped when the colour key is on; the specular colour is
// added; the fog mixes the fog colour in by the specular alpha; dithering spreads the steps of
// the 5-6-5 picture that is read back: each channel goes to a whole step of it by a threshold
// within the step, so that a colour already on a step stays there.
constexpr const char* kFragmentShader = R"(#version 330 core
noperspective in vec4 vDiffuse;
noperspective in vec4 vSpecular;
noperspective in vec3 vTexture;
uniform sampler2D image;
uniform bool textured;
uniform bool colourKey;
uniform bool specular;
uniform bool fog;
uniform vec3 fogColour;
uniform bool dither;
out vec4 colour;
const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
void main() {
    vec4 c = vDiffuse;
    if (textured) {
        vec4 texel = texture(image, vTexture.xy / vTexture.z);
        if (colourKey && all(lessThan(texel.rgb, vec3(1.0 / 128.0)))) discard;
        c *= texel;
    }
    if (specular) c.rgb = min(c.rgb + vSpecular.rgb, vec3(1.0));
    if (fog) c.rgb = mix(fogColour, c.rgb, vSpecular.a);
    if (dither) {
        ivec2 p = ivec2(gl_FragCoord.xy) & 3;
        vec3 steps = vec3(8.0, 4.0, 8.0);
        vec3 threshold = (kBayer[p.y * 4 + p.x] + 0.5) / 16.0 * steps;
        c.rgb = min(floor((c.rgb * 255.0 + threshold) / steps) * steps, vec3(255.0)) / 255.0;
    }
    colour = c;
}
)";

// A texture format as the caller names it, beside the internal format, layout and type that
// glTexImage2D takes for the same bits.
struct GlFormat {
    PixelFormat3d format;
    GLenum internal, layout, type;
};
// The four masks of a row pick out red, green, blue and alpha, and must agree with the OpenGL
// layout beside them. In the second row 0xF00F is opaque blue: the _REV types put the first
// component, blue in GL_BGRA, in the lowest bits. The first row has no alpha bits, so its texels
// are sampled with alpha 1.
const GlFormat kFormats[] = {
    {{16, 0xF800, 0x07E0, 0x001F, 0}, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {{16, 0x0F00, 0x00F0, 0x000F, 0xF000}, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {{16, 0x7C00, 0x03E0, 0x001F, 0x8000}, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
};

// An unlisted value counts as one, which is also how blendOne gets its factor.
GLenum blendFactor(uint32_t value) {
    switch (value) {
        case state3d::blendZero:
            return GL_ZERO;
        case state3d::blendSrcAlpha:
            return GL_SRC_ALPHA;
        case state3d::blendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

// Anything but nearest is linear. Neither result is a mipmap filter, as the textures have a single
// level.
GLint filter(uint32_t value) {
    return value == state3d::filterNearest ? GL_NEAREST : GL_LINEAR;
}

// Batches are sent before they grow past this many vertices.
constexpr size_t kBatchVertices = 1 << 16;

}  // namespace

// Makes no OpenGL call, but context.gl must already be set. The states not named here start at
// zero, which leaves blending, fog, specular, colour key, dithering and texturing off.
GlDevice::GlDevice(GlContext& context, int width, int height)
    : c_(context), gl_(*context.gl), width_(width), height_(height) {
    states_[size_t(RenderState::shadeMode)] = state3d::shadeGouraud;
    states_[size_t(RenderState::fillMode)] = state3d::fillSolid;
    states_[size_t(RenderState::zWriteEnable)] = 1;
    // One times the new colour plus zero times the old replaces the pixel, so switching blending
    // on before the factors are chosen changes nothing.
    states_[size_t(RenderState::srcBlend)] = state3d::blendOne;
    states_[size_t(RenderState::destBlend)] = state3d::blendZero;
    states_[size_t(RenderState::textureMag)] = state3d::filterLinear;
    states_[size_t(RenderState::textureMin)] = state3d::filterLinear;
    states_[size_t(RenderState::zFunc)] = state3d::compareLessEqual;
    batch_.reserve(4096);
}

// The context is held by reference and must outlive the device. Vertices still waiting in the
// batch are dropped undrawn.
GlDevice::~GlDevice() {
    c_.makeCurrent();
    for (GLuint texture : textures_) gl_.glDeleteTextures(1, &texture);
    if (sampler_) gl_.glDeleteSamplers(1, &sampler_);
    if (buffer_) gl_.glDeleteBuffers(1, &buffer_);
    if (vertexArray_) gl_.glDeleteVertexArrays(1, &vertexArray_);
    if (program_) gl_.glDeleteProgram(program_);
    if (framebuffer_) gl_.glDeleteFramebuffers(1, &framebuffer_);
    // OpenGL ignores the name 0 here, so a depth buffer that was not attached needs no test.
    const GLuint buffers[2] = {colour_, depth_};
    gl_.glDeleteRenderbuffers(2, buffers);
}

// Keeps the first error and reads on until OpenGL has none left, since glGetError hands out one at
// a time. Called with its result ignored, it wipes out older errors so that the next call tells
// only of the steps in between.
uint32_t GlDevice::error() {
    uint32_t result = result3d::ok;
    for (GLenum e = gl_.glGetError(); e != GL_NO_ERROR; e = gl_.glGetError()) {
        if (result == result3d::ok)
            result = e == GL_OUT_OF_MEMORY ? result3d::outOfVideoMemory : result3d::generic;
    }
    return result;
}

// Must come before anything is drawn, as the other methods bind framebuffer_. After a failure the
// names made so far stay in the members, and the destructor deletes them.
uint32_t GlDevice::createTarget() {
    c_.makeCurrent();
    error();
    gl_.glGenFramebuffers(1, &framebuffer_);
    gl_.glGenRenderbuffers(1, &colour_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    if (const uint32_t result = error()) return result;
    // Storage can be granted without an error and the framebuffer still be unusable, so
    // completeness is asked for separately.
    return gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE
               ? result3d::ok
               : result3d::outOfVideoMemory;
}

// Takes 16 or 24 bits. On failure depth_ is 0 again, which applyStates and clear read as having no
// depth buffer, so the device can go on drawing without one.
uint32_t GlDevice::attachDepth(int bits) {
    c_.makeCurrent();
    // What has gathered was asked for before there was a depth buffer, so it is drawn before the
    // depth test can apply to it.
    flush();
    GLenum format;
    switch (bits) {
        case 16:
            format = GL_DEPTH_COMPONENT16;
            break;
        case 24:
            format = GL_DEPTH_COMPONENT24;
            break;
        default:
            return result3d::unsupported;
    }
    error();
    gl_.glGenRenderbuffers(1, &depth_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, format, width_, height_);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    uint32_t result = error();
    if (!result && gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        result = result3d::unsupported;
    // Taking the failed buffer off the framebuffer leaves the colour buffer alone on it, as
    // createTarget left it.
    if (result) {
        gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl_.glDeleteRenderbuffers(1, &depth_);
        depth_ = 0;
    }
    return result;
}

// Leaves the linked program in use and its uniform locations in uniforms_. A shader that does not
// compile, or a program that does not link, gives the generic error.
uint32_t GlDevice::compileProgram() {
    auto compile = [&](GLenum kind, const char* source) -> GLuint {
        const GLuint shader = gl_.glCreateShader(kind);
        gl_.glShaderSource(shader, 1, &source, nullptr);
        gl_.glCompileShader(shader);
        GLint ok = GL_FALSE;
        // A failed compilation raises no OpenGL error, so error() would not notice it; the shader
        // itself has to be asked.
        gl_.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok) return shader;
        gl_.glDeleteShader(shader);
        return 0;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex && fragment) {
        program_ = gl_.glCreateProgram();
        gl_.glAttachShader(program_, vertex);
        gl_.glAttachShader(program_, fragment);
        gl_.glLinkProgram(program_);
    }
    // A shader deleted while attached lives on until its program is deleted, so from here only
    // program_ has to be looked after.
    if (vertex) gl_.glDeleteShader(vertex);
    if (fragment) gl_.glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    if (program_) gl_.glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return result3d::generic;
    auto at = [&](const char* name) { return gl_.glGetUniformLocation(program_, name); };
    // The order must be that of the fields of Uniforms, since the values are assigned by position.
    uniforms_ = {at("toClip"), at("textured"),  at("colourKey"), at("specular"),
                 at("fog"),    at("fogColour"), at("dither")};
    // glUniform1i acts on the program in use, so the program is selected first. Texture unit 0 is
    // the one where applyStates binds the texture and the sampler.
    gl_.glUseProgram(program_);
    gl_.glUniform1i(at("image"), 0);
    return result3d::ok;
}

// Until this has succeeded nothing reaches the picture through drawPrimitive. A program that
// cannot be built ends it before any vertex state is made.
uint32_t GlDevice::startDrawing() {
    c_.makeCurrent();
    error();
    if (const uint32_t result = compileProgram()) return result;
    gl_.glGenVertexArrays(1, &vertexArray_);
    // The core profile needs a vertex array for drawing. It records the attribute set-up below, so
    // flush only has to bind it again.
    gl_.glBindVertexArray(vertexArray_);
    gl_.glGenBuffers(1, &buffer_);
    // glVertexAttribPointer remembers the buffer bound at the time of the call, so the binding has
    // to come first.
    gl_.glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    constexpr GLsizei kStride = sizeof(TlVertex);
    auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    gl_.glEnableVertexAttribArray(0);
    // Four floats are read from sx on, so sx and the three fields after it must stay adjacent. The
    // shader multiplies the texture coordinates by the fourth and divides by it again at each
    // pixel.
    gl_.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kStride, offset(offsetof(TlVertex, sx)));
    // Colour words are bytes B, G, R, A in memory.
    gl_.glEnableVertexAttribArray(1);
    // GL_BGRA puts the bytes in order and GL_TRUE scales them to 0 to 1: the word 0xFF804020
    // arrives as red 0.502, green 0.251, blue 0.125 and alpha 1.
    gl_.glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              offset(offsetof(TlVertex, diffuse)));
    gl_.glEnableVertexAttribArray(2);
    gl_.glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              offset(offsetof(TlVertex, specular)));
    gl_.glEnableVertexAttribArray(3);
    gl_.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, kStride, offset(offsetof(TlVertex, tu)));
    // A sampler bound to a unit overrides the settings of the texture there, so one object gives
    // every texture the current filters. Wrapping is fixed here; applyStates sets the filters.
    gl_.glGenSamplers(1, &sampler_);
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return error();
}

// The formats come in table order, and createTexture accepts exactly these.
uint32_t GlDevice::textureFormats(std::vector<PixelFormat3d>& out) {
    out.clear();
    for (const GlFormat& f : kFormats) out.push_back(f.format);
    return result3d::ok;
}

// The handle is the OpenGL texture name, and stays 0 on every failure. The pixels are rows of
// 16-bit words from the first row on, with no padding between rows.
uint32_t GlDevice::createTexture(int width, int height, const PixelFormat3d& format,
                                 const uint16_t* pixels, uint32_t& handle) {
    handle = 0;
    const GlFormat* f = std::find_if(std::begin(kFormats), std::end(kFormats),
                                     [&](const GlFormat& k) { return k.format == format; });
    if (f == std::end(kFormats)) return result3d::unsupported;
    if (width <= 0 || height <= 0 || width > c_.maxTextureSide || height > c_.maxTextureSide)
        return result3d::invalidParams;
    c_.makeCurrent();
    error();
    GLuint texture = 0;
    gl_.glGenTextures(1, &texture);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are 2 bytes a pixel without padding. At the default alignment of 4, a texture 3 pixels
    // wide would be read at 8 bytes a row instead of 6, and each row would start further off.
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GLint(f->internal), width, height, 0, f->layout, f->type,
                     pixels);
    // Only level 0 exists; ending the range there keeps the texture complete, as OpenGL calls it,
    // without mipmaps.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
    if (const uint32_t result = error()) {
        gl_.glDeleteTextures(1, &texture);
        return result;
    }
    textures_.insert(texture);
    handle = texture;
    return result3d::ok;
}

// A handle that is unknown or already released is ignored. The textureHandle state is left as it
// is: applyStates looks the handle up in textures_ and draws untextured when it is not there.
void GlDevice::releaseTexture(uint32_t handle) {
    if (!textures_.count(handle)) return;
    // Primitives waiting to be drawn may still use it.
    flush();
    c_.makeCurrent();
    textures_.erase(handle);
    const GLuint texture = handle;
    gl_.glDeleteTextures(1, &texture);
}

// Nothing to prepare: flush sets up all it needs by itself.
uint32_t GlDevice::beginScene() {
    return result3d::ok;
}

// Without this, the last primitives would wait for a later state change, clear or read back.
uint32_t GlDevice::endScene() {
    flush();
    return result3d::ok;
}

// The right and bottom edges are outside the rectangle, which is first cut to the target: x from
// -10 to 50 clears columns 0 to 49. What was drawn earlier is sent first, even when nothing is
// left to clear.
uint32_t GlDevice::clear(int x0, int y0, int x1, int y1, bool colour, uint32_t value, bool depth) {
    flush();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (x0 >= x1 || y0 >= y1 || (!colour && !depth)) return result3d::ok;
    c_.makeCurrent();
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // glClear takes no notice of the viewport; the scissor is what confines it to the rectangle.
    gl_.glEnable(GL_SCISSOR_TEST);
    gl_.glScissor(x0, y0, x1 - x0, y1 - y0);
    GLbitfield bits = 0;
    if (colour) {
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The value is an A, R, G, B word from the top byte down: 0x00FF8000 gives red 1, green
        // 0.502, blue 0 and alpha 0.
        gl_.glClearColor(float(value >> 16 & 0xFF) / 255.0f, float(value >> 8 & 0xFF) / 255.0f,
                         float(value & 0xFF) / 255.0f, float(value >> 24) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth && depth_) {
        // glClear obeys the depth mask, which the last batch may have left off through
        // zWriteEnable. applyStates sets it anew for the next batch.
        gl_.glDepthMask(GL_TRUE);
        // 1 is the far end of the depth range, so anything nearer passes the test afterwards.
        gl_.glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) gl_.glClear(bits);
    gl_.glDisable(GL_SCISSOR_TEST);
    return result3d::ok;
}

// States out of range are ignored. So is a value already set, which keeps repeated settings from
// splitting the batch.
void GlDevice::setRenderState(RenderState state, uint32_t value) {
    const size_t index = size_t(state);
    if (index >= states_.size() || states_[index] == value) return;
    // Must come before the new value is stored: flush reads states_, and the waiting primitives
    // belong to the old value.
    flush();
    states_[index] = value;
}

// Copies the vertices, so the caller's array is free again on return. Fans are turned into
// separate triangles, which lets them share a batch with triangle lists.
uint32_t GlDevice::drawPrimitive(Primitive3d type, const TlVertex* vertices, int count) {
    if (!vertices || count <= 0) return result3d::ok;
    const GLenum mode = type == Primitive3d::lineList    ? GL_LINES
                        : type == Primitive3d::pointList ? GL_POINTS
                                                         : GL_TRIANGLES;
    // A batch goes out in a single draw call and so holds one mode. The size is tested before the
    // new vertices are added: one call may carry the batch past the limit, and the next one sends
    // it.
    if (!batch_.empty() && (mode != batchMode_ || batch_.size() > kBatchVertices)) flush();
    batchMode_ = mode;
    // Marks where this call's vertices begin, so that the flat shading below leaves earlier
    // primitives alone.
    const size_t first = batch_.size();
    switch (type) {
        case Primitive3d::lineList:
            // An odd last vertex is dropped, 5 becoming 4; left in, it would pair up with the
            // first vertex of the next list.
            batch_.insert(batch_.end(), vertices, vertices + (count & ~1));
            break;
        case Primitive3d::pointList:
            batch_.insert(batch_.end(), vertices, vertices + count);
            break;
        case Primitive3d::triangleList:
            // Only whole triangles go in, 8 vertices becoming 6, as leftovers would shift the
            // corners of every triangle after them in the batch.
            batch_.insert(batch_.end(), vertices, vertices + (count - count % 3));
            break;
        case Primitive3d::triangleFan:
            // Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4. Each keeps the fan's
            // winding, on which culling depends; fewer than three vertices give none.
            for (int i = 1; i + 1 < count; ++i) {
                batch_.push_back(vertices[0]);
                batch_.push_back(vertices[i]);
                batch_.push_back(vertices[i + 1]);
            }
            break;
    }
    // Flat shading: every triangle in its first corner's colours; the fog stays per corner.
    if (mode == GL_TRIANGLES && states_[size_t(RenderState::shadeMode)] == state3d::shadeFlat) {
        // The shader always interpolates, so flat colour comes from giving the three copied
        // corners equal values. The batch holds whole triangles, so first is the start of one.
        for (size_t t = first; t + 2 < batch_.size(); t += 3) {
            for (size_t k = t + 1; k < t + 3; ++k) {
                batch_[k].diffuse = batch_[t].diffuse;
                // With 0x80112233 at the first corner and 0x40FFFFFF at this one the result is
                // 0x40112233: the first corner's colour, this corner's fog.
                batch_[k].specular =
                    (batch_[t].specular & 0x00FFFFFFu) | (batch_[k].specular & 0xFF000000u);
            }
        }
    }
    return result3d::ok;
}

// Sets everything afresh for each batch instead of tracking changes, since clear, createTexture
// and other devices on the same context alter the same OpenGL state.
void GlDevice::applyStates() {
    auto state = [&](RenderState s) { return states_[size_t(s)]; };
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.glViewport(0, 0, width_, height_);
    gl_.glDisable(GL_SCISSOR_TEST);
    // OpenGL's own dithering is on by default; the fragment shader does the dithering here.
    gl_.glDisable(GL_DITHER);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Depths past the far end stay there rather than vanish.
    gl_.glEnable(GL_DEPTH_CLAMP);
    if (depth_) {
        gl_.glEnable(GL_DEPTH_TEST);
        gl_.glDepthFunc(state(RenderState::zFunc) == state3d::compareLess ? GL_LESS : GL_LEQUAL);
        gl_.glDepthMask(state(RenderState::zWriteEnable) ? GL_TRUE : GL_FALSE);
    } else {
        gl_.glDisable(GL_DEPTH_TEST);
    }
    // What the software renderer draws: triangles clockwise on the screen, whose rows grow
    // downwards; with the rows kept as they come, OpenGL sees them counter-clockwise.
    gl_.glEnable(GL_CULL_FACE);
    gl_.glFrontFace(GL_CCW);
    gl_.glCullFace(GL_BACK);
    if (state(RenderState::alphaBlendEnable)) {
        gl_.glEnable(GL_BLEND);
        gl_.glBlendFunc(blendFactor(state(RenderState::srcBlend)),
                        blendFactor(state(RenderState::destBlend)));
    } else {
        gl_.glDisable(GL_BLEND);
    }
    const uint32_t fill = state(RenderState::fillMode);
    // Culling is decided before the polygon mode applies, so triangles facing away stay hidden as
    // outlines and points too.
    gl_.glPolygonMode(GL_FRONT_AND_BACK, fill == state3d::fillPoint       ? GL_POINT
                                         : fill == state3d::fillWireframe ? GL_LINE
                                                                          : GL_FILL);
    const GLuint texture = state(RenderState::textureHandle);
    const bool textured = texture && textures_.count(texture);
    gl_.glUseProgram(program_);
    // With a width of 640, x = 0 goes to 0.5 / 320 - 1 = -0.9984, the centre of the first column,
    // and x = 639 to +0.9984, the centre of the last.
    gl_.glUniform2f(uniforms_.toClip, 2.0f / float(width_), 2.0f / float(height_));
    gl_.glUniform1i(uniforms_.textured, textured);
    gl_.glUniform1i(uniforms_.colourKey, state(RenderState::colourKeyEnable) != 0);
    gl_.glUniform1i(uniforms_.specular, state(RenderState::specularEnable) != 0);
    gl_.glUniform1i(uniforms_.fog, state(RenderState::fogEnable) != 0);
    const uint32_t fog = state(RenderState::fogColour);
    gl_.glUniform3f(uniforms_.fogColour, float(fog >> 16 & 0xFF) / 255.0f,
                    float(fog >> 8 & 0xFF) / 255.0f, float(fog & 0xFF) / 255.0f);
    gl_.glUniform1i(uniforms_.dither, state(RenderState::ditherEnable) != 0);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, textured ? texture : 0);
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER,
                            filter(state(RenderState::textureMag)));
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER,
                            filter(state(RenderState::textureMin)));
    gl_.glBindSampler(0, sampler_);
}

// The batch ends up empty in every case. Its vertices are drawn with the states as they stand now,
// so callers flush before they change anything the drawing depends on.
void GlDevice::flush() {
    if (batch_.empty() || !program_) {
        batch_.clear();
        return;
    }
    c_.makeCurrent();
    applyStates();
    gl_.glBindVertexArray(vertexArray_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The vertices are copied during the call, so batch_ can be cleared afterwards. New storage
    // each time spares waiting for a draw that still reads the old one.
    gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(TlVertex)), batch_.data(),
                     GL_STREAM_DRAW);
    gl_.glDrawArrays(batchMode_, 0, GLsizei(batch_.size()));
    batch_.clear();
}

// Copies the top left part, cut to the size of the target; pixels outside it, and any gap between
// the rows of the destination, stay untouched. When OpenGL reports an error nothing is written.
uint32_t GlDevice::readBack(uint16_t* pixels, int pitchBytes, int width, int height) {
    flush();
    width = std::min(width, width_);
    height = std::min(height, height_);
    if (!pixels || width <= 0 || height <= 0) return result3d::ok;
    c_.makeCurrent();
    error();
    readBuffer_.resize(size_t(width) * size_t(height) * 4);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.glReadBuffer(GL_COLOR_ATTACHMENT0);
    // At 4 bytes a pixel each row already fills this alignment, so rows follow one another without
    // gaps, as the offset below expects.
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer_.data());
    if (const uint32_t result = error()) return result;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = readBuffer_.data() + size_t(y) * size_t(width) * 4;
        // The pitch is in bytes, hence the step through a char pointer.
        auto* out = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(pixels) +
                                                ptrdiff_t(y) * pitchBytes);
        // Keeps the top 5, 6 and 5 bits and drops alpha: 255, 128, 64 becomes 31, 32, 8, the word
        // 0xFC08.
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = uint16_t((in[0] >> 3) << 11 | (in[1] >> 2) << 5 | in[2] >> 3);
    }
    return result3d::ok;
}

}  // namespace platform

// The 3D Studio ASCII mesh .asc: import and export.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "foundation/AsciiReader.h"
#include "foundation/FileMessages.h"
#include "foundation/FileTransfer.h"
#include "foundation/Mesh.h"
#include "foundation/NumberText.h"
#include "foundation/Random.h"
#include "platform/Ui.h"

namespace {

// The fewest bytes a vertex ("X:0Y:0Z:0") or a face ("A:0B:0C:0") can take: counts that the
// rest of the file cannot hold are refused before anything is allocated.
constexpr int64_t kMinEntryBytes = 9;

// Failed checks become kBadValue, which importAsc reports as an invalid file, not as a truncated
// one.
void require(bool condition) {
    if (!condition) throw CQelError{CQelError::kBadValue};
}

// The range is checked on the full 32-bit value, before the cast: 65536 would otherwise wrap to 0
// and pass for a good corner.
uint16_t readIndex(CasciiReader& reader, const char* field, int32_t vertexCount) {
    const int32_t index = reader.readIntField(field);
    require(index >= 0 && index < vertexCount);
    return static_cast<uint16_t>(index);
}

// The vertex count. The name line is passed over whole first: a name may hold any words, "Vertices"
// among them.
int32_t readVertexCount(CasciiReader& reader) {
    std::string token;
    // The loop leaves only through "Vertices" or an exception from the reader; it makes no
    // end-of-file test of its own.
    for (;;) {
        reader.readToken(token);
        if (token == "Named")
            reader.skipLine();
        else if (token == "Vertices")
            return reader.readInt();
    }
}

// Reads in file order: header counts, vertex list, face list. The mesh is a local until it is
// complete, so a throw part-way hands nothing half-read to importAsc.
Cmesh readAsc(CasciiReader& reader) {
    const int32_t v = readVertexCount(reader);
    const int32_t f = reader.readIntField("Faces");
    require(v >= 0 && f >= 0 && v <= kMaxAscVertices);
    // Widened to 64 bits, so that large counts cannot overflow the sum. 8 vertices and 12 faces
    // need at least 20 * 9 = 180 bytes; with fewer left, the file counts as truncated.
    if ((int64_t(v) + f) * kMinEntryBytes > reader.bytesLeft())
        throw CQelError{CQelError::kEndOfFile};

    Cmesh mesh;
    // One slot more than the file announces in each array; the counts set at the end stay v and f,
    // so the spare slots are not part of the mesh.
    mesh.resize(v + 1, f + 1);
    // The word "list" heads both lists, so the same search made twice, in order, reaches "Vertex
    // list:" and then "Face list:".
    reader.findField("list");
    for (int32_t i = 0; i < v; ++i) {
        const float x = reader.readFloatField("X");
        const float y = reader.readFloatField("Y");
        const float z = reader.readFloatField("Z");
        // The file's Y and Z are swapped.
        Cvertex& vertex = mesh.vertices[i];
        vertex.x = x;
        vertex.y = z;
        vertex.z = y;
    }
    reader.findField("list");
    for (int32_t i = 0; i < f; ++i) {
        const uint16_t a = readIndex(reader, "A", v);
        const uint16_t b = readIndex(reader, "B", v);
        const uint16_t c = readIndex(reader, "C", v);
        // The face colour is not taken from the file but drawn at random. Separate declarators fix
        // the order red, green, blue, which function arguments would not. Each face takes three
        // draws from the shared generator, even if the import fails later.
        const int red = randomNext(), green = randomNext(), blue = randomNext();
        // The casts keep the low 8 bits of each draw: 300 becomes 44.
        const Ccolour colour = makeColour(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                          static_cast<uint8_t>(blue));
        // The corners turn the other way round in the editor.
        mesh.faces[i] = Cface::makeTriangle(0, colour, c, b, a);
    }
    mesh.vertexCount = v;
    mesh.faceCount = f;
    return mesh;
}

// Collects CR LF lines and writes them in large pieces.
class AscText {
public:
    // Keeps a reference only: the file must outlive this object.
    explicit AscText(platform::File& file) : file_(file) {}

    // The buffer may still hold earlier finished lines, so callers append to it and do not assign.
    std::string& line() { return text_; }
    // The size is tested only at line ends, so a piece can run past kFlushSize by part of a line.
    void endLine() {
        text_ += "\r\n";
        if (text_.size() >= kFlushSize) flush();
    }
    // Must be called once after the last line: no destructor writes out what is left in the
    // buffer.
    void flush() {
        file_.write(text_.data(), text_.size());
        text_.clear();
    }

private:
    static constexpr size_t kFlushSize = 1 << 15;
    platform::File& file_;
    std::string text_;
};

// Swaps Y and Z back, the inverse of readAsc: a vertex (1, 2, 3) is written X:1 Y:3 Z:2.
void writeVertexLine(AscText& out, int64_t number, const Cvertex& vertex, const float uv[2]) {
    std::string& line = out.line();
    line += "Vertex ";
    appendInt(line, number);
    line += ":  X:";
    appendFixed(line, vertex.x);
    line += "     Y:";
    appendFixed(line, vertex.z);
    line += "     Z:";
    appendFixed(line, vertex.y);
    line += "     U:";
    // Texture coordinates go out divided by 255: 255 gives 1.000000 and 51 gives 0.200000. readAsc
    // does not read them back.
    appendFixed(line, uv[0] / 255);
    line += "     V:";
    appendFixed(line, uv[1] / 255);
    out.endLine();
}

// One face takes three lines of text. The corners a, b and c are numbers of vertex lines in this
// file, not indices into the mesh's vertices.
void writeFaceLines(AscText& out, int64_t number, int64_t a, int64_t b, int64_t c,
                    uint16_t texture) {
    std::string& line = out.line();
    line += "Face ";
    appendInt(line, number);
    line += ":  A:";
    appendInt(line, a);
    line += "     B:";
    appendInt(line, b);
    line += "     C:";
    appendInt(line, c);
    line += "     AB:1 BC:1 CA:1";
    out.endLine();
    // The texture number is padded to four digits: 37 gives "K0037".
    line += "Material:\"K";
    appendInt(line, texture, 4);
    line += '"';
    out.endLine();
    line += "Smoothing:  1, 8";
    out.endLine();
}

bool isQuad(const Cface& face) {
    return face.cornerCount == 4;
}

// Every face takes three vertex lines, a quad four. A face of one or two corners repeats its last
// corner, so that the file holds every vertex its header announces: visits each vertex line's
// number, vertex and corner.
template <class Visit>
void forEachVertexLine(const Cmesh& mesh, Visit visit) {
    // Vertices are not shared between faces, since each line also carries the uv of one face's
    // corner. The numbering must stay in step with the base that writeAsc keeps for its face list.
    int64_t base = 0;
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const Cface& face = mesh.faces[i];
        const int written = isQuad(face) ? 4 : 3;
        const int last = std::clamp<int>(face.cornerCount, 1, 4) - 1;
        for (int k = 0; k < written; ++k) {
            const int corner = std::min(k, last);
            visit(base + k, mesh.vertices[face.index[corner]], face.uv[corner]);
        }
        base += written;
    }
}

// Has to agree with the lines forEachVertexLine visits: two triangles and a quad make 3 + 3 + 4 =
// 10.
int64_t vertexLineCount(const Cmesh& mesh) {
    int64_t lines = 0;
    for (int32_t i = 0; i < mesh.faceCount; ++i) lines += isQuad(mesh.faces[i]) ? 4 : 3;
    return lines;
}

std::string exportRefusal(std::string_view objectName, std::string_view why) {
    return "Impossible d'exporter " + std::string(objectName) + " en .asc : " + std::string(why);
}

}  // namespace

// The old contents are cleared before the file is opened, so a failed import does not bring them
// back. Gives 1 on success and 0 on failure.
int Cmesh::importAsc(std::string_view path) {
    clear();
    CasciiReader reader;
    try {
        reader.open(path);
        Cmesh read = readAsc(reader);
        reader.close();
        // Centred while still a local, so that *this receives only a finished mesh.
        read.centerOnBox();
        *this = std::move(read);
        return 1;
    } catch (const CQelError& e) {
        reader.close();
        // A file that cannot be opened returns without the report that the other errors get here.
        if (e.code == CQelError::kCannotOpen) return 0;
        const platform::FileCause cause = e.code == CQelError::kEndOfFile
                                              ? platform::FileCause::endOfFile
                                              : platform::FileCause::invalidFile;
        reportReadFailure(path, static_cast<unsigned>(cause));
        return 0;
    }
}

// Makes no checks of its own: exportAsc runs canExportAsc first. The header totals come before the
// lists, so quads are counted in a pass ahead of the writing.
void Cmesh::writeAsc(platform::File& file, std::string_view objectName) const {
    int64_t quads = 0;
    for (int32_t i = 0; i < faceCount; ++i) quads += isQuad(faces[i]);
    const int64_t others = faceCount - quads;

    AscText out(file);
    std::string& line = out.line();
    line += "Named object: \"";
    line += objectName;
    line += '"';
    out.endLine();
    line += "Tri-mesh, Vertices: ";
    // With two quads and one triangle this is 3 + 8 = 11 vertices, and 1 + 4 = 5 faces below.
    appendInt(line, 3 * others + 4 * quads);
    line += "     Faces: ";
    appendInt(line, others + 2 * quads);
    out.endLine();
    line += "Mapped\nVertex list:";
    out.endLine();

    forEachVertexLine(*this, [&out](int64_t number, const Cvertex& vertex, const float uv[2]) {
        writeVertexLine(out, number, vertex, uv);
    });

    line += "Face list:";
    out.endLine();
    int64_t base = 0;
    int64_t number = 0;
    for (int32_t i = 0; i < faceCount; ++i) {
        const Cface& face = faces[i];
        if (isQuad(face)) {
            // A quad is cut along its corners 0 and 2, and both halves are written in reverse
            // order. With base 7 they are 7, 10, 9 and 9, 8, 7, which readAsc turns back into 9,
            // 10, 7 and 7, 8, 9. The quad returns as two triangles.
            writeFaceLines(out, number++, base, base + 3, base + 2, face.texture);
            writeFaceLines(out, number++, base + 2, base + 1, base, face.texture);
            base += 4;
        } else {
            writeFaceLines(out, number++, base + 2, base + 1, base, face.texture);
            base += 3;
        }
    }
    // Sends the last piece, which may never have reached kFlushSize.
    out.flush();
}

// Tests the mesh before any file is created and shows one message, for the first reason that
// applies.
bool Cmesh::canExportAsc(std::string_view objectName) const {
    std::string refusal;
    const int64_t lines = vertexLineCount(*this);
    bool finite = true;
    // Only vertices that would be written are tested, so a NaN in a vertex no face uses does not
    // block the export.
    forEachVertexLine(*this, [&finite](int64_t, const Cvertex& v, const float*) {
        finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    });
    // readVertexCount skips a single line for the name; the rest of a broken name would be read as
    // header words.
    if (objectName.find_first_of("\r\n") != std::string_view::npos) {
        refusal = exportRefusal(objectName, "son nom contient un saut de ligne.");
    } else if (lines > kMaxAscVertices) {
        // The same limit readAsc applies, so an accepted export is not refused for its vertex
        // count when read back.
        refusal = exportRefusal(objectName, std::to_string(lines) +
                                                " sommets, le format en relit au plus " +
                                                std::to_string(kMaxAscVertices) + ".");
    } else if (!finite) {
        refusal = exportRefusal(objectName, "un sommet n'a pas de position finie.");
    }
    if (refusal.empty()) return true;
    platform::showMessage(refusal);
    return false;
}

int Cmesh::exportAsc(std::string_view baseName, std::string_view objectName) const {
    if (!canExportAsc(objectName)) return 0;
    const std::string name = std::string(baseName) + ".asc";
    return writeWholeFile(name, [&](platform::File& file) { writeAsc(file, objectName); }) ? 1 : 0;
}

// Transforming a frame's worth of vertices (the view pipeline's pool holds 60,000) by a matrix.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/Matrix34.h"
#include "foundation/Vertex.h"

// Fills the vertices and builds the matrix before the timed loop, so an iteration costs only the
// reads, the transforms and the writes to a separate output array.
static void transformVertices(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<Cvertex> vertices(count);
    for (int i = 0; i < count; ++i) {
        vertices[i].x = float(i % 97) * 3.5f;
        vertices[i].y = float(i % 31) * -2.0f;
        vertices[i].z = float(i % 53) + 100.0f;
    }
    std::vector<Cvector3> out(count);
    Cmatrix34 m;
    m.fromEulerAndPosition(Cvector3(0.3f, 1.1f, -0.2f), Cvector3(100, -50, 2000));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            out[i] = m.transform(Cvector3(vertices[i].x, vertices[i].y, vertices[i].z));
        // Nothing reads the output, so these two calls keep the compiler from dropping the stores.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // kIsRate divides the total by the elapsed time: 10 iterations of 60,000 vertices count as
    // 600,000.
    state.counters["vertices/s"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(transformVertices)->Arg(60000);

// Per-point distortion mappings and the principal-component fits of the tracker.
#include <MV/matrix.h>
#include <MV/param.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

const double kDist[4] = {318.5, 263.5, 26.2, 0.98};

using DistortionMap = int (*)(const double[4], double, double, double *, double *);

// One point per iteration, along a line across a 640-pixel frame and back to its start.
void mapPoints(benchmark::State &state, DistortionMap map)
{
    // x steps 0, 1, 2 up to 640 and then returns to 0, so successive calls get different points; y
    // follows as 0.37 * x and reaches 236.8 at the far end.
    double x = 0.0, u, v;
    for (auto _ : state) {
        map(kDist, x, 0.37 * x, &u, &v);
        benchmark::DoNotOptimize(u);
        benchmark::DoNotOptimize(v);
        x = (x >= 640.0) ? 0.0 : x + 1.0;
    }
}

void BM_Observ2Ideal(benchmark::State &state)
{
    mapPoints(state, mvParamObserv2Ideal);
}
BENCHMARK(BM_Observ2Ideal);

void BM_Ideal2Observ(benchmark::State &state)
{
    mapPoints(state, mvParamIdeal2Observ);
}
BENCHMARK(BM_Ideal2Observ);

// Direction of one marker edge from its border points (rows x 2).
void BM_EdgePCA(benchmark::State &state)
{
    const int n = (int)state.range(0);
    MVMatrix *in = mvMatrixAlloc(n, 2);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.5);
    // Neighbouring points are one unit apart before noise, since (0.8, 0.6) has length 1; i = 10
    // is centred on (108, 56). The fixed seed repeats the same points on each run.
    for (int i = 0; i < n; i++) {
        in->values[2 * i] = 100 + 0.8 * i + noise(rng);
        in->values[2 * i + 1] = 50 + 0.6 * i + noise(rng);
    }
    MVMatrix *evec = mvMatrixAlloc(2, 2);
    MVVec *ev = mvVecAlloc(2), *mean = mvVecAlloc(2);
    for (auto _ : state) {
        mvMatrixPCA(in, evec, ev, mean);
        benchmark::DoNotOptimize(evec->values[0]);
    }
    mvMatrixFree(in);
    mvMatrixFree(evec);
    mvVecFree(ev);
    mvVecFree(mean);
}
BENCHMARK(BM_EdgePCA)->Arg(20)->Arg(200);

// Eigen basis of colour templates: 4 orientations per pattern, 768 values each.
void BM_PatternBasisPCA2(benchmark::State &state)
{
    // Arguments 2, 10 and 50 give 8, 40 and 200 rows, each fewer than the 768 columns, so evec and
    // ev are sized by the row count.
    const int rows = 4 * (int)state.range(0);
    MVMatrix *in = mvMatrixAlloc(rows, 768);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < rows * 768; i++) in->values[i] = u(rng);
    MVMatrix *evec = mvMatrixAlloc(rows, 768);
    MVVec *ev = mvVecAlloc(rows);
    for (auto _ : state) {
        mvMatrixPCA2(in, evec, ev);
        benchmark::DoNotOptimize(evec->values[0]);
    }
    mvMatrixFree(in);
    mvMatrixFree(evec);
    mvVecFree(ev);
}
BENCHMARK(BM_PatternBasisPCA2)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Inverse11(benchmark::State &state)
{
    MVMatrix *a = mvMatrixAlloc(11, 11);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    // The diagonal of an 11 x 11 matrix held in one array sits at 0, 12, 24 up to 120, which is
    // what i % 12 == 0 picks. Adding 5 puts those elements between 4 and 6 while the others stay
    // between -1 and 1, so a singular matrix is very unlikely.
    for (int i = 0; i < 121; i++) a->values[i] = u(rng) + ((i % 12 == 0) ? 5.0 : 0.0);
    MVMatrix *inv = mvMatrixAlloc(11, 11);
    for (auto _ : state) {
        mvMatrixInv(inv, a);
        benchmark::DoNotOptimize(inv->values[0]);
    }
    mvMatrixFree(a);
    mvMatrixFree(inv);
}
BENCHMARK(BM_Inverse11);

} // namespace

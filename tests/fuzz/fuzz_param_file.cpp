// Camera parameter files: the input is the file. It is read as one, two or
// three mono records (as many as its length suggests) and as a stereo record;
// what was read is rescaled, decomposed, installed, printed and used to map
// points through the lens model.
#include <MV/param.h>

#include <algorithm>
#include <cstdint>

#include "fuzz_input.h"

namespace {

void useMono(MVParam *p)
{
    MVParam scaled, intrinsic;
    double trans[3][4];
    for (int w : {p->xsize, 320, 1}) {
        mvParamChangeSize(p, w, p->ysize, &scaled);
        mvParamDecomp(&scaled, &intrinsic, trans);
    }
    const double points[][2] = {{0, 0},
                                {p->dist_factor[0], p->dist_factor[1]},
                                {319.5, 239.5},
                                {-1e6, 1e9}};
    for (const auto &pt : points) {
        double ix, iy, ox, oy;
        mvParamObserv2Ideal(p->dist_factor, pt[0], pt[1], &ix, &iy);
        mvParamIdeal2Observ(p->dist_factor, ix, iy, &ox, &oy);
    }
    mvInitCparam(p);
    mvParamDisp(p);
}

void useStereo(MVSParam *s)
{
    MVSParam scaled;
    mvsParamChangeSize(s, 320, 240, &scaled);
    mvsInitCparam(s);
    mvsParamDisp(s);
    double cl[3][4], cr[3][4], l2r[3][4];
    mvsParamGetMat(s->matL, s->matR, cl, cr, l2r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    mvfuzz::MemoryFile file(data, size);
    if (file.path().empty()) return 0;
    const char *path = file.path().c_str();
    MVParam p[3];
    if (mvParamLoad(path, 1, &p[0]) == 0) useMono(&p[0]);
    const int num = static_cast<int>(std::clamp<size_t>(size / sizeof(MVParam), 1, 3));
    if (num > 1 && mvParamLoad(path, num, &p[0], &p[1], &p[2]) == 0)
        for (int i = 0; i < num; i++) useMono(&p[i]);
    MVSParam s;
    if (mvsParamLoad(path, &s) == 0) useStereo(&s);
    return 0;
}

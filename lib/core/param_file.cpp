// Camera parameter records: binary file (big-endian), rescaling, installation, printout.
#include <MV/param.h>
#include <MV/util.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Reads and writes camera records as whole memory images, so the struct layout is the file layout
// and byte swapping is the only conversion. Loading swaps the caller's record in place after the
// read, while saving swaps a copy just before the write. The resize functions derive a record for
// another image width through one shared scaling helper. The install functions copy a record into
// the library's globals, including the image size that pattern sampling uses for its bounds and
// row stride.
static_assert(sizeof(MVParam) == 136, "camera parameter record must be 136 bytes");
// Two 4-byte sizes, three 3 x 4 matrices and two sets of four factors give 8 + 288 + 64 = 360,
// which leaves no room for padding in the file.
static_assert(sizeof(MVSParam) == 360, "stereo camera parameter record must be 360 bytes");

namespace {

bool hostIsLittleEndian()
{
    // The value 1 is stored as bytes 01 00 on a little-endian host and 00 01 on a big-endian one,
    // so the first byte decides.
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

void reverseBytes(void *p, size_t n)
{
    unsigned char *b = (unsigned char *)p;
    for (size_t i = 0; i < n / 2; i++) {
        unsigned char t = b[i];
        b[i] = b[n - 1 - i];
        b[n - 1 - i] = t;
    }
}

void swapInt(int32_t *v)
{
    reverseBytes(v, sizeof *v);
}
// n counts values, not bytes: each double is reversed on its own and the elements keep their
// order.
void swapDoubles(double *v, int n)
{
    for (int i = 0; i < n; i++) reverseBytes(&v[i], sizeof(double));
}

void printMatRows(double mat[3][4])
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) std::printf("%7.5f ", mat[i][j]);
        std::printf("\n");
    }
}

void printDist(const double d[4])
{
    std::printf("Distotion factor = %f %f %f %f\n", d[0], d[1], d[2], d[3]);
}

// Scales the two rows that yield image coordinates and keeps the third, which yields their common
// divisor. At scale 0.5 an entry of 700 in row 0 or 1 becomes 350.
void scaleCamera(double src[3][4], const double src_dist[4], double scale, double dst[3][4],
                 double dst_dist[4])
{
    for (int i = 0; i < 4; i++) {
        dst[0][i] = src[0][i] * scale;
        dst[1][i] = src[1][i] * scale;
        dst[2][i] = src[2][i];
    }
    dst_dist[0] = src_dist[0] * scale;
    dst_dist[1] = src_dist[1] * scale;
    // Dividing by the squared scale keeps the product of this factor and a squared pixel distance
    // unchanged: at scale 0.5 the squared distance falls to a quarter and the factor grows
    // fourfold.
    dst_dist[2] = src_dist[2] / (scale * scale);
    dst_dist[3] = src_dist[3];
}

const char *const kDashes = "--------------------------------------\n";

// Every field of the record between host and file (big-endian) byte order, in
// place; the conversion is its own inverse.
void mvParamByteSwap(MVParam *param)
{
    if (!hostIsLittleEndian()) return;
    swapInt(&param->xsize);
    swapInt(&param->ysize);
    swapDoubles(&param->mat[0][0], 12);
    swapDoubles(param->dist_factor, 4);
}

void mvsParamByteSwap(MVSParam *sparam)
{
    // Fields are swapped one by one because their widths differ, so a field added to the record
    // needs its own call here.
    if (!hostIsLittleEndian()) return;
    swapInt(&sparam->xsize);
    swapInt(&sparam->ysize);
    swapDoubles(&sparam->matL[0][0], 12);
    swapDoubles(&sparam->matR[0][0], 12);
    swapDoubles(&sparam->matL2R[0][0], 12);
    swapDoubles(sparam->dist_factorL, 4);
    swapDoubles(sparam->dist_factorR, 4);
}

// One record from the file into host order; false (record not converted) on a short read.
template <typename Record> bool readRecord(FILE *fp, Record *rec, void (*byteSwap)(Record *))
{
    // The record is requested as a single item, so a partly read one counts as 0 and fails, though
    // some of its bytes may already be in *rec.
    if (std::fread(rec, sizeof(Record), 1, fp) != 1) return false;
    byteSwap(rec);
    return true;
}

// One record to the file in file order; the caller's record never leaves host order.
template <typename Record> bool writeRecord(FILE *fp, const Record *rec, void (*byteSwap)(Record *))
{
    Record wire = *rec;
    byteSwap(&wire);
    return std::fwrite(&wire, sizeof(Record), 1, fp) == 1;
}

} // namespace

extern "C" {

// Fills param from the first record and the extra pointers from the following ones. After a short
// read the earlier records stay loaded although the result is -1.
MV_API int mvParamLoad(const char *filename, int num, MVParam *param, ...)
{
    if (num < 1) return -1;
    FILE *fp = std::fopen(filename, "rb");
    if (fp == nullptr) return -1;

    va_list ap;
    va_start(ap, param);
    int status = 0;
    for (int i = 0; i < num; i++) {
        // The variadic list starts with the second record, so num must be one more than the number
        // of extra pointers: num = 3 fetches two.
        MVParam *p = (i == 0) ? param : va_arg(ap, MVParam *);
        if (!readRecord(fp, p, mvParamByteSwap)) {
            status = -1;
            // Leaves the loop rather than the function, so that va_end and fclose still run.
            break;
        }
    }
    va_end(ap);
    std::fclose(fp);
    return status;
}

MV_API int mvParamSave(const char *filename, int num, MVParam *param, ...)
{
    // Checked before opening, because mode "wb" would already have emptied an existing file.
    if (num < 1) return -1;
    FILE *fp = std::fopen(filename, "wb");
    if (fp == nullptr) return -1;

    va_list ap;
    va_start(ap, param);
    int status = 0;
    for (int i = 0; i < num; i++) {
        MVParam *p = (i == 0) ? param : va_arg(ap, MVParam *);
        if (!writeRecord(fp, p, mvParamByteSwap)) {
            status = -1;
            break;
        }
    }
    va_end(ap);
    // Buffered bytes reach the file only here: a failed flush is a failed write.
    if (std::fclose(fp) != 0) status = -1;
    return status;
}

MV_API int mvsParamLoad(const char *filename, MVSParam *sparam)
{
    FILE *fp = std::fopen(filename, "rb");
    if (fp == nullptr) return -1;
    int status = readRecord(fp, sparam, mvsParamByteSwap) ? 0 : -1;
    std::fclose(fp);
    return status;
}

MV_API int mvsParamSave(const char *filename, MVSParam *sparam)
{
    FILE *fp = std::fopen(filename, "wb");
    if (fp == nullptr) return -1;
    int status = writeRecord(fp, sparam, mvsParamByteSwap) ? 0 : -1;
    if (std::fclose(fp) != 0) status = -1;
    return status;
}

MV_API int mvParamChangeSize(MVParam *source, int xsize, int ysize, MVParam *newparam)
{
    newparam->xsize = xsize;
    newparam->ysize = ysize;
    // The width ratio alone sets the scale; ysize is only stored. Going from 640 to 320 gives 0.5.
    double scale = (double)xsize / (double)source->xsize;
    scaleCamera(source->mat, source->dist_factor, scale, newparam->mat, newparam->dist_factor);
    return 0;
}

MV_API int mvsParamChangeSize(MVSParam *source, int xsize, int ysize, MVSParam *newparam)
{
    newparam->xsize = xsize;
    newparam->ysize = ysize;
    double scale = (double)xsize / (double)source->xsize;
    scaleCamera(source->matL, source->dist_factorL, scale, newparam->matL, newparam->dist_factorL);
    scaleCamera(source->matR, source->dist_factorR, scale, newparam->matR, newparam->dist_factorR);
    std::memcpy(newparam->matL2R, source->matL2R, sizeof newparam->matL2R);
    return 0;
}

MV_API int mvInitCparam(MVParam *param)
{
    mvImXsize = param->xsize;
    mvImYsize = param->ysize;
    mvParam = *param;
    return 0;
}

MV_API int mvsInitCparam(MVSParam *sparam)
{
    mvImXsize = sparam->xsize;
    mvImYsize = sparam->ysize;
    // The inversion below reads this installed copy, so the assignment has to come first.
    mvsParam = *sparam;
    // A pair whose matL2R cannot be inverted has no right-to-left transform:
    // zero, as before any installation, rather than an earlier pair's.
    if (mvUtilMatInv(mvsParam.matL2R, mvsMatR2L) < 0) std::memset(mvsMatR2L, 0, sizeof mvsMatR2L);
    return 0;
}

MV_API int mvParamDisp(MVParam *param)
{
    std::printf("%s", kDashes);
    std::printf("SIZE = %d, %d\n", param->xsize, param->ysize);
    printDist(param->dist_factor);
    printMatRows(param->mat);
    std::printf("%s", kDashes);
    return 0;
}

MV_API int mvsParamDisp(MVSParam *sparam)
{
    std::printf("%s", kDashes);
    std::printf("SIZE = %d, %d\n", sparam->xsize, sparam->ysize);
    std::printf("-- Left --\n");
    printDist(sparam->dist_factorL);
    printMatRows(sparam->matL);
    std::printf("-- Right --\n");
    printDist(sparam->dist_factorR);
    printMatRows(sparam->matR);
    // Prints the transform held in the record; the inverse derived at installation is not part of
    // it.
    std::printf("-- Left => Right --\n");
    printMatRows(sparam->matL2R);
    std::printf("%s", kDashes);
    return 0;
}

} // extern "C"

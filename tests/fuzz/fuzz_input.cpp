/*
 * Makes input bytes readable through a path, draws doubles from them and locates files of the
 * source tree.
 */
#include "fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace mvfuzz {

MemoryFile::MemoryFile(const uint8_t *data, size_t size)
{
    fd_ = memfd_create("mvfuzz", 0);
    if (fd_ < 0) return;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd_, data + done, size - done);
        // path_ stays empty, which tells the caller of the failure; the destructor still closes
        // the descriptor.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0) close(fd_);
}

double ByteReader::Double()
{
    uint8_t b[sizeof(double)];
    // Byte by byte, so that input ending inside the number is filled up with zeros.
    for (uint8_t &x : b) x = Byte();
    double v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

std::string SourcePath(const char *relative)
{
    return std::string(MV_SOURCE_DIR) + "/" + relative;
}

} // namespace mvfuzz

// What the fuzz targets share: a file in memory for the readers that take a
// path, and a reader that draws values from the input bytes.
#ifndef MV_FUZZ_FUZZ_INPUT_H
#define MV_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace mvfuzz {

// The bytes as a file that lives as long as the object, under a path that any
// reader can open ("/proc/self/fd/N"); nothing touches the disk.
class MemoryFile {
public:
    MemoryFile(const uint8_t *data, size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    // Empty when the file could not be made.
    const std::string &path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Values taken from the front of the input in turn; past its end, zeros.
class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16()
    {
        const uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | Byte() << 8);
    }
    // Any double, NaN and infinities included.
    double Double();
    // The bytes not taken yet.
    const uint8_t *rest() const { return data_ + at_; }
    size_t left() const { return size_ - at_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// A path under the source tree (the data the programs ship, in bin/Data).
std::string SourcePath(const char *relative);

} // namespace mvfuzz

#endif

// Replays kept inputs through a fuzz target without libFuzzer: each file named
// on the command line, and every file in each folder named, in name order, is
// given to LLVMFuzzerTestOneInput in turn. Any compiler builds it, so the
// inputs that once found a fault run as ordinary tests in every configuration.
//
// As libFuzzer runs with a memory limit, a single allocation above 256 MB ends
// the replay (the largest frame and image the targets make need far less):
// those of operator new through the allocation probe, those of malloc (the
// readers' record arrays) through the wrapper below, as the replay's link wraps
// malloc (-Wl,--wrap=malloc).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

const size_t kAllocationLimit = size_t(256) << 20;

} // namespace

extern "C" void *__real_malloc(size_t size);
extern "C" void *__wrap_malloc(size_t size)
{
    if (size > kAllocationLimit) {
        std::fprintf(stderr, "replay: a malloc of %zu bytes, more than the limit of %zu\n", size,
                     kAllocationLimit);
        std::abort();
    }
    return __real_malloc(size);
}

namespace {

bool readFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The files that path names: itself, or the regular files of the folder.
std::vector<std::string> inputsOf(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return {path};
    std::vector<std::string> files;
    if (DIR *d = opendir(path.c_str())) {
        while (struct dirent *e = readdir(d)) {
            const std::string file = path + "/" + e->d_name;
            if (e->d_name[0] != '.' && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.push_back(file);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    mvtest::SetAllocationLimit(kAllocationLimit);
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        const std::vector<std::string> found = inputsOf(argv[i]);
        if (found.empty()) {
            std::fprintf(stderr, "replay: %s: no input there\n", argv[i]);
            return 1;
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s <input file or folder>...\n", argv[0]);
        return 1;
    }
    // The targets' printed text is of no interest here (libFuzzer runs with
    // -close_fd_mask=1 for the same reason).
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    std::vector<uint8_t> bytes;
    for (const std::string &file : files) {
        if (!readFile(file, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, no fault\n", files.size());
    return 0;
}

// The entry of a fuzz target in the normal build: runs the target once over
// every file of its corpus (or of the files and folders given), so that every
// past finding is checked by the test run without clang's fuzzer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

namespace {

void collect(const fs::path &path, std::vector<fs::path> &files)
{
    if (fs::is_directory(path)) {
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(path)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
    } else if (fs::is_regular_file(path)) {
        files.push_back(path);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<fs::path> files;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            collect(argv[i], files);
    } else {
        collect(QUOLBIN_FUZZ_CORPUS, files);
    }
    // A corpus that went missing must not pass as an empty success.
    if (files.empty()) {
        std::fprintf(stderr, "no input found\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Print first: a crash names the file that caused it.
        std::printf("%s (%zu bytes)\n", file.filename().c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}

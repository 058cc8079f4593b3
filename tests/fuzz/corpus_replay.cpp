// The fuzz target's entry point run on given inputs, without libFuzzer: each argument
// is a file, or a folder whose files are run in name order. A fault aborts as it
// would under the fuzzer; a clean pass prints how many inputs ran. With -s, the
// screen each input left is printed too.
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pc/video/text_screen.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool show_screen = false;

void print_screen() {
    const pc::video::TextScreen& screen = pc::video::text_screen();
    for (int row = 0; row < pc::video::kRows; ++row) {
        std::string line;
        for (int column = 0; column < pc::video::kColumns; ++column)
            line.push_back(static_cast<char>(screen.at(column, row).character));
        line.erase(line.find_last_not_of(' ') + 1);
        std::fprintf(stderr, "|%s\n", line.c_str());
    }
}

void run(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> input{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "%s\n", path.string().c_str());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    if (show_screen) print_screen();
}

}  // namespace

int main(int argc, char** argv) {
    size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-s") == 0) {
            show_screen = true;
            continue;
        }
        const fs::path argument = fs::absolute(argv[i]);
        if (!fs::is_directory(argument)) {
            run(argument);
            ++runs;
            continue;
        }
        std::set<fs::path> files;
        for (const auto& entry : fs::directory_iterator(argument))
            if (entry.is_regular_file()) files.insert(entry.path());
        for (const fs::path& path : files) {
            run(path);
            ++runs;
        }
    }
    if (runs == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::fprintf(stderr, "%zu inputs ran\n", runs);
    return 0;
}

// Runs the engine fuzz target without a fuzzing engine, as a test: every seed of the corpus,
// then a fixed number of generated inputs for every function of the interface, decoded and run
// for real. A crash, an abort or an exception that escapes fails the test.
#include "fuzz_engine_input.h"

#include "abi/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void putI32(Bytes &b, int32_t v)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&v);
    b.insert(b.end(), p, p + 4);
}

const std::string &someText(std::mt19937 &rng);

// Only texts: the shape of most functions' arguments.
Bytes texts(std::mt19937 &rng, int count)
{
    Bytes b;
    for (int i = 0; i < count; ++i) {
        const std::string &t = someText(rng);
        putI32(b, int32_t(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

// Arguments shaped like the wire format often enough to get past decoding: texts (valid, empty,
// long, not UTF-8), counts, flags and enumeration indexes, and now and then plain noise.
Bytes arguments(std::mt19937 &rng)
{
    Bytes b;
    const int fields = int(rng() % 8);
    for (int i = 0; i < fields; ++i) {
        switch (rng() % 6) {
        case 0:
        case 1: {
            const std::string &t = someText(rng);
            putI32(b, int32_t(t.size()));
            b.insert(b.end(), t.begin(), t.end());
            break;
        }
        case 2: { // a list of texts
            const int32_t n = int32_t(rng() % 3);
            putI32(b, n);
            const Bytes items = texts(rng, n);
            b.insert(b.end(), items.begin(), items.end());
            break;
        }
        case 3: // an optional's or a flag's byte
            b.push_back(uint8_t(rng() % 3));
            break;
        case 4: // an enumeration index or a count
            putI32(b, int32_t(rng() % 4) - 1);
            break;
        default:
            for (int k = int(rng() % 12); k > 0; --k)
                b.push_back(uint8_t(rng()));
        }
    }
    return b;
}

const std::string &someText(std::mt19937 &rng)
{
    static const std::vector<std::string> texts = {
        "", "a", "x.jpg", "00000000-0000-4000-8000-000000000000", "managed", "{}", "[1,2]", "{\"a\":",
        "caf\xC3\xA9", "\xFF\xFE", "caf\xE9", "\xC3", "\xED\xA0\x80", std::string(300, 'q'), "../../etc/passwd",
        "1000", "-1", "null", std::string("a\0b", 3),
    };
    return texts[rng() % texts.size()];
}

void run(const Bytes &input)
{
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [inputs per function]\n", argv[0]);
        return 2;
    }
    const int perFunction = argc > 2 ? std::atoi(argv[2]) : 6;

    size_t seeds = 0;
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(argv[1]))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "seed %s\n", file.filename().c_str());
        run(input);
        ++seeds;
    }

    std::mt19937 rng(20261217);
    const auto &functions = qe::allFunctions();
    size_t generated = 0;
    for (size_t index = 0; index < functions.size(); ++index) {
        for (int k = 0; k < perFunction; ++k) {
            const Bytes args = k % 2 ? arguments(rng) : texts(rng, k / 2 % 4);
            for (FuzzMode mode : {FuzzMode::DecodeArguments, FuzzMode::CallByIndex}) {
                Bytes input{uint8_t(mode), uint8_t(index >> 8), uint8_t(index & 0xFF)};
                input.insert(input.end(), args.begin(), args.end());
                run(input);
                ++generated;
            }
        }
    }
    for (int k = 0; k < 50; ++k) {
        Bytes noise = arguments(rng);
        noise.insert(noise.begin(), uint8_t(1 + k % 3)); // routes and the socket
        run(noise);
        ++generated;
    }
    const FuzzCounts counts = fuzzCounts();
    std::printf("%zu seeds and %zu generated inputs over %zu functions: no crash; %zu real calls, %zu succeeded\n", seeds,
                generated, functions.size(), counts.calls, counts.succeeded);
    return 0;
}

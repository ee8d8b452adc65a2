// Writes the benchmark's mixed files: JPEG, PNG, GIF, MP4, MP3 with cover art and PDF in turn,
// each with content of its own (no file duplicates another).
//
//   bench_import_pipeline_fixtures <folder> <count>
#include "media_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A one-page PDF whose text differs per file, so no two are the same content.
void writePdf(const fs::path &file, int n)
{
    const std::string text = "BT /F1 24 Tf 72 700 Td (Benchmark page " + std::to_string(n) + ") Tj ET";
    std::string body = "%PDF-1.4\n";
    // The position decides the object number: entry 0 becomes object 1, and so on. References such
    // as "4 0 R" depend on this order.
    std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string offsets;
    for (int i = 0; i < 5; ++i) {
        char line[32];
        // Taken before the object is appended, so it is the byte where the object starts: 9 for
        // the first, right after the header line. The space before the newline brings each entry
        // to the 20 bytes the format requires.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", body.size());
        offsets += line;
        body += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = body.size();
    // Six entries are the five objects plus the free entry 0 that heads the table.
    body += "xref\n0 6\n0000000000 65535 f \n" + offsets + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref)
            + "\n%%EOF\n";
    // Binary mode keeps newlines as they are; translating them would shift the recorded offsets.
    std::ofstream(file, std::ios::binary) << body;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <count>\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    const int count = std::atoi(argv[2]);
    fs::create_directories(dir);
    // Kept beside the folder rather than in it, so it isn't counted or imported as one of the
    // files.
    const fs::path cover = dir.parent_path() / "bench_cover.jpg";
    fixtures::writePatternJpeg(cover, 300, 300, 7);
    for (int i = 0; i < count; ++i) {
        const std::string stem = "item_" + std::to_string(10000 + i);
        switch (i % 6) {
        case 0: fixtures::writePatternJpeg(dir / (stem + ".jpg"), 1600, 1200, unsigned(i)); break;
        case 1: fixtures::writePngWithAlpha(dir / (stem + ".png"), 200 + i, 300); break;
        case 2: fixtures::writeAnimatedGif(dir / (stem + ".gif"), 100 + i, 80, 4); break;
        // i / 6 counts the videos so far, and doubling it keeps the width even: file 3 is 160
        // wide, file 9 is 162.
        case 3: fixtures::writeVideo(dir / (stem + ".mp4"), 160 + 2 * (i / 6), 120, 12, 12); break;
        case 4: fixtures::writeMp3(dir / (stem + ".mp3"), 0.5 + (i / 6) * 0.03, cover); break;
        default: writePdf(dir / (stem + ".pdf"), i); break;
        }
    }
    fs::remove(cover);
    return 0;
}

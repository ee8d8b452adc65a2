// A 64-bit fingerprint of how a picture looks, stable under recompression and resizing: two
// pictures that look alike differ in few bits.
#pragma once

#include <cstdint>
#include <filesystem>

namespace qe {

// `pixels` holds width * height packed RGB triples.
uint64_t perceptualHash(const uint8_t *pixels, int width, int height);
// Bits in which two fingerprints differ (0 the same look, 64 opposites).
int fingerprintDistance(uint64_t a, uint64_t b);
// The fingerprint of a picture file (a stored preview). Throws Failure when it cannot be read.
uint64_t perceptualHashOfFile(const std::filesystem::path &picture);

} // namespace qe

#pragma once
// The packaged game's id codec: the scrambled text stored as "GAMEID" and the
// hub path it decodes to. Shared by the client and the packer, so both use
// the same alphabet, mixing function and seeds. Portable, no Win32.
#include <cstddef>
#include <cstdint>
#include <string>

// The keystream: each byte is XORed with the state's low 8 bits, then the
// state becomes Mix(scrambled byte + state).
class IdScrambler {
public:
    // The fixed seed of the second pass (over the decoded bytes).
    static const uint32_t kInnerSeed;

    void Seed(uint32_t value) { state_ = value; }
    // Descrambles in place (the reader's direction).
    void Apply(unsigned char* bytes, size_t length);
    // Scrambles in place (the packer's direction): Apply undoes it.
    void Scramble(unsigned char* bytes, size_t length);
    static uint32_t Mix(uint32_t value);

private:
    uint32_t state_ = 0;
};

// The 32 symbols in value order, and for every byte its 5-bit value (0 for
// bytes outside the alphabet).
struct IdAlphabet {
    char symbols[33];
    unsigned char values[256];
};
const IdAlphabet& BuildIdAlphabet();

// The longest decoded id: 160 characters give 100 bytes.
const size_t kMaxIdText = 160;
const size_t kMaxIdBytes = 100;

// Decodes groups of 8 characters into 5 bytes each; out holds length / 8 * 5
// bytes. False when the length is over 160 or not a multiple of 8.
bool DecodeIdText(const char* text, size_t length, unsigned char* out);
// The inverse: 8 characters for every 5 bytes (length a multiple of 5).
std::string EncodeIdText(const unsigned char* bytes, size_t length);
// The whole decoding after the first pass: 5-bit decoding, the second pass,
// trailing zero bytes removed. out holds at least kMaxIdBytes + 1 bytes and
// gets a zero-terminated text.
bool DecodePackedGameId(const char* text, size_t length, char* out);

// The packer's side: the stored "GAMEID" bytes for a hub path of at most 100
// bytes (no zero bytes) and an archive of archiveSize bytes. False when the
// path does not fit.
bool EncodePackedGameId(const std::string& hubPath, uint32_t archiveSize, std::string* stored);

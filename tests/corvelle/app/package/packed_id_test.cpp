// The packaged game's id codec: what the packer stores decodes to the hub path.
#include <gtest/gtest.h>

#include "app/package/PackedId.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// The reader's steps on stored bytes: the first pass seeded with the
// archive's size, then the decoding.
bool Read(std::string stored, uint32_t archiveSize, std::string* hub)
{
    IdScrambler outer;
    outer.Seed(archiveSize);
    outer.Apply(reinterpret_cast<unsigned char*>(&stored[0]), stored.size());
    char out[kMaxIdBytes + 1];
    if (!DecodePackedGameId(stored.data(), stored.size(), out))
        return false;
    *hub = out;
    return true;
}

} // namespace

TEST(PackedId, AlphabetHasLettersAndSixPunctuationMarks)
{
    const IdAlphabet& a = BuildIdAlphabet();
    std::set<char> seen;
    int letters = 0;
    for (int v = 0; v < 32; ++v) {
        char c = a.symbols[v];
        EXPECT_TRUE(seen.insert(c).second) << c;
        EXPECT_EQ(a.values[static_cast<unsigned char>(c)], v);
        letters += (c >= 'A' && c <= 'Z');
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || strchr(".-_!~*", c)) << c;
    }
    EXPECT_EQ(letters, 26);
}

TEST(PackedId, RoundTripsEveryLength)
{
    std::string path;
    for (size_t n = 0; n <= kMaxIdBytes; ++n) {
        std::string stored, hub;
        ASSERT_TRUE(EncodePackedGameId(path, 12345 + unsigned(n), &stored)) << n;
        EXPECT_EQ(stored.size(), (n + 4) / 5 * 8);
        ASSERT_TRUE(Read(stored, 12345 + unsigned(n), &hub)) << n;
        EXPECT_EQ(hub, path);
        path += char('a' + n % 26);
        if (n % 7 == 3)
            path.back() = char(0xE9);   // bytes above 127 take the top bits
    }
    std::string stored;
    EXPECT_FALSE(EncodePackedGameId(std::string(101, 'x'), 1, &stored));
}

TEST(PackedId, LengthsAndTrailingZeroBytes)
{
    struct Case {
        size_t length;
        bool decodes;
    } cases[] = {{0, true}, {8, true}, {16, true}, {160, true}, {161, false}, {168, false}, {7, false}, {12, false}};
    std::string text(168, 'Q');
    for (const Case& c : cases) {
        char out[kMaxIdBytes + 1];
        EXPECT_EQ(DecodePackedGameId(text.data(), c.length, out), c.decodes) << c.length;
    }
    // Zero bytes after the second pass: an empty text; zero bytes at the end
    // of a path are not part of it.
    for (const std::string& plain : {std::string(5, '\0'), std::string("ab\0\0\0\0\0\0\0\0", 10),
                                     std::string("Maker.Game\0\0\0\0\0", 15)}) {
        unsigned char bytes[kMaxIdBytes];
        memcpy(bytes, plain.data(), plain.size());
        IdScrambler inner;
        inner.Seed(IdScrambler::kInnerSeed);
        inner.Scramble(bytes, plain.size());
        std::string text8 = EncodeIdText(bytes, plain.size());
        char out[kMaxIdBytes + 1];
        ASSERT_TRUE(DecodePackedGameId(text8.data(), text8.size(), out));
        EXPECT_EQ(std::string(out), std::string(plain.c_str()));
    }
}

TEST(PackedId, CharactersOutsideTheAlphabetCountAsZero)
{
    const char* symbols = BuildIdAlphabet().symbols;
    std::string zero(8, symbols[0]);
    unsigned char a[5], b[5];
    ASSERT_TRUE(DecodeIdText(zero.data(), 8, a));
    ASSERT_TRUE(DecodeIdText("ab\x01 \xff\t\n0", 8, b));
    EXPECT_EQ(memcmp(a, b, 5), 0);
    EXPECT_EQ(memcmp(a, "\0\0\0\0\0", 5), 0);
    // Every bit of a group lands where the layout puts it.
    unsigned char bytes[5] = {0x00, 0xFF, 0x35, 0xA0, 0x1F};
    std::string text = EncodeIdText(bytes, 5);
    unsigned char back[5];
    ASSERT_TRUE(DecodeIdText(text.data(), 8, back));
    EXPECT_EQ(memcmp(bytes, back, 5), 0);
    EXPECT_EQ(text[1], symbols[31]);
    EXPECT_EQ(text[5], symbols[((0xFF >> 5) << 3) & 31]);   // b1's and b2's top bits
}

// The first pass depends on the archive's size: a different size reads a
// different id (a copy whose archive was changed is not taken for the game).
TEST(PackedId, TheArchiveSizeSeedsTheFirstPass)
{
    std::string stored, hub;
    ASSERT_TRUE(EncodePackedGameId("Maker.Game", 5000, &stored));
    ASSERT_TRUE(Read(stored, 5000, &hub));
    EXPECT_EQ(hub, "Maker.Game");
    ASSERT_TRUE(Read(stored, 5001, &hub));
    EXPECT_NE(hub, "Maker.Game");

    unsigned char data[64], copy[64];
    for (int i = 0; i < 64; ++i)
        data[i] = copy[i] = static_cast<unsigned char>(i * 37);
    IdScrambler s;
    s.Seed(99);
    s.Scramble(data, 64);
    EXPECT_NE(memcmp(data, copy, 64), 0);
    s.Seed(99);
    s.Apply(data, 64);
    EXPECT_EQ(memcmp(data, copy, 64), 0);
}

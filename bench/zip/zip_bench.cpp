// Extraction speed of ZipReader: every entry of an archive extracted into a
// folder by name (mode 2), beside raw zlib inflate of the same entries from
// memory in the same run. Prints MB/s (uncompressed bytes, best of several
// passes) for both and their ratio.
//
//   bench_zip.exe [PASSES]            a 64 MiB archive of mixed files, made here
//   bench_zip.exe ARCHIVE FOLDER      extracts that archive once into FOLDER;
//                                     exits with the first failing entry's code
#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/package/ZipArchive.h"
#include "app/package/ZipReader.h"

namespace {

// One file to be packed: its name inside the archive, with forward slashes, and its uncompressed
// contents.
struct Entry {
    std::string name;
    std::string data;
};

// Appends the low 16 bits of v, low byte first, as ZIP fields require; higher bits are dropped.
void Put16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
// Writes the low half first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" signature.
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

std::string Deflate(const std::string& in)
{
    z_stream z{};
    // Negative window bits produce a raw deflate stream without the zlib header and checksum,
    // which is the form ZIP method 8 holds.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. Its worst-case size lets the single Z_FINISH call
    // below complete, after which the string is cut to total_out.
    std::string out(deflateBound(&z, uLong(in.size())), '\0');
    z.next_in = (Bytef*)in.data();
    z.avail_in = uInt(in.size());
    z.next_out = (Bytef*)&out[0];
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Mixed files: text, structured binary, noise (stored) and runs, 4 KiB to 4 MiB.
std::vector<Entry> MixedFiles(size_t total)
{
    // The fixed seed gives the same files on every run, so results can be compared between runs.
    std::mt19937 rng(2718);
    static const char* words[] = {"orvane", "hub", "skin", "pane", "lamp", "world", "pager", "guest",
                                  "the", "a", "of", "light", "dim", "look", "say", "wave"};
    std::vector<Entry> files;
    size_t sum = 0;
    for (int i = 0; sum < total; ++i) {
        // The shift is 0 to 10, giving 4096 bytes up to 4 MiB. The last file is trimmed so that
        // the sizes add up to exactly total, which ends the loop.
        size_t size = size_t(4096) << (rng() % 11);
        if (size > total - sum)
            size = total - sum;
        std::string d;
        d.reserve(size);
        int kind = i % 4;
        while (d.size() < size) {
            if (kind == 0) {
                d += words[rng() % 16];
                d += (rng() % 12 == 0) ? '\n' : ' ';
            } else if (kind == 1) {
                // A 16-byte record: a little-endian number below 4096, then 12 copies of one byte
                // that is fixed for the file.
                uint32_t v = rng() % 4096;
                d.append(reinterpret_cast<const char*>(&v), 4);
                d.append(12, char(i));
            } else if (kind == 2) {
                // Random bytes do not shrink under deflate, so these files are the ones Build
                // stores.
                uint32_t v = rng();
                d.append(reinterpret_cast<const char*>(&v), 4);
            } else {
                d.append(1 + rng() % 300, char('a' + rng() % 4));
            }
        }
        // The generators append whole words, records or runs and can overshoot, so the excess is
        // cut here.
        d.resize(size);
        // Names have exactly one folder level, set0 to set6. InflateAll depends on this, as it
        // creates only the folder before the first slash.
        files.push_back({"set" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat", d});
        sum += size;
    }
    return files;
}

// Appends each file's local header, name and data to zip while collecting the matching central
// record, then adds the central directory and the end record. Offsets and sizes are 32-bit and the
// entry count 16-bit, with no ZIP64 records; 64 MiB of files of at least 4 KiB, bar the last,
// stays well within that.
std::string Build(const std::vector<Entry>& files)
{
    std::string zip, central;
    for (const Entry& f : files) {
        uint32_t crc = uint32_t(crc32(0, (const Bytef*)f.data.data(), uInt(f.data.size())));
        std::string packed = Deflate(f.data);
        int method = 8;
        // When deflate saves nothing the original bytes are stored as method 0, so the packed and
        // unpacked sizes are equal.
        if (packed.size() >= f.data.size()) {
            packed = f.data;
            method = 0;
        }
        // Taken before the local header is appended, because the central record must point at the
        // header's first byte.
        uint32_t offset = uint32_t(zip.size());
        Put32(zip, 0x04034b50);
        Put16(zip, 20);
        // Zero flags mean that the checksum and sizes stand in this header, not in a descriptor
        // after the data.
        Put16(zip, 0);
        Put16(zip, method);
        Put32(zip, 0x5A210000);
        Put32(zip, crc);
        Put32(zip, uint32_t(packed.size()));
        Put32(zip, uint32_t(f.data.size()));
        Put16(zip, unsigned(f.name.size()));
        Put16(zip, 0);
        zip += f.name;
        zip += packed;
        Put32(central, 0x02014b50);
        // The high byte, 3, marks the entry as made on Unix, which gives meaning to the file mode
        // written in the upper half of the external attributes below.
        Put16(central, 0x31E);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, method);
        Put32(central, 0x5A210000);
        Put32(central, crc);
        Put32(central, uint32_t(packed.size()));
        Put32(central, uint32_t(f.data.size()));
        Put16(central, unsigned(f.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0100644u << 16);
        Put32(central, offset);
        central += f.name;
    }
    // The central directory starts where the last file's data ends; the end record needs this
    // offset, so it is read before central is appended.
    uint32_t at = uint32_t(zip.size());
    zip += central;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    // The count is written twice: entries on this disk and entries in total, equal for a
    // single-part archive.
    Put16(zip, unsigned(files.size()));
    Put16(zip, unsigned(files.size()));
    Put32(zip, uint32_t(central.size()));
    Put32(zip, at);
    Put16(zip, 0);
    return zip;
}

// Extracts every entry into the current folder; 0 or the first failing code.
int ExtractAll(const char* archive, uint64_t* bytes)
{
    ZipReader::Handle* zip = ZipReader::Open(archive, 0, ZipReader::kFromFile);
    if (!zip)
        return ZipReader::LastError();
    ZipEntry count;
    // Index -1 asks about the archive as a whole, and the index field of the result is used as the
    // number of entries.
    ZipReader::GetEntry(zip, -1, &count);
    int first = 0;
    *bytes = 0;
    for (int i = 0; i < count.index; ++i) {
        ZipEntry e;
        int r = ZipReader::GetEntry(zip, i, &e);
        if (r == 0)
            r = ZipReader::ExtractEntry(zip, i, e.name, 0, ZipReader::kToFile);
        // A failed entry is reported and the loop goes on. Only the first code is kept, and only
        // successful entries add to the byte count.
        if (r != 0) {
            fprintf(stderr, "bench_zip: entry %d \"%s\": code 0x%X (%d)\n", i, e.name, unsigned(r), r);
            if (!first)
                first = r;
        } else {
            *bytes += e.uncompressedSize;
        }
    }
    ZipReader::Close(zip);
    return first;
}

// Raw inflate of every entry's data from the archive in memory (stored
// entries copied), into a buffer, or also written to files of the entries'
// names with plain WriteFile: the floor of any extraction to files.
uint64_t InflateAll(const std::string& archive, bool write)
{
    corvzip::MemorySource src(archive.data(), archive.size());
    corvzip::Archive a;
    if (a.Open(&src) != 0)
        return 0;
    std::vector<unsigned char> out(1 << 16);
    uint64_t total = 0;
    for (int i = 0; i < a.Count(); ++i) {
        corvzip::CentralEntry c;
        corvzip::LocalEntry l;
        // A skipped entry adds nothing to the total, so main's comparison of byte counts can
        // reveal it.
        if (a.Central(i, &c) != 0 || a.Local(i, &l) != 0)
            continue;
        HANDLE h = INVALID_HANDLE_VALUE;
        if (write) {
            std::string name = c.name;
            size_t cut = name.find('/');
            // The result is ignored because the folder usually exists already from an earlier
            // entry. Names are relative, so the current folder must be set first.
            if (cut != std::string::npos)
                CreateDirectoryA(name.substr(0, cut).c_str(), nullptr);
            h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        // Both branches below deliver their output through this; with no file open it only counts
        // the bytes.
        auto put = [&](const void* p, size_t n) {
            DWORD w;
            if (h != INVALID_HANDLE_VALUE)
                WriteFile(h, p, DWORD(n), &w, nullptr);
            total += n;
        };
        // The data offset comes from the local entry, since the local header's name and extra
        // field lie between the recorded offset and the data.
        const Bytef* in = (const Bytef*)archive.data() + l.dataOffset;
        if (c.method == 0) {
            for (size_t at = 0; at < c.uncompressedSize; at += out.size()) {
                size_t n = std::min(out.size(), size_t(c.uncompressedSize - at));
                memcpy(out.data(), in + at, n);
                put(out.data(), n);
            }
        } else {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = (Bytef*)in;
            // All the input is supplied at once, so the loop only has to drain output. An entry of
            // 150,000 bytes arrives as 65,536, 65,536 and 18,928; put runs before the test so that
            // the final piece, returned with Z_STREAM_END, is counted too.
            z.avail_in = c.compressedSize;
            int r;
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                r = inflate(&z, Z_NO_FLUSH);
                put(out.data(), out.size() - z.avail_out);
            } while (r == Z_OK);
            inflateEnd(&z);
        }
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    return total;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The process id keeps runs at the same time in separate folders. The returned path ends in a
// backslash, so callers append names directly.
std::string TempFolder(const char* name)
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    std::string dir = std::string(base) + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3) {
        CreateDirectoryA(argv[2], nullptr);
        char archive[MAX_PATH];
        // The archive path is made absolute before the current folder changes; a relative one
        // would otherwise be looked up inside FOLDER.
        if (!GetFullPathNameA(argv[1], sizeof archive, archive, nullptr) || !SetCurrentDirectoryA(argv[2])) {
            fprintf(stderr, "bench_zip: cannot use %s or %s\n", argv[1], argv[2]);
            return 1;
        }
        uint64_t bytes = 0;
        auto t0 = std::chrono::steady_clock::now();
        int r = ExtractAll(archive, &bytes);
        double s = Seconds(t0);
        printf("extracted %.1f MB in %.3f s: %.1f MB/s\n", bytes / 1048576.0, s, bytes / 1048576.0 / s);
        return r;
    }
    const int passes = argc > 1 ? std::atoi(argv[1]) : 3;
    std::vector<Entry> files = MixedFiles(64u << 20);
    std::string zip = Build(files);
    std::string dir = TempFolder("bench-zip");
    std::string archive = dir + "mixed.zip";
    FILE* f = fopen(archive.c_str(), "wb");
    if (!f || fwrite(zip.data(), 1, zip.size(), f) != zip.size()) {
        fprintf(stderr, "bench_zip: cannot write %s\n", archive.c_str());
        return 1;
    }
    fclose(f);
    // Extraction gets its own subfolder, made current because both extractors write to relative
    // names.
    std::string out = dir + "out\\";
    CreateDirectoryA(out.c_str(), nullptr);
    SetCurrentDirectoryA(out.c_str());

    double bestExtract = 0, bestRaw = 0, bestWrite = 0;
    uint64_t bytes = 0;
    auto best = [](double* b, double v) {
        if (v > *b)
            *b = v;
    };
    for (int p = 0; p < passes; ++p) {
        auto t0 = std::chrono::steady_clock::now();
        uint64_t raw = InflateAll(zip, false);
        double rs = Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        // This writes the same names that ExtractAll uses next, so ZipReader replaces existing
        // files even in the first pass.
        uint64_t written = InflateAll(zip, true);
        double ws = Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        int r = ExtractAll(archive.c_str(), &bytes);
        double es = Seconds(t0);
        // All three runs must agree on the number of uncompressed bytes, otherwise their speeds
        // would not describe the same work.
        if (r != 0 || bytes != raw || written != raw) {
            fprintf(stderr, "bench_zip: extraction failed (code %d, %llu of %llu bytes)\n", r,
                    (unsigned long long)bytes, (unsigned long long)raw);
            return 1;
        }
        double mb = raw / 1048576.0;
        best(&bestRaw, mb / rs);
        best(&bestWrite, mb / ws);
        best(&bestExtract, mb / es);
    }
    printf("archive: %zu files, %.1f MB, %.1f MB compressed\n", files.size(), bytes / 1048576.0,
           zip.size() / 1048576.0);
    printf("ZipReader extraction to files (mode 2): %7.1f MB/s\n", bestExtract);
    // The ratio is ZipReader's speed over the raw speed: 0.50 means that it runs at half the speed
    // of plain inflate.
    printf("raw zlib inflate to memory:             %7.1f MB/s   ratio %.2f\n", bestRaw, bestExtract / bestRaw);
    printf("raw zlib inflate written to files:      %7.1f MB/s   ratio %.2f\n", bestWrite,
           bestExtract / bestWrite);
    return 0;
}

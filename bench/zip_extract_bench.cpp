// Salvage extractor throughput and memory.
//
// Generates a package of at least 200 MB in a temporary folder (a large
// deflated word/document.xml, stored media and deflated media), then times
// Zip::ExtractAll on it against a baseline measured in the same run: plain
// zlib raw inflation of the same entries from memory into a discarding sink
// (stored entries copied into the sink). The baseline runs with output blocks
// of 16, 64 and 256 KiB; the 64 KiB one is the reference for the target
// ratio (<= 1.3). The extraction runs in a child process of its own, whose
// peak memory (ru_maxrss) is reported (target < 64 MiB whatever the size).
// Best of the runs counts.
//
//   zip_extract_bench [document-MiB] [runs] [keep]
//   zip_extract_bench --extract PACKAGE FOLDER   (one timed extraction)
// With "keep" the generated package stays in its folder (for profiling).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/salvage/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "support/TestData.h"

namespace core = platform::core;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t MiB = 1048576;
// The baseline's output block that the target ratio refers to.
constexpr std::size_t REFERENCE_SINK = 65536;

std::string Le(std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

struct EntryPlace {
    std::string name;
    bool deflated;
    std::uint64_t data;
    std::uint64_t compressed;
    std::uint64_t uncompressed;
};

// Writes a package entry by entry with bounded memory: the content comes in
// pieces from a generator, the header's sizes and CRC-32 are filled in after
// the data.
class PackageWriter {
public:
    explicit PackageWriter(const std::string& path) { m_ok = m_file.Open(path, core::ByteFile::Mode::CreateTruncate); }

    template <typename NextPiece>
    void Add(const std::string& name, bool deflated, int level, NextPiece next) {
        const std::uint64_t header = m_offset;
        Put(std::string(30, '\0') + name);
        EntryPlace place{name, deflated, m_offset, 0, 0};
        std::uint32_t crc = 0;
        z_stream z{};
        if (deflated) deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::string out(2 * MiB, '\0');
        for (;;) {
            const std::string piece = next();
            crc = static_cast<std::uint32_t>(
                crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
            place.uncompressed += piece.size();
            if (!deflated) {
                Put(piece);
            } else {
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
                z.avail_in = static_cast<uInt>(piece.size());
                int rc;
                do {
                    z.next_out = reinterpret_cast<Bytef*>(out.data());
                    z.avail_out = static_cast<uInt>(out.size());
                    rc = deflate(&z, piece.empty() ? Z_FINISH : Z_NO_FLUSH);
                    Put(out.substr(0, out.size() - z.avail_out));
                } while (z.avail_out == 0 || (piece.empty() && rc != Z_STREAM_END));
            }
            if (piece.empty()) break;
        }
        if (deflated) deflateEnd(&z);
        place.compressed = m_offset - place.data;
        const std::string fields = Le(0x04034B50, 4) + Le(20, 2) + Le(0, 2) + Le(deflated ? 8 : 0, 2) +
                                   Le(0, 4) + Le(crc, 4) + Le(place.compressed, 4) + Le(place.uncompressed, 4) +
                                   Le(name.size(), 2) + Le(0, 2);
        m_ok = m_ok && m_file.Seek(header) && m_file.Write(fields) && m_file.Seek(m_offset);
        m_central += Le(0x02014B50, 4) + Le(20, 2) + fields.substr(4, 26) + Le(0, 2) + Le(0, 2) + Le(0, 2) +
                     Le(0, 4) + Le(header, 4) + name;
        m_entries.push_back(place);
    }

    bool Finish() {
        const std::uint64_t start = m_offset;
        Put(m_central);
        Put(Le(0x06054B50, 4) + Le(0, 4) + Le(m_entries.size(), 2) + Le(m_entries.size(), 2) +
            Le(m_central.size(), 4) + Le(start, 4) + Le(0, 2));
        return m_file.Close() && m_ok;
    }
    const std::vector<EntryPlace>& Entries() const { return m_entries; }
    std::uint64_t Size() const { return m_offset; }

private:
    void Put(const std::string& bytes) {
        m_ok = m_ok && m_file.Write(bytes);
        m_offset += bytes.size();
    }
    core::ByteFile m_file;
    bool m_ok = false;
    std::uint64_t m_offset = 0;
    std::string m_central;
    std::vector<EntryPlace> m_entries;
};

// Pieces of size `piece` from make(size, seed), `count` of them, then "".
template <typename Make>
auto Pieces(std::size_t count, std::size_t piece, std::uint32_t seed, Make make) {
    return [=, i = std::size_t{0}]() mutable { return i < count ? make(piece, seed + static_cast<std::uint32_t>(i++)) : std::string(); };
}

std::string Patterned(std::size_t size, std::uint32_t seed) {
    // Image-like rows: compressible, but not trivially.
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(((i % 3072) / 12 + seed * 7 + (i / 3072) % 5) & 0xFF);
    return out;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Child mode: only the extraction, so that its peak memory is its own.
int RunExtraction(const std::string& archive, const std::string& dest) {
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    Zip zip;
    const auto t0 = Clock::now();
    const int result = zip.ExtractAll(archive, dest);
    const double seconds = Seconds(Clock::now() - t0);
    std::printf("%.6f\n", seconds);
    return result == 1 ? 0 : 1;
}

// Times the extraction in a fresh child; returns seconds, and its peak
// resident memory in KiB.
bool TimeExtraction(const std::string& archive, const std::string& dest, double& seconds, long& maxRssKiB) {
    core::RemoveTree(dest);
    core::MakeDirectory(dest);
    ::sync();  // start each run without the previous run's writeback pending
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFd[1], 1);
        ::close(pipeFd[0]);
        ::execl("/proc/self/exe", "zip_extract_bench", "--extract", archive.c_str(), dest.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFd[1]);
    char text[64] = {};
    const ssize_t n = ::read(pipeFd[0], text, sizeof text - 1);
    ::close(pipeFd[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0)
        return false;
    seconds = std::atof(text);
    maxRssKiB = usage.ru_maxrss;
    return true;
}

// The baseline: each entry's compressed bytes, already in memory, inflated
// with all of its input at once (or copied, when stored) into an output
// buffer of sinkSize bytes that is overwritten and otherwise discarded.
double TimeBaseline(const std::vector<std::string>& data, const std::vector<EntryPlace>& entries,
                    std::size_t sinkSize, std::uint64_t& checksum) {
    std::vector<unsigned char> sink(sinkSize);
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& in = data[i];
        if (!entries[i].deflated) {
            for (std::size_t at = 0; at < in.size(); at += sink.size()) {
                const std::size_t n = std::min(sink.size(), in.size() - at);
                std::memcpy(sink.data(), in.data() + at, n);
                checksum += sink[n - 1];
            }
            continue;
        }
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        int rc;
        do {
            z.next_out = sink.data();
            z.avail_out = static_cast<uInt>(sink.size());
            rc = inflate(&z, Z_NO_FLUSH);
            checksum += sink[0];
        } while (rc == Z_OK);
        inflateEnd(&z);
        if (rc != Z_STREAM_END) std::fprintf(stderr, "baseline: %s did not inflate\n", entries[i].name.c_str());
    }
    return Seconds(Clock::now() - t0);
}

// Runs the baseline for each sink size in a forked child, which loads the
// entries' compressed bytes into memory first (so the parent stays small and
// the extraction children's peak memory is their own).
bool TimeBaselines(const std::string& archive, const std::vector<EntryPlace>& entries,
                   const std::vector<std::size_t>& sinkSizes, std::vector<double>& seconds) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        std::vector<std::string> data;
        core::ByteFile file;
        file.Open(archive, core::ByteFile::Mode::Read);
        for (const EntryPlace& e : entries) {
            std::string bytes(e.compressed, '\0');
            file.ReadAt(e.data, bytes.data(), bytes.size());
            data.push_back(std::move(bytes));
        }
        std::uint64_t checksum = 0;
        std::string text;
        for (std::size_t sink : sinkSizes) text += std::to_string(TimeBaseline(data, entries, sink, checksum)) + " ";
        text += std::to_string(checksum);
        const ssize_t ignored = ::write(pipeFd[1], text.data(), text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipeFd[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipeFd[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    seconds.clear();
    const char* p = text.c_str();
    for (std::size_t i = 0; i < sinkSizes.size(); ++i) {
        char* next = nullptr;
        seconds.push_back(std::strtod(p, &next));
        p = next;
    }
    return seconds.size() == sinkSizes.size() && seconds[0] > 0;
}

long OwnPeakKiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--extract") == 0) return RunExtraction(argv[2], argv[3]);

    const std::size_t documentMiB = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 400;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const bool keep = argc > 3 && std::strcmp(argv[3], "keep") == 0;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zip-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) return 1;
    const std::string archive = folder + "/package.docx";
    const std::string dest = folder + "/out";

    std::printf("generating the package in %s ...\n", folder.c_str());
    std::fflush(stdout);
    PackageWriter writer(archive);
    writer.Add("[Content_Types].xml", true, 6, Pieces(1, 4096, 1, testsupport::MarkupText));
    writer.Add("word/document.xml", true, 6, Pieces(documentMiB, MiB, 2, testsupport::MarkupText));
    for (int i = 0; i < 40; ++i)  // photos, stored
        writer.Add("word/media/image" + std::to_string(i + 1) + ".jpeg", false, 0,
                   Pieces(5, MiB / 2, 100 + 10 * i, testsupport::NoiseBytes));
    for (int i = 0; i < 20; ++i)  // photos, deflated anyway
        writer.Add("word/media/photo" + std::to_string(i + 1) + ".png", true, 6,
                   Pieces(5, MiB / 2, 1000 + 10 * i, testsupport::NoiseBytes));
    for (int i = 0; i < 10; ++i)  // drawings, compressible
        writer.Add("word/media/drawing" + std::to_string(i + 1) + ".bmp", true, 6,
                   Pieces(8, MiB / 2, 5000 + 10 * i, Patterned));
    if (!writer.Finish()) {
        std::fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }

    std::uint64_t output = 0;
    for (const EntryPlace& e : writer.Entries()) output += e.uncompressed;
    std::printf("package: %.1f MB, %zu entries, %.1f MB extracted\n", writer.Size() / 1e6,
                writer.Entries().size(), output / 1e6);
    std::printf("peak memory of this process before the runs: %.1f MiB\n", OwnPeakKiB() / 1024.0);

    // Baselines with output blocks of 16, 64 and 256 KiB.
    const std::vector<std::size_t> sinks{16384, 65536, 262144};
    double bestExtract = 1e30;
    std::vector<double> bestBaseline(sinks.size(), 1e30);
    long maxRss = 0;
    for (int r = 0; r < runs; ++r) {
        double seconds = 0;
        long rss = 0;
        std::vector<double> baseline;
        if (!TimeExtraction(archive, dest, seconds, rss) || !TimeBaselines(archive, writer.Entries(), sinks, baseline)) {
            std::fprintf(stderr, "run failed\n");
            return 1;
        }
        std::printf("run %d: extraction %.3f s, peak memory %.1f MiB; baselines", r + 1, seconds, rss / 1024.0);
        for (std::size_t i = 0; i < sinks.size(); ++i) std::printf(" %.3f s", baseline[i]);
        std::printf("\n");
        bestExtract = std::min(bestExtract, seconds);
        for (std::size_t i = 0; i < sinks.size(); ++i) bestBaseline[i] = std::min(bestBaseline[i], baseline[i]);
        maxRss = std::max(maxRss, rss);
    }
    // The extraction's result is checked once: every entry has its size.
    bool sizesOk = true;
    for (const EntryPlace& e : writer.Entries()) {
        core::ByteFile f;
        sizesOk = sizesOk && f.Open(dest + "/" + e.name, core::ByteFile::Mode::Read) &&
                  static_cast<std::uint64_t>(f.Size()) == e.uncompressed;
    }
    if (keep)
        std::printf("package kept: %s\n", archive.c_str());
    else
        core::RemoveTree(folder);

    std::printf("best of %d: extraction %.3f s (%.0f MB/s of output)\n", runs, bestExtract,
                output / 1e6 / bestExtract);
    for (std::size_t i = 0; i < sinks.size(); ++i)
        std::printf("baseline with %3zu KiB output blocks: %.3f s, ratio extraction/baseline %.3f%s\n",
                    sinks[i] / 1024, bestBaseline[i], bestExtract / bestBaseline[i],
                    sinks[i] == REFERENCE_SINK ? " (reference; target <= 1.3)" : "");
    std::printf("peak memory of the extraction (ru_maxrss): %.1f MiB (target < 64 MiB)\n", maxRss / 1024.0);
    std::printf("extracted sizes %s\n", sizesOk ? "match" : "DO NOT match");
    return sizesOk ? 0 : 1;
}

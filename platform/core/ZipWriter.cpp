/*
 * ZipWriter wraps a minizip handle that writes through callbacks over a raw descriptor, opened
 * without following links and refused unless it is a regular file. ZipWriterCreate opens it. Each
 * ZipWriterAddFile streams one source in 64 KiB chunks into an entry whose method, ZIP64 flag, DOS
 * time and Unix mode are fixed when the entry opens. ZipWriterClose writes the directory and frees
 * the handle, so calls go Create, any number of AddFile, then Close.
 */
#include "platform/core/ZipWriter.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <zip.h>
#include <zlib.h>

#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"

namespace platform::core {

struct ZipWriter {
    zipFile zip = nullptr;
};

namespace {

constexpr int kDeflateLevel = 8;
constexpr std::size_t kReadChunk = 64 * 1024;
// Central directory "version made by": Unix host, ZIP format version 2.0, so
// that the stored external attributes are read as a Unix mode.
constexpr unsigned long kVersionMadeBy = (3ul << 8) | 20ul;
// Sizes from this value on need the ZIP64 extra field (0xFFFFFFFF itself is
// the marker that points readers to it).
constexpr std::uint64_t kZip32Limit = 0xFFFFFFFFull;

// --- minizip file functions over a descriptor opened without following links.

struct ArchiveStream {
    // The I/O callbacks record errno here, and CloseArchive reports any recorded error, so a
    // failed write also makes the final close fail.
    int fd = -1;
    int error = 0;
};

voidpf OpenArchive(voidpf, const void* filename, int mode) {
    if (!filename) return nullptr;
    int flags = O_CLOEXEC | O_NOFOLLOW;
    // Create mode truncates for read-write, read-only access opens as is, and any other mode opens
    // read-write without truncating. The 0666 is filtered by the umask.
    if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
        flags |= O_RDONLY;
    } else {
        flags |= O_RDWR;
    }
    int fd;
    do {
        fd = ::open(static_cast<const char*>(filename), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st {};
    // fstat on the opened descriptor rejects a FIFO, device or folder without a second lookup of
    // the path.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return new ArchiveStream{fd, 0};
}

uLong ReadArchive(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<ArchiveStream*>(stream);
    auto* out = static_cast<unsigned char*>(buf);
    uLong done = 0;
    // read may return fewer bytes, so it loops until size is reached, end of file comes or an
    // error other than EINTR occurs, returning what it got.
    while (done < size) {
        ssize_t n = ::read(s->fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            s->error = errno;
            break;
        }
        if (n == 0) break;
        done += static_cast<uLong>(n);
    }
    return done;
}

uLong WriteArchive(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* s = static_cast<ArchiveStream*>(stream);
    const std::size_t done = WriteToDescriptor(s->fd, buf, size);
    // A short count means failure, and its errno is kept for ArchiveError and for the close.
    if (done < size) s->error = errno;
    return static_cast<uLong>(done);
}

ZPOS64_T TellArchive(voidpf, voidpf stream) {
    auto* s = static_cast<ArchiveStream*>(stream);
    off_t pos = ::lseek(s->fd, 0, SEEK_CUR);
    if (pos < 0) {
        s->error = errno;
        return static_cast<ZPOS64_T>(-1);
    }
    return static_cast<ZPOS64_T>(pos);
}

long SeekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<ArchiveStream*>(stream);
    int whence = SEEK_SET;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_CUR: whence = SEEK_CUR; break;
        case ZLIB_FILEFUNC_SEEK_END: whence = SEEK_END; break;
        case ZLIB_FILEFUNC_SEEK_SET: whence = SEEK_SET; break;
        default: return -1;
    }
    if (::lseek(s->fd, static_cast<off_t>(offset), whence) < 0) {
        s->error = errno;
        return -1;
    }
    return 0;
}

int CloseArchive(voidpf, voidpf stream) {
    auto* s = static_cast<ArchiveStream*>(stream);
    int rc = ::close(s->fd);
    // The stream is freed whether or not closing failed.
    bool failed = rc != 0 || s->error != 0;
    delete s;
    return failed ? -1 : 0;
}

int ArchiveError(voidpf, voidpf stream) { return static_cast<ArchiveStream*>(stream)->error; }

zlib_filefunc64_def ArchiveFileFunctions() {
    zlib_filefunc64_def def{};
    def.zopen64_file = OpenArchive;
    def.zread_file = ReadArchive;
    def.zwrite_file = WriteArchive;
    def.ztell64_file = TellArchive;
    def.zseek64_file = SeekArchive;
    def.zclose_file = CloseArchive;
    def.zerror_file = ArchiveError;
    def.opaque = nullptr;
    return def;
}

// MS-DOS date and time (local time, two-second resolution), clamped to the
// range the format can hold.
uLong DosDateTime(std::time_t when) {
    std::tm local {};
    if (!::localtime_r(&when, &local)) return (1u << 21) | (1u << 16);  // 1980-01-01
    int year = local.tm_year + 1900;
    if (year < 1980) return (1u << 21) | (1u << 16);
    // The year field has seven bits, 127 years past 1980, so later times clamp to its last even
    // second.
    if (year > 2107) {
        year = 2107;
        local.tm_mon = 11;
        local.tm_mday = 31;
        local.tm_hour = 23;
        local.tm_min = 59;
        local.tm_sec = 58;
    }
    // Bits 25-31 hold years since 1980, 21-24 the month, 16-20 the day, 11-15 the hour, 5-10 the
    // minute and 0-4 the seconds halved. A time of 14:30:45 fills the low half with (14 << 11) |
    // (30 << 5) | 22.
    return (static_cast<uLong>(year - 1980) << 25) | (static_cast<uLong>(local.tm_mon + 1) << 21) |
           (static_cast<uLong>(local.tm_mday) << 16) | (static_cast<uLong>(local.tm_hour) << 11) |
           (static_cast<uLong>(local.tm_min) << 5) | (static_cast<uLong>(local.tm_sec / 2));
}

// Largest deflate output for size input bytes (stored blocks at worst), so a
// file just under the 32-bit limit that does not compress still gets ZIP64.
std::uint64_t DeflatedSizeBound(std::uint64_t size) { return size + (size >> 12) + (size >> 14) + 64; }

}  // namespace

// The suffix keeps its dot. "a.tar.gz" yields ".gz" and is stored, "notes.ZIP" is stored too, and
// a name without a dot is always deflated.
bool ZipWriterStoresEntry(const std::string& entryName) {
    static const char* const kStoredSuffixes[] = {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    std::size_t dot = entryName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view suffix(entryName.data() + dot, entryName.size() - dot);
    for (const char* stored : kStoredSuffixes) {
        if (EqualsNoCase(suffix, stored)) return true;
    }
    return false;
}

ZipWriter* ZipWriterCreate(const std::string& archivePath) {
    // An empty path fails before any file is touched. APPEND_STATUS_CREATE opens through
    // OpenArchive in create mode, which truncates an existing file.
    if (archivePath.empty()) return nullptr;
    zlib_filefunc64_def functions = ArchiveFileFunctions();
    zipFile zip = zipOpen2_64(archivePath.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip) return nullptr;
    return new ZipWriter{zip};
}

int ZipWriterAddFile(ZipWriter* writer, const std::string& entryName, const std::string& sourcePath) {
    // The ZIP name length field has 16 bits, hence the 0xFFFF cap. An embedded NUL would cut the
    // name, which is passed as a C string.
    if (!writer || entryName.empty() || entryName.size() > 0xFFFF ||
        entryName.find('\0') != std::string::npos) {
        return 0;
    }
    ByteFile source;
    if (!source.Open(sourcePath, ByteFile::Mode::Read)) return 0;
    struct stat st {};
    if (::lstat(sourcePath.c_str(), &st) != 0) return 0;
    std::int64_t size = source.Size();
    if (size < 0) return 0;

    const bool stored = ZipWriterStoresEntry(entryName);
    const auto usize = static_cast<std::uint64_t>(size);
    // ZIP64 must be chosen when the entry opens. A stored file of 4,294,967,294 bytes stays
    // 32-bit, but deflated its bound adds over a million bytes and passes the limit.
    const bool zip64 = (stored ? usize : DeflatedSizeBound(usize)) >= kZip32Limit;

    zip_fileinfo info {};
    info.dosDate = DosDateTime(st.st_mtime);
    info.internal_fa = 0;
    // st_mode carries both type and permission bits, and shifted left 16 they fill the high half
    // of the external attributes.
    info.external_fa = static_cast<uLong>(st.st_mode & 0xFFFF) << 16;

    // Method 0 with level 0 stores the data. A negative MAX_WBITS gives raw deflate without a zlib
    // header, which is the form ZIP entries hold.
    int rc = zipOpenNewFileInZip4_64(writer->zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     stored ? 0 : Z_DEFLATED, stored ? 0 : kDeflateLevel, 0, -MAX_WBITS,
                                     DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, 0,
                                     zip64 ? 1 : 0);
    if (rc != ZIP_OK) return 0;

    bool ok = true;
    std::vector<unsigned char> buffer(kReadChunk);
    for (;;) {
        std::int64_t got = source.Read(buffer.data(), buffer.size());
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        // got is at most kReadChunk, so the cast to unsigned cannot overflow.
        if (zipWriteInFileInZip(writer->zip, buffer.data(), static_cast<unsigned>(got)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // The entry is always closed so that the archive stays consistent.
    if (zipCloseFileInZip(writer->zip) != ZIP_OK) ok = false;
    return ok ? 1 : 0;
}

int ZipWriterClose(ZipWriter* writer) {
    if (!writer) return 0;
    int rc = zipClose(writer->zip, nullptr);
    // The writer is freed even when zipClose fails.
    delete writer;
    return rc == ZIP_OK ? 1 : 0;
}

}  // namespace platform::core

#include "archive/ArchiveInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qinghe {

namespace {

constexpr ZPOS64_T kWindow = 64 * 1024;

struct Input {
    int fd = -1;
    ZPOS64_T size = 0;
    ZPOS64_T position = 0;
    ZPOS64_T windowStart = 0;
    std::unique_ptr<char[]> window; // made at the first small read, never filled beforehand
    ZPOS64_T windowLength = 0;      // the bytes from windowStart on that it holds
    int error = 0;
};

// pread until n bytes or the end of the file; -1 on an error.
long long readAt(int fd, char* out, ZPOS64_T n, ZPOS64_T offset)
{
    ZPOS64_T done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, out + done, size_t(n - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += ZPOS64_T(got);
    }
    return static_cast<long long>(done);
}

voidpf ZCALLBACK openInput(voidpf, const void* filename, int mode)
{
    // Only reading is served here; the archive is written through minizip's own functions.
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const int fd = ::open(static_cast<const char*>(filename), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto* input = new Input;
    input->fd = fd;
    input->size = ZPOS64_T(info.st_size);
    return input;
}

uLong ZCALLBACK readInput(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* in = static_cast<Input*>(stream);
    char* out = static_cast<char*>(buf);
    uLong done = 0;
    const auto inWindow = [in] {
        return in->position >= in->windowStart && in->position < in->windowStart + in->windowLength;
    };
    if (inWindow()) {
        const ZPOS64_T offset = in->position - in->windowStart;
        const uLong take = uLong(std::min<ZPOS64_T>(size, in->windowLength - offset));
        std::memcpy(out, in->window.get() + offset, take);
        done = take;
        in->position += take;
    }
    if (done == size || in->position >= in->size)
        return done;
    const uLong rest = size - done;
    if (rest >= kWindow) {
        const long long got = readAt(in->fd, out + done, rest, in->position);
        if (got < 0) {
            in->error = errno;
            return done;
        }
        in->position += ZPOS64_T(got);
        return done + uLong(got);
    }
    if (!in->window)
        in->window.reset(new char[kWindow]);
    in->windowLength = 0;
    const long long got = readAt(in->fd, in->window.get(), kWindow, in->position);
    if (got < 0) {
        in->error = errno;
        return done;
    }
    in->windowLength = ZPOS64_T(got);
    in->windowStart = in->position;
    const uLong take = uLong(std::min<ZPOS64_T>(rest, ZPOS64_T(got)));
    std::memcpy(out + done, in->window.get(), take);
    in->position += take;
    return done + take;
}

uLong ZCALLBACK writeInput(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellInput(voidpf, voidpf stream) { return static_cast<Input*>(stream)->position; }

long ZCALLBACK seekInput(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* in = static_cast<Input*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = in->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = in->size; break;
    default: return -1;
    }
    // The offset is unsigned; past the end is allowed, as with stdio, and later reads give nothing.
    constexpr ZPOS64_T largest = ZPOS64_T(INT64_MAX);
    if (base > largest || offset > largest - base)
        return -1;
    in->position = base + offset;
    return 0;
}

int ZCALLBACK closeInput(voidpf, voidpf stream)
{
    auto* in = static_cast<Input*>(stream);
    const int rc = ::close(in->fd);
    delete in;
    return rc == 0 ? 0 : -1;
}

int ZCALLBACK errorInput(voidpf, voidpf stream) { return static_cast<Input*>(stream)->error; }

} // namespace

zlib_filefunc64_def archiveInputFunctions()
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openInput;
    functions.zread_file = readInput;
    functions.zwrite_file = writeInput;
    functions.ztell64_file = tellInput;
    functions.zseek64_file = seekInput;
    functions.zclose_file = closeInput;
    functions.zerror_file = errorInput;
    functions.opaque = nullptr;
    return functions;
}

} // namespace qinghe

/*
 * Computes CRC-32 values, checks names and moves whole files between memory and disk; the
 * functions share no state. A read checks the opened descriptor, then collects blocks up to the
 * size limit. A write goes through a temporary file: fill it, sync it if asked, close it, ask the
 * caller's hook, then rename. Failures come back as false with a message in error.
 */
#include "formats.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

// Works byte by byte through a table of 256 remainders. Empty input gives 0, because the initial
// and final inversions cancel out.
std::uint32_t crc32(std::string_view bytes)
{
    // Built on the first call only; initialisation of a local static is thread-safe.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool valid_name(std::string_view name)
{
    if (name.empty() || name.size() > 200)
        return false;
    // Explicit ranges keep the result independent of the locale, unlike isalnum.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
              || c == '#'))
            return false;
    return true;
}

bool read_file(const std::string &path, std::string &bytes, std::string &error, std::size_t limit)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asking the descriptor rather than the path ensures that the file checked is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        ::close(fd);
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        error = path + ": file too large";
        ::close(fd);
        return false;
    }
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Checked again while reading, since the file may have grown after fstat.
        if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            error = path + ": file too large";
            ::close(fd);
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool write_file_atomic(const std::string &path, std::string_view bytes, std::string &error,
                       const std::function<bool(std::string &)> &beforeRename, Durability durability)
{
    std::random_device rd;
    std::string temp;
    int fd = -1;
    // O_EXCL refuses an existing file, so another writer's temporary file is not reused; only that
    // collision leads to a new random suffix.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".~%08x.tmp", static_cast<unsigned>(rd()));
        temp = path + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // write may accept only part of the data, so continue from done.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Syncing before the rename keeps a crash from leaving the target name on incomplete data.
    const bool synced = durability == Durability::Unsynced || ::fsync(fd) == 0;
    // close can overwrite errno, so the reason for a failed fsync is kept here.
    const int syncError = errno;
    if (::close(fd) != 0 || !synced) {
        if (!synced)
            errno = syncError;
        error = path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Runs with the temporary file closed and the target untouched; the hook supplies its own
    // error text.
    if (beforeRename && !beforeRename(error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace standin

/*
 * Maps a name to a per-user POSIX shared memory object, creates or opens that object, and maps
 * views of it. Every entry point gets the object name from SharedMemoryObjectName, so creating,
 * mapping and removing all use the same name for a map name. CreateSharedMemory first tries an
 * exclusive create and opens an existing object only after EEXIST, so the ownership check applies
 * only to objects this call did not make.
 */
#include "platform/shared_memory.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

constexpr std::size_t kLongestPlainName = 200;

bool IsPlainName(std::string_view name)
{
    if (name.empty() || name.size() > kLongestPlainName)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                        || c == '_' || c == '.' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// The object must be ours and closed to everybody else.
bool IsPrivateToUs(const struct stat &st)
{
    // 077 covers the group and other permission bits. Any of them set, another owner, or a
    // non-regular file rejects the object.
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string SharedMemoryObjectName(std::string_view mapName)
{
    std::string name = "/convtaux-" + std::to_string(::geteuid()) + "-";
    if (IsPlainName(mapName)) {
        name.append(mapName);
    } else {
        // Any other name is replaced by '#' and its hex SHA-256; for example, "a/b" is not plain
        // because of the '/'. '#' never appears in a plain name, so the two forms cannot collide.
        const QByteArray digest = QCryptographicHash::hash(
            QByteArray(mapName.data(), static_cast<qsizetype>(mapName.size())),
            QCryptographicHash::Sha256);
        name += '#';
        name += digest.toHex().toStdString();
    }
    return name;
}

SysResult<SharedMemoryHandle> CreateSharedMemory(std::string_view mapName, std::size_t size)
{
    if (size == 0)
        return SystemError{"shm_open", EINVAL};
    const std::string name = SharedMemoryObjectName(mapName);

    bool created = true;
    auto fd = SystemCall("shm_open", [&] {
        return ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    });
    if (!fd && fd.error().code == EEXIST) {
        created = false;
        fd = SystemCall("shm_open", [&] {
            return ::shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        });
    }
    if (!fd)
        return fd.error();

    struct stat st {};
    auto checked = SystemCall("fstat", [&] { return ::fstat(*fd, &st); });
    if (!checked) {
        ::close(*fd);
        return checked.error();
    }
    if (!created && !IsPrivateToUs(st)) {
        ::close(*fd);
        return SystemError{"shm_open", EACCES};
    }
    // The object only grows: a larger existing one keeps its size, and the handle records the
    // asked size.
    if (static_cast<std::size_t>(st.st_size) < size) {
        auto grown = SystemCall("ftruncate", [&] {
            return ::ftruncate(*fd, static_cast<off_t>(size));
        });
        if (!grown) {
            ::close(*fd);
            // Only an object this call made is unlinked on failure; one made by another process is
            // left in place.
            if (created)
                ::shm_unlink(name.c_str());
            return grown.error();
        }
    }
    return SharedMemoryHandle{*fd, size};
}

SysResult<void *> MapSharedMemoryView(const SharedMemoryHandle &handle, std::size_t size)
{
    if (handle.fd < 0 || size == 0 || size > handle.size)
        return SystemError{"mmap", EINVAL};
    void *view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, handle.fd, 0);
    if (view == MAP_FAILED)
        return SystemError{"mmap", errno};
    return view;
}

void RemoveSharedMemory(std::string_view mapName)
{
    ::shm_unlink(SharedMemoryObjectName(mapName).c_str());
}

} // namespace convtaux::platform

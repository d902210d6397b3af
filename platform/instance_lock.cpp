/*
 * Holds a single-instance lock as an open descriptor with an exclusive flock on a per-name file in
 * the runtime folder. TryAcquire first releases any lock already held, then opens, checks and
 * locks the file. It records a reason in m_problem for every failure except contention.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/runtime_folder.h"
#include "platform/string_format.h"

namespace tarn {

CInstanceLock::~CInstanceLock() { Release(); }

bool CInstanceLock::TryAcquire(const std::string& name) {
  Release();
  m_problem.clear();
  std::string folder = RuntimeFolder();
  if (!PrepareRuntimeFolder(folder, m_problem)) return false;
  std::string path = folder + name + ".lock";
  // No link is followed and no FIFO can block the start.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    m_problem = StringFormat("the lock %s cannot be made: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat info {};
  // Refuses anything but a regular file owned by the real user, so a file someone else placed
  // there cannot stand in for the lock.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
    m_problem = StringFormat("the lock %s is not a file of this user; refused", path.c_str());
    ::close(fd);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another process holds the lock; m_problem then stays empty, so callers can
    // tell contention from a real failure.
    if (errno != EWOULDBLOCK) m_problem = StringFormat("the lock %s cannot be taken: %s", path.c_str(), std::strerror(errno));
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void CInstanceLock::Release() {
  if (m_fd >= 0) {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
  }
}

}  // namespace tarn

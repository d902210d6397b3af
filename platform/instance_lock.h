#pragma once
// The single-instance lock: an advisory lock on a file in the runtime folder.
// The kernel drops it when the process ends, however it ends.
#include <string>

namespace tarn {

class CInstanceLock {
 public:
  CInstanceLock() = default;
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // Takes the lock named `name` in the runtime folder. False when another
  // process holds it, or when the lock cannot be made: then Problem() says
  // why (a runtime folder that is not ours, a link where the file belongs).
  bool TryAcquire(const std::string& name);
  void Release();
  bool Held() const { return m_fd >= 0; }
  // Empty when the last TryAcquire failed only because another process holds the lock.
  const std::string& Problem() const { return m_problem; }

 private:
  int m_fd = -1;
  std::string m_problem;
};

}  // namespace tarn

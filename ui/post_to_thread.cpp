#include "ui/post_to_thread.h"

#include <QMetaObject>
#include <QObject>

#if defined(__SANITIZE_THREAD__)
#define TARN_TELL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARN_TELL_TSAN 1
#endif
#endif

#ifdef TARN_TELL_TSAN
#include <sanitizer/tsan_interface.h>
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace tarn {

void PostToThreadOf(QObject* context, std::function<void()> work) {
#ifdef TARN_TELL_TSAN
  // The work's box is released here and acquired where it runs, the edge
  // Qt's queue makes; the thread that runs it frees it, so nothing of it is
  // touched here afterwards. Qt's slot object around it is made with the
  // sanitizer looking away, as if Qt had made it (Qt frees it too).
  auto* box = new std::function<void()>(std::move(work));
  __tsan_release(box);
  AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
  const bool posted = QMetaObject::invokeMethod(
      context,
      [box] {
        __tsan_acquire(box);
        (*box)();
        delete box;
      },
      Qt::QueuedConnection);
  AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
  if (!posted) delete box;
#else
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
#endif
}

}  // namespace tarn

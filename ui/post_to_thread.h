#pragma once
// Runs work later on the thread of context (its event loop), from any thread,
// through Qt's event queue: every call posts, none runs at once.
//
// Under ThreadSanitizer the hand-over is stated to it: Qt is not built with
// the sanitizer, so the order its queue gives between what the posting thread
// did before posting and what the work then does is invisible, and the
// function object Qt carries across reads as written by one thread and read
// by another without order. The work itself is checked as any other code.
#include <functional>

class QObject;

namespace tarn {

void PostToThreadOf(QObject* context, std::function<void()> work);

}  // namespace tarn

#pragma once
// Waiting in benches that run the program's own event loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace tarn::bench {

// Runs the event loop, in slices of at most sliceMs, until done() holds or
// timeoutMs have passed; false on the time-out.
template <class Fn>
bool PumpUntil(Fn done, int timeoutMs, int sliceMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
  }
  return true;
}

}  // namespace tarn::bench

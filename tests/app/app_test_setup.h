#pragma once
// The opening steps of the tests that build the program's windows.
#include <QCoreApplication>
#include <QTimer>

#include <string>

#include "ui/resource_manager.h"

namespace tarn::test {

// An earlier test's "exit" asked a loop that was not running to quit; that
// request would end this test's modal loops at once. A loop of the
// application's own takes it and clears it.
inline void ClearLeftoverQuit() {
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// The skin of the source tree; false when its resources do not load.
inline bool LoadSourceSkin() {
  CResourceManager::Instance().SetResourcePath(std::string(TARN_SOURCE_DIR) + "/skin/");
  return CResourceManager::Instance().LoadResource("res.xml");
}

}  // namespace tarn::test

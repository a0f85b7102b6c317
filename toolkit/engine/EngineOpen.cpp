#include "toolkit/engine/EngineOpen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <string_view>
#include <thread>

#include "platform/media/base/network_address.h"

namespace toolkit {
namespace {
bool OpensFromTheNetwork(std::string_view address) {
  if (address.starts_with("file:")) address.remove_prefix(5);
  return IsNetworkAddress(address);
}

bool OnTheApplicationThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && application->thread() == QThread::currentThread();
}
}  // namespace

int OpenAddress(IVMPlayer* engine, const std::string& address) {
  if (!OpensFromTheNetwork(address) || !OnTheApplicationThread()) return engine->Open(address.c_str());
  static bool opening = false;  // the application thread's open under way
  if (opening) return kPlayerNotNow;
  opening = true;
  int result = kPlayerFailed;
  QEventLoop loop;
  std::thread worker([&] {
    result = engine->Open(address.c_str());
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  opening = false;
  return result;
}

}  // namespace toolkit

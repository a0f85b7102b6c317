#include "toolkit/engine/EngineOpen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <string_view>
#include <thread>

#include "platform/base/log.h"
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

int EngineOpener::OpenAddress(IVMPlayer* engine, const std::string& address) {
  if (!OpensFromTheNetwork(address) || !OnTheApplicationThread()) return engine->Open(address.c_str());
  if (opening_) {
    MORVANE_LOG(engine, Warning, "Open %s: refused while another network open is under way",
                platform::log::WithoutCredentials(address).c_str());
    return kPlayerNotNow;
  }
  opening_ = true;
  int result = kPlayerFailed;
  QEventLoop loop;
  std::thread worker([&] {
    result = engine->Open(address.c_str());
    // A plain event (the loop ends on it), so nothing of Qt's is shared with this thread
    // after the post. The join below orders `result`.
    QCoreApplication::postEvent(&loop, new QEvent(QEvent::Quit));
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  opening_ = false;
  return result;
}

}  // namespace toolkit

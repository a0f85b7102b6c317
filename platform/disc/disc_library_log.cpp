/*
 * Routes libcdio and libdvdread messages into the disc log, mapping each library's levels onto the
 * log's levels. libcdio gets one process-wide handler, installed once. libdvdread gets a pointer
 * to a logger for each disc it opens.
 */
#include "platform/disc/disc_library_log.h"

#include <cdio/logging.h>

#include <cstdio>
#include <mutex>

#include "platform/base/log.h"

namespace platform::disc {
namespace {
using platform::log::Level;

void CdioHandler(cdio_log_level_t cdioLevel, const char message[]) {
  // Levels at or above error map to Error, and anything below info becomes Debug.
  const Level level = cdioLevel >= CDIO_LOG_ERROR  ? Level::Error
                      : cdioLevel == CDIO_LOG_WARN ? Level::Warning
                      : cdioLevel == CDIO_LOG_INFO ? Level::Info
                                                   : Level::Debug;
  if (platform::log::Enabled("disc", level)) platform::log::Write("disc", level, "libcdio: %s", message);
}

void DvdReadHandler(void*, dvd_logger_level_t dvdLevel, const char* format, va_list args) {
  const Level level = dvdLevel == DVD_LOGGER_LEVEL_ERROR  ? Level::Error
                      : dvdLevel == DVD_LOGGER_LEVEL_WARN ? Level::Warning
                      : dvdLevel == DVD_LOGGER_LEVEL_INFO ? Level::Info
                                                          : Level::Debug;
  // The level is checked before formatting, so disabled levels cost no vsnprintf. Longer messages
  // are cut to fit the 1024-byte buffer.
  if (!platform::log::Enabled("disc", level)) return;
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  platform::log::Write("disc", level, "libdvdread: %s", text);
}

// Static storage, so the pointer handed out stays valid for every opened disc.
const dvd_logger_cb kDvdReadLogger{DvdReadHandler};
}  // namespace

void RouteCdioMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    // libcdio drops messages below this level before any handler sees them.
    cdio_loglevel_default = CDIO_LOG_DEBUG;
    cdio_log_set_handler(CdioHandler);
  });
}

const dvd_logger_cb* DvdReadLogger() { return &kDvdReadLogger; }

}  // namespace platform::disc

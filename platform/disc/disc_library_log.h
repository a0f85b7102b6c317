// The disc libraries' messages go to the "disc" log instead of standard error.
#pragma once

#include <dvdread/dvd_reader.h>

namespace platform::disc {

// libcdio has one handler for the process; installed once, by the first opener of a disc.
void RouteCdioMessages();
// The logger to give DVDOpen2 (libdvdread takes one per opened disc).
const dvd_logger_cb* DvdReadLogger();

}  // namespace platform::disc

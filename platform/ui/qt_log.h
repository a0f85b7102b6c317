// Qt's messages go to the "ui" log instead of standard error.
#pragma once

namespace platform::ui {

// Installs the route (once; the window framework calls it when it starts Qt).
void RouteQtMessages();

}  // namespace platform::ui

// The open-file dialog of the main window: several existing files, a filter in the
// "name|patterns|...||" form.
#pragma once

#include <string>
#include <vector>

#include <QStringList>

class QWidget;

namespace varnplayer {
// Qt's filter list from "name|patterns|name|patterns||".
QStringList FilterList(const std::string& filter);
std::vector<std::string> AskMediaFiles(QWidget* parent, const std::string& filter, const std::string& startFolder);
}  // namespace varnplayer

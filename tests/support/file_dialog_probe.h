// Looks at the next file dialog that the code under test runs (the real Qt dialog, modal) and
// cancels it: its size and whether every column of its detail view can be seen whole, with
// what it shows for the files of the folder it opened in.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

class QFileDialog;

namespace test_support {

struct FileDialogLook {
  bool seen = false;
  QSize size;
  // Headers of the detail view's columns that are cut at the view's edges (or lie past them),
  // or narrower than their header or (but for the name) than what they show.
  QStringList cutColumns;
};

// What every file dialog must look like: seen, at least 800 px wide, no column cut.
inline void ExpectEveryColumnShown(const FileDialogLook& look) {
  ASSERT_TRUE(look.seen);
  EXPECT_GE(look.size.width(), 800);
  EXPECT_TRUE(look.cutColumns.isEmpty()) << look.cutColumns.join(", ").toStdString();
}

class FileDialogProbe {
 public:
  // Watches from now on; the first file dialog shown is looked at once and cancelled. Dialogs
  // opened meanwhile start as for a new user: not from the view state that earlier dialogs
  // saved in the user's Qt settings. With `rowsExpected`, the dialog is looked at once its
  // folder shows that many entries (or after a bound); without, once it shows any.
  explicit FileDialogProbe(int rowsExpected = 1);

  const FileDialogLook& Look() const { return look_; }

 private:
  void Poll();
  void Inspect(QFileDialog& dialog);

  QTemporaryDir settings_;
  QTimer timer_;
  QElapsedTimer sinceShown_;
  QElapsedTimer sinceFilled_;
  FileDialogLook look_;
  int rowsExpected_;
};

}  // namespace test_support

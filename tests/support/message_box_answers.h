// Answers message boxes without showing them, in this process (the box service) and in the
// child processes it starts meanwhile ($MORVANE_MESSAGEBOX_ANSWER, read by the service).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "tests/support/temp_folder.h"

namespace test_support {

struct AskedBox {
  std::string text;
  std::string caption;
  UINT type = 0;
  int answer = 0;
};

class MessageBoxAnswers {
 public:
  // Answers used in turn (IDOK, IDYES, ...); the last one answers every box after it.
  explicit MessageBoxAnswers(std::vector<int> answers);
  ~MessageBoxAnswers();
  MessageBoxAnswers(const MessageBoxAnswers&) = delete;
  MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

  // Boxes asked in this process, in order.
  const std::vector<AskedBox>& Asked() const { return asked_; }
  // Boxes asked by child processes (line breaks of their texts come back as "\n").
  std::vector<AskedBox> AskedByChildren() const;

 private:
  std::vector<int> answers_;
  std::vector<AskedBox> asked_;
  TempFolder folder_;
  std::unique_ptr<ScopedEnv> answerEnv_;
  std::unique_ptr<ScopedEnv> logEnv_;
  std::function<int(HWND, const std::string&, const std::string&, UINT)> previous_;
};

}  // namespace test_support

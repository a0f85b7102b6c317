/*
 * The constructor writes the answers as a comma-separated list into one environment variable and a
 * log path into another, for child processes. It also swaps this process's message-box service for
 * a lambda that hands out the answers in turn. The destructor puts the old service back, and
 * AskedByChildren parses the tab-separated log the children wrote.
 */
#include "tests/support/message_box_answers.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/ui/services.h"

namespace test_support {

MessageBoxAnswers::MessageBoxAnswers(std::vector<int> answers) : answers_(std::move(answers)) {
  // An empty list answers IDOK, so the index below never reads an empty vector.
  if (answers_.empty()) answers_.push_back(IDOK);
  std::string list;
  for (int answer : answers_) {
    if (!list.empty()) list += ',';
    // {1, 2} becomes "1,2".
    list += std::to_string(answer);
  }
  answerEnv_ = std::make_unique<ScopedEnv>("MORVANE_MESSAGEBOX_ANSWER", list);
  logEnv_ = std::make_unique<ScopedEnv>("MORVANE_MESSAGEBOX_LOG", (folder_.Path() / "boxes.log").string());
  auto& service = platform::ui::Services().messageBox;
  previous_ = service;
  service = [this](HWND, const std::string& text, const std::string& caption, UINT type) {
    // Clamps at the last answer: with answers {A, B}, the third and later boxes get B.
    const int answer = answers_[std::min(asked_.size(), answers_.size() - 1)];
    asked_.push_back(AskedBox{text, caption, type, answer});
    return answer;
  };
}

MessageBoxAnswers::~MessageBoxAnswers() { platform::ui::Services().messageBox = previous_; }

std::vector<AskedBox> MessageBoxAnswers::AskedByChildren() const {
  std::vector<AskedBox> boxes;
  std::ifstream log(folder_.Path() / "boxes.log");
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    std::string type, caption, text, answer;
    // Fields in order: type, caption, text, answer; lines with fewer fields are skipped, and
    // non-numeric type or answer makes stoul or stoi throw.
    if (!std::getline(fields, type, '\t') || !std::getline(fields, caption, '\t') ||
        !std::getline(fields, text, '\t') || !std::getline(fields, answer))
      continue;
    boxes.push_back(AskedBox{text, caption, static_cast<UINT>(std::stoul(type)), std::stoi(answer)});
  }
  return boxes;
}

}  // namespace test_support

/*
 * Replaces a dialog template control with a column of two auto-repeating arrow buttons. The number
 * they step is kept only as the buddy window's text: GetPos parses and clamps it, SetPos writes a
 * clamped value back, and Step reads, adds and writes.
 */
#include "platform/ui/up_down_ctrl.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/ui/dialog_template.h"

QWidget* CUpDownCtrl::CreateFromTemplate(const DialogControl& control, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The up arrow is added first and adds 1. NoFocus keeps keyboard focus in the buddy while
  // clicking.
  for (const int delta : {1, -1}) {
    auto* arrow = new QToolButton(box);
    arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setAutoRepeat(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(arrow, &QToolButton::clicked, box, [this, delta] { Step(delta); });
    layout->addWidget(arrow);
  }
  platform::ui::PlaceTemplateWidget(box, control);
  return box;
}

void CUpDownCtrl::SetRange(int lower, int upper) {
  // The ends may come in either order: SetRange(10, 0) gives the range 0..10.
  lower_ = std::min(lower, upper);
  upper_ = std::max(lower, upper);
}

int CUpDownCtrl::GetPos() const {
  const std::string text = buddy_ ? buddy_->GetWindowText() : std::string();
  int value = lower_;
  // Leading blanks are skipped, so " 42" gives 42. Empty or all-blank text puts begin at the end,
  // parsing fails and the lower end is used; "12ab" gives 12.
  const char* begin = text.data() + std::min(text.find_first_not_of(' '), text.size());
  if (std::from_chars(begin, text.data() + text.size(), value).ec != std::errc()) value = lower_;
  return std::clamp(value, lower_, upper_);
}

void CUpDownCtrl::SetPos(int pos) {
  // Without a buddy nothing is written. With the range 0..100, SetPos(150) writes "100".
  if (buddy_) buddy_->SetWindowText(std::to_string(std::clamp(pos, lower_, upper_)));
}

void CUpDownCtrl::Step(int delta) { SetPos(GetPos() + delta); }

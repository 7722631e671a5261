/*
 * Each method records what it was asked and returns the next answer from its queue, front first,
 * or a refusing default when the queue is empty. Shown messages are kept under mu_ and read back
 * as copies. The save-file variants reuse GetOpenFileName, and AskReplaceCancel reuses
 * AskSaveDiscardCancel, so they share those methods' queues and records.
 */
#include "recording_dialogs.h"

namespace dalvo::test {

void RecordingDialogs::ShowMessage(QWidget*, const QString& text, const QString& caption, Icon) {
  std::lock_guard lock(mu_);
  messages_.push_back({text, caption});
}

bool RecordingDialogs::AskYesNo(QWidget*, const QString& text, const QString& caption) {
  questions.push_back({text, caption});
  // No queued answer means No.
  if (yesNoAnswers.empty()) return false;
  bool a = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return a;
}

UserDialogs::Unsaved RecordingDialogs::AskSaveDiscardCancel(QWidget*, const QString& text, const QString& caption) {
  questions.push_back({text, caption});
  if (unsavedAnswers.empty()) return Unsaved::Cancel;
  const Unsaved a = unsavedAnswers.front();
  unsavedAnswers.pop_front();
  return a;
}

bool RecordingDialogs::AskReplaceCancel(QWidget* owner, const QString& text, const QString& caption) {
  // Save and Discard both count as Replace; the answer is taken from unsavedAnswers and the
  // question is recorded there.
  return AskSaveDiscardCancel(owner, text, caption) != Unsaved::Cancel;
}

QString RecordingDialogs::GetOpenFileName(QWidget*, const QString& title, const QString& dir,
                                          const QString& filter) {
  lastDialogTitle = title;
  lastDialogDir = dir;
  lastDialogFilter = filter;
  if (fileAnswers.empty()) return {};
  QString f = fileAnswers.front();
  fileAnswers.pop_front();
  return f;
}

QString RecordingDialogs::GetSaveFileName(QWidget* owner, const QString& title, const QString& dir,
                                          const QString& filter) {
  // Set before delegating; the title, folder, filter and answer are then handled as for an open
  // dialog.
  lastSaveDialogPrompts = true;
  return GetOpenFileName(owner, title, dir, filter);
}

QString RecordingDialogs::GetSaveFileNameNoOverwritePrompt(QWidget* owner, const QString& title, const QString& dir,
                                                           const QString& filter) {
  lastSaveDialogPrompts = false;
  return GetOpenFileName(owner, title, dir, filter);
}

// The current index and editable flag are not recorded.
QString RecordingDialogs::ChooseItem(QWidget*, const QString&, const QString&, const QStringList& items, int, bool) {
  lastChoiceItems = items;
  if (itemAnswers.empty()) return {};
  QString answer = itemAnswers.front();
  itemAnswers.pop_front();
  return answer;
}

std::vector<ShownMessage> RecordingDialogs::messages() const {
  std::lock_guard lock(mu_);
  return messages_;
}

QStringList RecordingDialogs::texts() const {
  std::lock_guard lock(mu_);
  QStringList l;
  for (const auto& m : messages_) l << m.text;
  return l;
}

QString RecordingDialogs::lastText() const {
  std::lock_guard lock(mu_);
  return messages_.empty() ? QString() : messages_.back().text;
}

// Answer queues and the last-dialog fields are left as they are.
void RecordingDialogs::clear() {
  std::lock_guard lock(mu_);
  messages_.clear();
  questions.clear();
}

}  // namespace dalvo::test

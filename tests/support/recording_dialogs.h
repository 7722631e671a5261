#pragma once
// UserDialogs for tests: records every message and answers questions and file
// dialogs from queues the test fills.
#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <vector>

#include "device/ui/user_dialogs.h"

namespace dalvo::test {

struct ShownMessage {
  QString text;
  QString caption;
};

class RecordingDialogs : public UserDialogs {
 public:
  void ShowMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
  bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override;
  Unsaved AskSaveDiscardCancel(QWidget* owner, const QString& text, const QString& caption) override;
  bool AskReplaceCancel(QWidget* owner, const QString& text, const QString& caption) override;
  QString GetOpenFileName(QWidget* owner, const QString& title, const QString& dir,
                          const QString& filter) override;
  QString GetSaveFileName(QWidget* owner, const QString& title, const QString& dir,
                          const QString& filter) override;
  QString GetSaveFileNameNoOverwritePrompt(QWidget* owner, const QString& title, const QString& dir,
                                           const QString& filter) override;
  QString ChooseItem(QWidget* owner, const QString& title, const QString& label, const QStringList& items,
                     int current, bool editable) override;

  // Answers, used in order; an empty queue answers No / cancel.
  std::deque<bool> yesNoAnswers;
  // Answers to the unsaved-edits questions; empty: Cancel. Replace/Cancel
  // questions take Save or Discard as Replace.
  std::deque<Unsaved> unsavedAnswers;
  std::deque<QString> fileAnswers;
  // Answers of ChooseItem (an empty queue cancels), and the items last offered.
  std::deque<QString> itemAnswers;
  QStringList lastChoiceItems;

  std::vector<ShownMessage> messages() const;
  QStringList texts() const;      // texts of the messages, in order
  QString lastText() const;
  void clear();

  // The last file dialog's title, folder and filter.
  QString lastDialogTitle, lastDialogDir, lastDialogFilter;
  // Whether the last save dialog would itself have asked before replacing a file.
  bool lastSaveDialogPrompts = false;
  std::vector<ShownMessage> questions;

 private:
  mutable std::mutex mu_;
  std::vector<ShownMessage> messages_;
};

}  // namespace dalvo::test

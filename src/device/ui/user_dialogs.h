#pragma once
// Message boxes and file dialogs go through this interface, so tests can answer
// them and record what was shown.
#include <QString>
#include <QStringList>

class QWidget;

namespace dalvo {

class UserDialogs {
 public:
  enum class Icon { Information, Warning, Error, Question };
  virtual ~UserDialogs() = default;

  // A modal message with an OK button.
  virtual void ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                           Icon icon = Icon::Warning) = 0;
  // A modal question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) = 0;
  // The same question with Yes as the default button (Enter answers Yes).
  virtual bool AskYesNoDefaultYes(QWidget* owner, const QString& text, const QString& caption) {
    return AskYesNo(owner, text, caption);
  }
  // Before unsaved edits are lost: Save, Discard or Cancel (Escape cancels).
  enum class Unsaved { Save, Discard, Cancel };
  virtual Unsaved AskSaveDiscardCancel(QWidget* owner, const QString& text, const QString& caption) = 0;
  // Before unsaved edits are replaced: true for Replace, false for Cancel
  // (the default button).
  virtual bool AskReplaceCancel(QWidget* owner, const QString& text, const QString& caption) = 0;
  // File dialogs; an empty result means cancelled. filter is in Qt form
  // ("CmdList (*.ini)"). The save dialog asks before replacing a file.
  virtual QString GetOpenFileName(QWidget* owner, const QString& title, const QString& dir,
                                  const QString& filter) = 0;
  virtual QString GetSaveFileName(QWidget* owner, const QString& title, const QString& dir,
                                  const QString& filter) = 0;
  // A save dialog that does not ask about an existing file: for a caller that
  // completes the chosen name (adds a suffix) and asks about the final one.
  virtual QString GetSaveFileNameNoOverwritePrompt(QWidget* owner, const QString& title, const QString& dir,
                                                   const QString& filter) {
    return GetSaveFileName(owner, title, dir, filter);
  }
  // A choice among items, entry `current` preselected; with editable any text
  // may be typed instead. An empty result means cancelled.
  virtual QString ChooseItem(QWidget* owner, const QString& title, const QString& label, const QStringList& items,
                             int current, bool editable) = 0;
};

// The real dialogs of Qt.
class QtUserDialogs : public UserDialogs {
 public:
  void ShowMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
  bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override;
  bool AskYesNoDefaultYes(QWidget* owner, const QString& text, const QString& caption) override;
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
};

// The standard caption of the tool's message boxes.
QString StandardCaption();
// The program's own title (its executable name), used by a few message boxes.
QString ProgramTitle();

}  // namespace dalvo

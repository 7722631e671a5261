#pragma once
// The command list group of the main window: the list 1026 with its DMX value
// ranges, the line editor, the list file buttons, and the burn and read-back
// buttons with their worker jobs.
//
// While the worker burns or reads back the list (run states 2 and 3) the
// handlers that would change the line records or rewrite the list (Modify,
// Clear, Import, Burn) refuse with the busy text, and a click on a row does not
// copy its check box into the record; the burn itself works on a copy of the
// records taken when it starts. Both jobs show their progress in the window's
// status line and can be cancelled there.
//
// The keyboard works the list as the mouse does: moving the current row opens
// its line in the editor, Space ticks its box, Enter goes to the command edit.
// The interval edit is checked when its edit is done (Enter, focus leaves, the
// Modify button), not while a number is being typed.
#include <QObject>
#include <QString>
#include <functional>

#include "cmdlist/cmd_list.h"
#include "cmdlist/cmd_list_jobs.h"
#include "cmdlist/line_send_job.h"
#include "cmdlist/list_target.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

class QTimer;

namespace dalvo {

struct WindowContext;

class CmdListUi : public QObject {
  Q_OBJECT

 public:
  // Connects to the controls of ctx.window and installs the burn and read-back
  // jobs on the worker (before the worker starts). baseDir gives the start-up
  // folder, the base of the list files' "CmdList" folder (current folder when
  // not given).
  explicit CmdListUi(WindowContext& ctx, std::function<QString()> baseDir = {});
  ~CmdListUi() override;

  // Start-up step: list styles, six columns, 32 rows, current line 0, interval
  // "10", and the five DMX channel modes in combo 1103 with entry 0 selected.
  void SetUp();

  // The records and the list rows (window thread).
  CmdLineTable& table() { return table_; }
  CmdListJobs& jobs() { return jobs_; }
  LineSendJob& sendJob() { return sendJob_; }
  CmdListRows ReadRows() const;
  void WriteRow(int row, const CmdListRow& content);
  // All 32 rows, then the records rebuilt from them (with the byte counts).
  void ShowRows(const CmdListRows& rows);
  // In file mode: shows the configuration's lines (nothing is asked) and
  // returns true; otherwise false.
  bool ShowTargetRows();
  int m_curLine = 0;

  // Where Burn and Read go in file mode (null: the device only). In file mode
  // the command-area limit and version number are the configuration's.
  ListTarget* target = nullptr;

  // The folder the list file dialogs open in.
  QString CmdListFolder() const;

  // Saves the list into a file the user chooses; true when it was saved.
  bool SaveCmdList();
  // Each row's contents as the unsaved-changes tracking compares them.
  QStringList RowsSnapshot() const;

 public slots:
  void OnNMClickCmdList(int row);
  void OnBnClickedModifyLine();
  void OnEnChangeCmdText();
  void OnEnChangeInterval();
  void OnBnClickedClearLine();
  void OnCbnSelchangeSwitchLine(QComboBox* control);
  void SelectCmdLine(int line);
  void OnCbnSelchangeDmxChMode();
  void RelabelDmxRanges(int mode);
  void OnBnClickedSaveCmdList();
  void OnBnClickedImportCmdList();
  void OnBnClickedBurnCmdList();
  void OnBnClickedReadCmdList();
  // The end of a typed change of the interval edit (Enter or focus gone).
  void OnIntervalEditingFinished();

  // "Build...": the command builder for the edited line; what it builds is
  // added to the command edit (stored by "Modify-->" as any typed text).
  void OnBnClickedBuildCommand();
  // "Send this line now" beside "Modify-->": the command edit's commands with
  // the interval edit's pause, out of the converter's serial port.
  void OnBnClickedSendLine();
  // The same for a row of the list: its commands with its own interval.
  void SendRow(int row);
  // The context menu of a row: "Build..." and "Send this line now".
  void OnCmdListContextMenu(const QPoint& pos);

  // Rebuilds the records from the list; bad lines show their messages and get
  // no commands. Returns how many lines were left out so.
  int SyncListToRecords(bool updateBytes);
  // Rewrites the list rows from the records; overruns show their message.
  void FillListFromRecords(const CmdLineRecords& records, const AreaCoverage* coverage = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True (after the busy message) while a burn or read-back runs.
  bool ListJobRunning() const;
  // Checks the interval edit's number: out of range, it becomes "10" with the
  // message, and the result is false.
  bool CheckInterval();
  // Before edited rows are replaced: true when there are none or the user
  // chose to replace them. `what` says what replaces them.
  bool ConfirmReplaceRows(const QString& what);
  // The burn or read-back begins (progress in the status line) or has ended.
  void BeginListJob(uint8_t runState);
  void ListJobEnded(bool done);
  // Tells in the status line which lines hold commands but are not enabled.
  void NoteLinesNotEnabled(const CmdLineRecords& records);
  void ShowMessages(const QStringList& messages) const;
  int Limit() const;
  int FirmwareVersion() const;
  // Sends the commands of text as line `line` (1..32), after the usual checks.
  void SendCommands(int line, const QString& text, int intervalMs);
  // The reading under the command edit, and a row's command-cell tooltip.
  void RefreshReading();
  void RefreshRowTooltip(QTreeWidgetItem* item);
  // The edited line's number or byte count has changed: read out to a screen
  // reader once the moving or typing pauses, while the list or the command
  // edit has the keyboard. The check box of a row toggled with Space is read out too.
  void EditedLineChanged();
  void AnnounceEditedLine();
  void ReportCheckToggled(int row);

  WindowContext& ctx_;
  std::function<QString()> baseDir_;
  QTreeWidget* m_cmdList;
  QLabel* lineLabel_;
  QLineEdit* cmdText_;
  QLabel* lengthLabel_;
  QLineEdit* interval_;
  QLineEdit* remark_;
  QComboBox* dmxMode_;
  QLabel* reading_;
  bool intervalPending_ = false;   // a typed interval waits for its check
  bool keyMoving_ = false;         // a key press in the list is being handled
  uint8_t listJob_ = 0;            // the run state of the job the window started
  QStringList burnSnapshot_;       // the rows as they were when the burn began
  CmdLineTable table_;
  CmdListJobs jobs_;
  LineSendJob sendJob_;
  QChar pendingCut_;   // the character the command edit was just cut at
  QChar cutAt_;        // ... shown in the reading until the next edit
  QTimer* announceTimer_;
  QString announcedLine_, announcedLength_;   // as last read out
};

}  // namespace dalvo

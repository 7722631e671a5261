#pragma once
// The command list group of the main window: the list 1026 with its DMX value
// ranges, the line editor, the list file buttons, and the burn and read-back
// buttons with their worker jobs.
//
// While the worker burns or reads back the list (run states 2 and 3) the
// handlers that would change the line records or rewrite the list (Modify,
// Clear, Import, Burn) refuse with the busy text, and a click on a row does not
// copy its check box into the record; the burn itself works on a copy of the
// records taken when it starts.
#include <QObject>
#include <QString>
#include <functional>

#include "cmdlist/cmd_list.h"
#include "cmdlist/cmd_list_jobs.h"
#include "cmdlist/list_target.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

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
  CmdListRows ReadRows() const;
  void WriteRow(int row, const CmdListRow& content);
  // All 32 rows, then the records rebuilt from them (with the byte counts).
  void ShowRows(const CmdListRows& rows);
  int m_curLine = 0;

  // Where Burn and Read go in file mode (null: the device only). In file mode
  // the command-area limit and version number are the configuration's.
  ListTarget* target = nullptr;

  // The folder the list file dialogs open in.
  QString CmdListFolder() const;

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

  // Rebuilds the records from the list; bad lines show their messages and get
  // no commands. Returns how many lines were left out so.
  int SyncListToRecords(bool updateBytes);
  // Rewrites the list rows from the records; overruns show their message.
  void FillListFromRecords(const CmdLineRecords& records, const AreaCoverage* coverage = nullptr);

 private:
  // True (after the busy message) while a burn or read-back runs.
  bool ListJobRunning() const;
  void ShowMessages(const QStringList& messages) const;
  int Limit() const;
  int FirmwareVersion() const;

  WindowContext& ctx_;
  std::function<QString()> baseDir_;
  QTreeWidget* m_cmdList;
  QLabel* lineLabel_;
  QLineEdit* cmdText_;
  QLabel* lengthLabel_;
  QLineEdit* interval_;
  QLineEdit* remark_;
  QComboBox* dmxMode_;
  CmdLineTable table_;
  CmdListJobs jobs_;
};

}  // namespace dalvo

/*
 * Binds the window's command-list controls to the 32-line table, its records (table_), and the
 * worker jobs that burn, read back and send lines. The tree shows one row per line. Clicking a
 * row, or moving to it with a key, loads it into the command, interval and remark edits; Modify
 * packs the edits back into the record and the row. SyncListToRecords and FillListFromRecords move
 * data between rows and records around burns, read-backs and imports, and in file mode a
 * ListTarget stands in for the converter. Worker callbacks are posted to the window before they
 * touch any widget. The unsaved-changes tracker compares RowsSnapshot with the last saved state.
 */
#include "cmdlist/ui/cmdlist_ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "cmdlist/cmd_list_file.h"
#include "cmdlist/command_reading.h"
#include "cmdlist/ui/command_builder_dialog.h"
#include "cmdlist/ui/hex_text_ui.h"
#include "common/decimal_text.h"
#include "common/visible_text.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/controls.h"
#include "device/ui/status_line_view.h"
#include "device/ui/unsaved_changes.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"

namespace dalvo {
namespace {

// Column order matches the header labels set in SetUp; each row's check box lives in the range
// column.
enum Column { kColRange = 0, kColLine, kColCommand, kColTime, kColBytes, kColRemark, kColumnCount };


QString ListFilter() { return CmdListUi::tr("CmdList(*.ini)"); }

constexpr auto kListArea = UnsavedChanges::Area::CommandList;

// Joins 1-based line numbers for messages: {3, 7} gives "3, 7".
QString LineNumbers(const std::vector<int>& numbers) {
  QStringList out;
  for (int n : numbers) out << QString::number(n);
  return out.join(QStringLiteral(", "));
}

QString CheckText(bool on) { return on ? CmdListUi::tr("enabled") : CmdListUi::tr("not enabled"); }

// A row of the list. A screen reader reading a whole row reads no column
// headers, so each cell's accessible text is "header: text" (empty cells
// say nothing more than their header).
class CommandRow : public QTreeWidgetItem {
 public:
  // Only the accessible text is rewritten. For example, the Line cell of row 5 reads "Line: 5",
  // and the range cell also adds ", enabled" or ", not enabled".
  QVariant data(int column, int role) const override {
    if (role == Qt::AccessibleTextRole && treeWidget()) {
      const QString header = treeWidget()->headerItem()->text(column), shown = text(column);
      QString spoken = shown.isEmpty() ? header : header + QStringLiteral(": ") + shown;
      // The screen reader does not read this view's check state: the text says it.
      if (column == kColRange) spoken += QStringLiteral(", ") + CheckText(checkState(column) == Qt::Checked);
      return spoken;
    }
    return QTreeWidgetItem::data(column, role);
  }
};

// Draws the grid lines of the list around every cell.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Each cell draws only its right and bottom edges after normal painting; the neighbouring cells
  // supply the others.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }
};

}  // namespace

// Controls are looked up by numeric id with MustCtl. reading_ may be null because findChild can
// fail, and RefreshReading checks for that.
CmdListUi::CmdListUi(WindowContext& ctx, std::function<QString()> baseDir)
    : QObject(ctx.window),
      ctx_(ctx),
      baseDir_(std::move(baseDir)),
      m_cmdList(MustCtl<QTreeWidget>(ctx.window, 1026)),
      lineLabel_(MustCtl<QLabel>(ctx.window, 1029)),
      cmdText_(MustCtl<QLineEdit>(ctx.window, 1023)),
      lengthLabel_(MustCtl<QLabel>(ctx.window, 1120)),
      interval_(MustCtl<QLineEdit>(ctx.window, 1032)),
      remark_(MustCtl<QLineEdit>(ctx.window, 1015)),
      dmxMode_(MustCtl<QComboBox>(ctx.window, 1103)),
      reading_(ctx.window->findChild<QLabel*>(QStringLiteral("commandReading"))),
      jobs_(*ctx.link, *ctx.worker, table_,
            CmdListJobs::Reporter{
                [&ctx](const QString& text) { ctx.PostStatus(text); },
                [this](const CmdLineRecords& records, const AreaCoverage& coverage) {
                  // The reporter runs on the worker thread, so records and coverage are copied
                  // into the posted lambda. Once filled, the list matches the device and is marked
                  // saved.
                  ctx_.postToWindow([this, records, coverage] {
                    FillListFromRecords(records, &coverage);
                    ctx_.MarkSaved(kListArea);
                  });
                }}),
      sendJob_(*ctx.link, *ctx.worker, [&ctx](const QString& text) { ctx.PostStatus(text); }) {
  // Step reports show "line n of 32" progress on the status line; the end report reaches
  // ListJobEnded on the window thread.
  jobs_.SetJobReports({[this](int line) {
                         ctx_.postToWindow([this, line] {
                           if (ctx_.statusLine)
                             ctx_.statusLine->JobStep(line, tr("line %1 of %2").arg(line).arg(kCmdLineCount));
                         });
                       },
                       [this](bool done) { ctx_.postToWindow([this, done] { ListJobEnded(done); }); }});
  // The single-shot timer merges quick line and length changes into one announcement, 600 ms after
  // the last change.
  announceTimer_ = new QTimer(this);
  announceTimer_->setSingleShot(true);
  announceTimer_->setInterval(600);
  connect(announceTimer_, &QTimer::timeout, this, &CmdListUi::AnnounceEditedLine);
  // Starts from the labels' current text, so the first announcement names only what has changed.
  announcedLine_ = lineLabel_->text();
  announcedLength_ = lengthLabel_->text();
  connect(m_cmdList, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { OnNMClickCmdList(m_cmdList->indexOfTopLevelItem(item)); });
  connect(MustCtl<QAbstractButton>(ctx.window, 1028), &QAbstractButton::clicked, this,
          &CmdListUi::OnBnClickedModifyLine);
  connect(cmdText_, &QLineEdit::textChanged, this, &CmdListUi::OnEnChangeCmdText);
  connect(interval_, &QLineEdit::textChanged, this, &CmdListUi::OnEnChangeInterval);
  connect(interval_, &QLineEdit::editingFinished, this, &CmdListUi::OnIntervalEditingFinished);
  // The keyboard: a row made current by a key opens like a click.
  m_cmdList->installEventFilter(this);
  cmdText_->installEventFilter(this);
  // Only a row made current while a key is down (keyMoving_, set in eventFilter) opens here; mouse
  // clicks go through itemClicked instead.
  connect(m_cmdList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!keyMoving_ || !item) return;
    keyMoving_ = false;
    OnNMClickCmdList(m_cmdList->indexOfTopLevelItem(item));
  });
  if (ctx_.unsaved) {
    // The tracker keeps a snapshot function for the area, and every item change asks it to recheck
    // whether the area is dirty.
    ctx_.unsaved->Track(kListArea, [this] { return RowsSnapshot(); });
    connect(m_cmdList, &QTreeWidget::itemChanged, this, [this] { ctx_.unsaved->Recheck(kListArea); });
  }
  connect(MustCtl<QAbstractButton>(ctx.window, 1104), &QAbstractButton::clicked, this,
          &CmdListUi::OnBnClickedClearLine);
  // Each of these combos jumps to a command line; entry 0 selects none (see
  // OnCbnSelchangeSwitchLine).
  for (int id : {1030, 1031, 1036, 1037, 1038, 1039}) {
    auto* combo = MustCtl<QComboBox>(ctx.window, id);
    connect(combo, &QComboBox::activated, this, [this, combo] { OnCbnSelchangeSwitchLine(combo); });
  }
  connect(dmxMode_, &QComboBox::activated, this, &CmdListUi::OnCbnSelchangeDmxChMode);
  connect(MustCtl<QAbstractButton>(ctx.window, 1052), &QAbstractButton::clicked, this,
          &CmdListUi::OnBnClickedSaveCmdList);
  connect(MustCtl<QAbstractButton>(ctx.window, 1003), &QAbstractButton::clicked, this,
          &CmdListUi::OnBnClickedImportCmdList);
  connect(MustCtl<QAbstractButton>(ctx.window, 1054), &QAbstractButton::clicked, this,
          &CmdListUi::OnBnClickedBurnCmdList);
  connect(MustCtl<QAbstractButton>(ctx.window, 1056), &QAbstractButton::clicked, this,
          &CmdListUi::OnBnClickedReadCmdList);

  // These jobs run on the worker once BeginListJob or SendCommands sets the matching run state.
  ctx.worker->SetJob(kRunBurnList, [this] { return jobs_.BurnCmdList(); });
  ctx.worker->SetJob(kRunReadList, [this] { return jobs_.ReadCmdList(); });
  ctx.worker->SetJob(kRunSendLine, [this] { return sendJob_.Run(); });

  // Writing and trying commands: the builder, "Send this line now", a row's
  // context menu, and the reading of the commands (under the edit, and as the
  // command cell's tooltip).
  if (auto* build = ctx.window->findChild<QPushButton*>(QStringLiteral("buildCommandButton")))
    connect(build, &QPushButton::clicked, this, &CmdListUi::OnBnClickedBuildCommand);
  if (auto* send = ctx.window->findChild<QPushButton*>(QStringLiteral("sendLineButton")))
    connect(send, &QPushButton::clicked, this, &CmdListUi::OnBnClickedSendLine);
  m_cmdList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_cmdList, &QTreeWidget::customContextMenuRequested, this, &CmdListUi::OnCmdListContextMenu);
  // A second itemChanged handler keeps the row's tooltip current, and the reading under the edit
  // when the changed row is the edited line.
  connect(m_cmdList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    RefreshRowTooltip(item);
    if (m_cmdList->indexOfTopLevelItem(item) == m_curLine) RefreshReading();
  });
}

CmdListUi::~CmdListUi() = default;

void CmdListUi::SetUp() {
  // Styles: full-row select, check boxes, grid lines; the selection stays
  // visible when the list has no focus.
  m_cmdList->setRootIsDecorated(false);
  m_cmdList->setItemsExpandable(false);
  m_cmdList->setUniformRowHeights(true);
  m_cmdList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_cmdList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_cmdList->setAllColumnsShowFocus(true);
  m_cmdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_cmdList->setSortingEnabled(false);
  m_cmdList->setItemDelegate(new GridDelegate(m_cmdList));
  // The inactive highlight is copied from the active one, so the selected row stays visible after
  // focus leaves the list.
  QPalette p = m_cmdList->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
  m_cmdList->setPalette(p);

  // Six columns, left-aligned.
  m_cmdList->setColumnCount(kColumnCount);
  m_cmdList->setHeaderLabels({tr("DMX Value Range"), tr("Line"),
                              tr("HEX Command(Multiple Commands,Add\";\"Separat)"),
                              tr("Time"), tr("Bytes"),
                              tr("Function Remarks")});
  // Widths follow the Column order: range, line, command, time, bytes, remark.
  const int widths[kColumnCount] = {115, 40, 450, 40, 45, 140};
  for (int c = 0; c < kColumnCount; ++c) {
    m_cmdList->setColumnWidth(c, widths[c]);
    m_cmdList->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
  }
  // The remarks take the rest of the width (no empty band after the columns).
  m_cmdList->header()->setStretchLastSection(true);

  // 32 rows with their line number, mode-0 range and a cleared check box.
  m_cmdList->clear();
  // Rows start empty and unchecked, with mode-0 range labels to match dmxMode_ index 0 set below.
  for (int r = 0; r < kCmdLineCount; ++r) {
    auto* item = new CommandRow;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setText(kColRange, DmxRangeLabel(0, r));
    item->setText(kColLine, QString::number(r + 1));
    item->setCheckState(kColRange, Qt::Unchecked);
    m_cmdList->addTopLevelItem(item);
  }
  m_curLine = 0;
  interval_->setText(QStringLiteral("10"));

  dmxMode_->clear();
  dmxMode_->addItems(DmxChannelModeNames());
  dmxMode_->setCurrentIndex(0);
}

// Fields are joined with U+001F, so a comparison of two snapshots sees a change in any one field.
QStringList CmdListUi::RowsSnapshot() const {
  // The range label and the byte count follow from the mode and the commands.
  QStringList out;
  for (const CmdListRow& row : ReadRows())
    out << QStringList{row.command, row.time, row.remark, row.checked ? QStringLiteral("1") : QStringLiteral("0")}
               .join(QChar(0x1f));
  return out;
}

bool CmdListUi::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmdText_ && event->type() == QEvent::FocusIn && cmdText_->text().isEmpty() && ctx_.statusLine) {
    // Empty, this edit reports a caret move before its focus (seen in Orca's
    // log; the remark edit does not), and Orca 43 then takes it as focused
    // already and says nothing when the focus comes: its name is announced.
    ctx_.statusLine->Announce(cmdText_->accessibleName());
  }
  // Only the list's events go further; other watched objects pass through.
  if (watched != m_cmdList) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    QTreeWidgetItem* item = m_cmdList->currentItem();
    // The keypad modifier alone still counts as plain, so keypad Enter works like Return.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    // Space toggles the range-column box and reports it, then acts as a click, which also stores
    // the tick in the record.
    if (item && plain && key->key() == Qt::Key_Space) {
      // The box of the current row, whichever cell has the focus; then as a
      // click on it.
      item->setCheckState(kColRange, item->checkState(kColRange) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      ReportCheckToggled(m_cmdList->indexOfTopLevelItem(item));
      OnNMClickCmdList(m_cmdList->indexOfTopLevelItem(item));
      return true;
    }
    // Enter moves to the command edit with the caret at its end and nothing selected.
    if (item && plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      cmdText_->setFocus(Qt::OtherFocusReason);
      cmdText_->end(false);
      return true;
    }
    // Any other key may move the current row. The flag is cleared on key release or focus-out, so
    // only key-driven changes open a row.
    keyMoving_ = true;   // a row this key makes current opens (currentItemChanged)
  } else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut) {
    keyMoving_ = false;
  }
  return QObject::eventFilter(watched, event);
}

// Each change restarts the timer, so only the last of a burst is announced.
void CmdListUi::EditedLineChanged() { announceTimer_->start(); }

// Announces only the parts changed since the last announcement, and only while the list or command
// edit has focus. The remembered values update either way, so a later announcement does not repeat
// them.
void CmdListUi::AnnounceEditedLine() {
  const QString line = lineLabel_->text(), length = lengthLabel_->text();
  QStringList parts;
  if (line != announcedLine_) parts << tr("Command line No. %1").arg(line);
  if (length != announcedLength_) parts << length;
  announcedLine_ = line;
  announcedLength_ = length;
  const bool working = m_cmdList->hasFocus() || cmdText_->hasFocus();
  if (working && !parts.isEmpty() && ctx_.statusLine) ctx_.statusLine->Announce(parts.join(QStringLiteral(", ")));
}

void CmdListUi::ReportCheckToggled(int row) {
  // Item views send no event when a check state changes: the cell's change
  // is reported. Orca 43 on Qt 6.4 still reads no state for the cell (the
  // cell's action is "Toggle" where Orca looks for "toggle", and Qt gives no
  // "checkable" state), so the new state is announced as well.
  if (QTreeWidgetItem* item = m_cmdList->topLevelItem(row); item && ctx_.statusLine)
    ctx_.statusLine->Announce(QStringLiteral("%1 %2: %3")
                                  .arg(m_cmdList->headerItem()->text(kColLine), item->text(kColLine),
                                       CheckText(item->checkState(kColRange) == Qt::Checked)));
  // The state-change event is sent only while accessibility is active and the cell's interface can
  // be found.
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_cmdList);
  QAccessibleInterface* cell = list && list->tableInterface() ? list->tableInterface()->cellAt(row, kColRange) : nullptr;
  if (!cell) return;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(cell, changed);
  QAccessible::updateAccessibility(&event);
}

// Reads at most 32 rows; if the tree has fewer, the rest stay default (empty).
CmdListRows CmdListUi::ReadRows() const {
  CmdListRows rows;
  for (int r = 0; r < kCmdLineCount && r < m_cmdList->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = m_cmdList->topLevelItem(r);
    CmdListRow& row = rows[static_cast<size_t>(r)];
    row.command = item->text(kColCommand);
    row.time = item->text(kColTime);
    row.bytes = item->text(kColBytes);
    row.remark = item->text(kColRemark);
    row.checked = item->checkState(kColRange) == Qt::Checked;
  }
  return rows;
}

// After the rows are written, the sync runs with updateBytes set, so the byte column is recomputed
// from the records.
void CmdListUi::ShowRows(const CmdListRows& rows) {
  for (int r = 0; r < kCmdLineCount; ++r) WriteRow(r, rows[static_cast<size_t>(r)]);
  SyncListToRecords(true);
}

void CmdListUi::WriteRow(int row, const CmdListRow& content) {
  QTreeWidgetItem* item = m_cmdList->topLevelItem(row);
  if (!item) return;
  item->setText(kColCommand, content.command);
  item->setText(kColTime, content.time);
  item->setText(kColBytes, content.bytes);
  item->setText(kColRemark, content.remark);
  item->setCheckState(kColRange, content.checked ? Qt::Checked : Qt::Unchecked);
}

QString CmdListUi::CmdListFolder() const {
  // With no baseDir callback the process's current directory is the base; the result ends in '/'.
  const QString base = baseDir_ ? baseDir_() : QDir::currentPath();
  return QDir(base).filePath(QStringLiteral("CmdList")) + u'/';
}

// Only a burn or read-back counts as busy, and a message says so; a running send-line job does not
// block callers.
bool CmdListUi::ListJobRunning() const {
  const uint8_t state = ctx_.worker->runState();
  if (state != kRunBurnList && state != kRunReadList) return false;
  ctx_.Message(BusyText());
  return true;
}

void CmdListUi::ShowMessages(const QStringList& messages) const {
  for (const QString& m : messages) ctx_.Message(m);
}

// In file mode the limit and the firmware version come from the configuration's version word;
// otherwise they come from the connected link.
int CmdListUi::Limit() const {
  return InFileMode(target) ? CmdAreaLimitFor(target->versionRaw()) : ctx_.link->cmdAreaLimit();
}
int CmdListUi::FirmwareVersion() const {
  return InFileMode(target) ? FirmwareVersionNumber(target->versionRaw()) : ctx_.link->firmwareVersion();
}

// --- the editor -------------------------------------------------------------

void CmdListUi::OnNMClickCmdList(int row) {
  // The remark always loads. The command and interval load only from a row that holds a command,
  // so an empty row leaves the previous command in the edit.
  QTreeWidgetItem* item = m_cmdList->topLevelItem(row);
  if (!item) return;
  m_curLine = row;
  lineLabel_->setText(QString::number(row + 1));
  EditedLineChanged();
  remark_->setText(item->text(kColRemark));
  RefreshReading();
  if (item->text(kColCommand).isEmpty()) return;
  cmdText_->setText(item->text(kColCommand));
  if (!item->text(kColTime).isEmpty()) interval_->setText(item->text(kColTime));
  // The check box goes into the record at once, except while a burn or
  // read-back works on the records (the list keeps the tick either way).
  const uint8_t state = ctx_.worker->runState();
  if (state == kRunBurnList || state == kRunReadList) return;
  const bool checked = item->checkState(kColRange) == Qt::Checked;
  // Only the enabled flag of the record changes; its commands stay as they are.
  table_.Update(row, [checked](CmdLineRecord& r) { r.enabled = checked ? 1 : 0; });
}

void CmdListUi::OnBnClickedModifyLine() {
  if (ListJobRunning()) return;
  // An interval typed and not yet checked is checked now; out of range,
  // nothing is stored (the edit shows "10" and the message tells why).
  if (intervalPending_ && !CheckInterval()) return;
  const QString text = cmdText_->text();
  if (text.isEmpty()) {
    ctx_.dialogs->ShowMessage(ctx_.window, tr("Command empty!!"), ProgramTitle());
    return;
  }
  QTreeWidgetItem* item = m_cmdList->topLevelItem(m_curLine);
  CmdLineRecord record = table_.Get(m_curLine);
  // PackCommandText writes into the record's count and area. If total is below 1, the command,
  // bytes and remark cells keep their text, but the record is still stored with its new interval
  // and enabled flag, and the Time cell is updated.
  const int total = PackCommandText(ctx_, text, record.cmdCount, record.area());
  record.intervalMs = ReadInterval(interval_->text());
  record.enabled = item->checkState(kColRange) == Qt::Checked ? 1 : 0;
  table_.Set(m_curLine, record);
  if (total >= 1) {
    item->setText(kColCommand, FormatCommandArea(record.cmdCount, record.area()));
    item->setText(kColBytes, QString::number(total));
    item->setText(kColRemark, remark_->text());
  }
  item->setText(kColTime, QString::number(record.intervalMs));
  m_cmdList->setFocus();
}

void CmdListUi::OnEnChangeCmdText() {
  const QString text = cmdText_->text();
  // Allowed characters are hex digits, space, CR, LF and ';'; the first other character cuts the
  // text.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') ||
                         (c >= u'a' && c <= u'f') || c == u' ' || c == u'\r' || c == u'\n' ||
                         c == u';';
    if (!allowed) {
      // Cut at the bad character; setting the text runs this handler again for
      // the shortened text, which does the rest (and shows why it was cut).
      pendingCut_ = text[i];
      cmdText_->setText(text.left(i));
      cmdText_->setCursorPosition(static_cast<int>(i));
      cmdText_->deselect();
      return;
    }
  }
  // Moving the cut into cutAt_ and clearing pendingCut_ means the next clean edit clears the hint.
  cutAt_ = pendingCut_;
  pendingCut_ = QChar();
  RefreshReading();
  if (text.isEmpty()) return;
  // The count and area here are scratch: the text is packed only to measure its length, and no
  // record changes.
  uint8_t scratchCount = 0;
  std::array<uint8_t, kCmdAreaSize> scratchArea{};
  const int total = PackCommandText(ctx_, text, scratchCount, scratchArea);
  lengthLabel_->setText(tr("Len=%1 Bytes").arg(total));
  EditedLineChanged();
}

void CmdListUi::OnEnChangeInterval() {
  // A typed change is checked when the edit is done: emptying the field to
  // type a new number is not an error. A text set by the program is checked
  // at once.
  if (interval_->isModified()) {
    intervalPending_ = true;
    return;
  }
  CheckInterval();
}

void CmdListUi::OnIntervalEditingFinished() {
  if (intervalPending_) CheckInterval();
}

bool CmdListUi::CheckInterval() {
  intervalPending_ = false;
  const int value = ParseDecimalLong(interval_->text());
  // Only 1 to 10000 ms is accepted; any other result resets the edit to 10 and shows the message.
  if (value >= 1 && value <= 10000) return true;
  interval_->setText(QStringLiteral("10"));
  ctx_.dialogs->ShowMessage(ctx_.window, tr("The command interval must be within 1ms~10000ms"), ProgramTitle());
  return false;
}

void CmdListUi::OnBnClickedClearLine() {
  if (ListJobRunning()) return;
  // cmdCount 0 marks the line empty, and only the area's first byte is zeroed. The row is then
  // written blank, which also clears its check box.
  table_.Update(m_curLine, [](CmdLineRecord& r) {
    r.intervalMs = 0;
    r.enabled = 0;
    r.cmdCount = 0;
    r.cmdArea[0] = 0;
  });
  WriteRow(m_curLine, CmdListRow{});
}

void CmdListUi::OnCbnSelchangeSwitchLine(QComboBox* control) {
  const int index = control->currentIndex();
  // Entry 0 selects nothing; entry n selects line n, which is row n-1.
  if (index <= 0) return;
  SelectCmdLine(index - 1);
}

void CmdListUi::SelectCmdLine(int line) {
  QTreeWidgetItem* item = m_cmdList->topLevelItem(line);
  if (!item) return;
  // The old row is deselected and the selection cleared before the new row becomes current and
  // selected.
  if (QTreeWidgetItem* old = m_cmdList->topLevelItem(m_curLine)) old->setSelected(false);
  m_cmdList->clearSelection();
  m_cmdList->setCurrentItem(item);
  item->setSelected(true);
  m_curLine = line;
  RefreshReading();
  m_cmdList->setFocus();
  m_cmdList->scrollToItem(item, QAbstractItemView::EnsureVisible);
  lineLabel_->setText(QString::number(line + 1));
  EditedLineChanged();
  // Unlike a click, this copies the Time text into the interval edit even when that text is empty.
  if (!item->text(kColCommand).isEmpty()) {
    cmdText_->setText(item->text(kColCommand));
    interval_->setText(item->text(kColTime));
  }
}

// --- DMX value ranges ---------------------------------------------------------

void CmdListUi::OnCbnSelchangeDmxChMode() {
  const int mode = dmxMode_->currentIndex();
  if (mode < 0) return;   // no selection: nothing to store
  {
    // The mode is written into the shared serial setting under serialMutex, the lock that guards
    // it.
    std::lock_guard lock(ctx_.state->serialMutex);
    ctx_.state->serialSetting.dmxChannelMode = static_cast<uint8_t>(mode);
  }
  RelabelDmxRanges(mode);
}

void CmdListUi::RelabelDmxRanges(int mode) {
  // An out-of-range mode leaves the labels unchanged.
  if (mode < 0 || mode >= kDmxChannelModeCount) return;
  for (int r = 0; r < kCmdLineCount && r < m_cmdList->topLevelItemCount(); ++r)
    m_cmdList->topLevelItem(r)->setText(kColRange, DmxRangeLabel(mode, r));
}

// --- list and records -----------------------------------------------------------

int CmdListUi::SyncListToRecords(bool updateBytes) {
  // The helper rebuilds table_ from the rows and returns how many lines it left out. With
  // updateBytes set, the byte cells are rewritten from its result.
  CmdListRows rows = ReadRows();
  QStringList messages;
  const int leftOut = dalvo::SyncListToRecords(rows, table_, updateBytes, Limit(), FirmwareVersion(), &messages);
  if (updateBytes) {
    for (int r = 0; r < kCmdLineCount; ++r)
      m_cmdList->topLevelItem(r)->setText(kColBytes, rows[static_cast<size_t>(r)].bytes);
  }
  ShowMessages(messages);
  return leftOut;
}

void CmdListUi::FillListFromRecords(const CmdLineRecords& records, const AreaCoverage* coverage) {
  const CmdListRows before = ReadRows();
  CmdListRows rows = before;
  QStringList messages;
  dalvo::FillListFromRecords(records, rows, Limit(), &messages, coverage);
  // Only rows the helper changed are written, so unchanged rows raise no itemChanged, tooltip
  // refresh or dirty recheck.
  for (int r = 0; r < kCmdLineCount; ++r) {
    if (!(rows[static_cast<size_t>(r)] == before[static_cast<size_t>(r)]))
      WriteRow(r, rows[static_cast<size_t>(r)]);
  }
  ShowMessages(messages);
}

// --- list files -------------------------------------------------------------------

void CmdListUi::OnBnClickedSaveCmdList() { SaveCmdList(); }

bool CmdListUi::SaveCmdList() {
  const QString chosen = ctx_.dialogs->GetSaveFileName(ctx_.window, tr("Save CmdList"),
                                                       CmdListFolder(), ListFilter());
  // A cancelled dialog returns false and the list stays unsaved.
  if (chosen.isEmpty()) return false;
  const QString path = CmdListSavePath(chosen);
  QString error;
  if (!SaveCmdListFile(path, ReadRows(), &error)) {
    ctx_.Message(tr("Save command list failed!\r\n%1\r\n%2")
                     .arg(VisibleText(QDir::toNativeSeparators(path)), error));
    return false;
  }
  ctx_.MarkSaved(kListArea);
  return true;
}

bool CmdListUi::ConfirmReplaceRows(const QString& what) {
  // Without a tracker, or with no unsaved edits, there is nothing to ask and the caller may go on.
  // Changed items are 0-based and shown 1-based.
  if (!ctx_.unsaved || !ctx_.unsaved->IsDirty(kListArea)) return true;
  std::vector<int> lines;
  for (int i : ctx_.unsaved->ChangedItems(kListArea)) lines.push_back(i + 1);
  const QString text = tr("Command line(s) %1 were edited and have not been saved or burnt since.\r\n%2")
                           .arg(LineNumbers(lines), what);
  return ctx_.dialogs->AskReplaceCancel(ctx_.window, text, StandardCaption());
}

void CmdListUi::OnBnClickedImportCmdList() {
  if (ListJobRunning()) return;
  if (!ConfirmReplaceRows(tr("Importing a command list replaces them."))) return;
  const QString path = ctx_.dialogs->GetOpenFileName(ctx_.window, tr("Open CmdList"),
                                                     CmdListFolder(), ListFilter());
  if (path.isEmpty()) return;
  CmdListRows rows;
  QString error;
  QList<int> incomplete;
  if (!ImportCmdListFile(path, &rows, &error, &incomplete)) {
    // Nothing of the list changes.
    ctx_.Message(tr("Import command list failed!\r\n%1\r\n%2\r\nThe command list was left as it was.")
                     .arg(VisibleText(QDir::toNativeSeparators(path)), error));
    return;
  }
  // Lines the file names as read back incomplete are taken only when the user
  // says so; otherwise they keep what the list holds.
  const bool takeIncomplete =
      incomplete.isEmpty() ||
      ctx_.dialogs->AskYesNo(ctx_.window,
                             tr("The file names %1 as incomplete: the device it was read from sent "
                                "only part of them, so the file does not hold them whole.\r\nImport these lines as "
                                "they are in the file? (No: they keep what the list holds now.)")
                                 .arg(CommandLinesText(incomplete)),
                             StandardCaption());
  for (int r = 0; r < kCmdLineCount; ++r) {
    // When the user declines, lines named incomplete keep their current rows.
    if (!takeIncomplete && incomplete.contains(r + 1)) continue;
    CmdListRow row = rows[static_cast<size_t>(r)];
    row.bytes = m_cmdList->topLevelItem(r)->text(kColBytes);   // the sync below sets it
    WriteRow(r, row);
  }
  // The sync rebuilds the records and byte counts, and the list then counts as saved because it
  // matches the file.
  SyncListToRecords(true);
  ctx_.MarkSaved(kListArea);
}

// --- burn and read-back --------------------------------------------------------------

void CmdListUi::OnBnClickedBurnCmdList() {
  // The records must not be rebuilt under a running burn or read-back.
  if (ListJobRunning()) return;
  // The records are rebuilt without touching the byte cells; leftOut counts the lines the sync
  // could not take.
  const int leftOut = SyncListToRecords(false);
  const CmdLineRecords records = table_.Snapshot();
  int lines = 0;
  // Lines are counted by a non-zero command count; with none, nothing is burnt or stored.
  for (const auto& r : records) lines += r.cmdCount != 0 ? 1 : 0;
  if (lines == 0) {
    ctx_.Message(tr("The command list is empty, no commands!"));
    return;
  }
  ctx_.Message(BurnCountText(lines, leftOut));
  NoteLinesNotEnabled(records);
  // The count and not-enabled notes are shown before the target check, so they appear even if the
  // guard stops the burn.
  if (!ctx_.TargetGuard()) return;
  if (InFileMode(target)) {
    // Stored as a burn leaves the device: a line left out for its text holds
    // no commands.
    CmdListRows rows = ReadRows();
    for (int r = 0; r < kCmdLineCount; ++r) {
      if (records[static_cast<size_t>(r)].cmdCount != 0) continue;
      rows[static_cast<size_t>(r)].command.clear();
      rows[static_cast<size_t>(r)].bytes.clear();
    }
    target->StoreRows(rows);
    ctx_.MarkSaved(kListArea);
    ctx_.SetStatus(tr("The command list was stored in the configuration (not sent to a converter)."));
    return;
  }
  // The snapshot is taken as the burn begins, so rows edited during the burn stay unsaved after
  // ListJobEnded marks this snapshot saved.
  burnSnapshot_ = RowsSnapshot();
  jobs_.burnStep = 1;
  BeginListJob(kRunBurnList);
}

void CmdListUi::OnBnClickedReadCmdList() {
  // In file mode the configuration's rows are shown instead of starting a read-back job.
  if (!ctx_.TargetGuard()) return;
  if (!ConfirmReplaceRows(tr("Reading the command list from the device replaces them."))) return;
  if (ShowTargetRows()) return;
  BeginListJob(kRunReadList);
}

bool CmdListUi::ShowTargetRows() {
  if (!InFileMode(target)) return false;
  ShowRows(target->rows());
  ctx_.MarkSaved(kListArea);
  ctx_.SetStatus(tr("The command lines are shown from the configuration."));
  return true;
}

void CmdListUi::NoteLinesNotEnabled(const CmdLineRecords& records) {
  std::vector<int> idle;
  for (int i = 0; i < kCmdLineCount; ++i) {
    const CmdLineRecord& r = records[static_cast<size_t>(i)];
    // A line counts as idle when it holds commands but its enabled flag is 0; with none, the note
    // is cleared.
    if (r.cmdCount != 0 && r.enabled == 0) idle.push_back(i + 1);
  }
  if (!ctx_.statusLine) return;
  ctx_.statusLine->SetNote(
      idle.empty() ? QString()
                   : tr("%n line(s) hold commands but are not enabled and never fire: %1", nullptr,
                        static_cast<int>(idle.size()))
                         .arg(LineNumbers(idle)));
}

void CmdListUi::BeginListJob(uint8_t runState) {
  // listJob_ lets ListJobEnded know which job ended. cancel is cleared before the run state is
  // set, so an earlier cancel cannot stop this job, and the status line's cancel sets it again.
  listJob_ = runState;
  jobs_.cancel = false;
  if (ctx_.statusLine) {
    const QString what = runState == kRunBurnList ? tr("Burning command list") : tr("Reading command list");
    ctx_.statusLine->BeginJob(what, kCmdLineCount, [this] { jobs_.cancel = true; });
  }
  ctx_.worker->SetRunState(runState);
}

void CmdListUi::ListJobEnded(bool done) {
  if (ctx_.statusLine) ctx_.statusLine->EndJob();
  // The device now holds the rows as they were when the burn began.
  if (done && listJob_ == kRunBurnList && ctx_.unsaved) ctx_.unsaved->MarkSaved(kListArea, burnSnapshot_);
  // Cleared only after the burn check above, which needs to know the job was a burn.
  listJob_ = 0;
}

// --- writing and trying commands ----------------------------------------------------

void CmdListUi::RefreshReading() {
  if (!reading_) return;
  const QString text = cmdText_->text();
  CommandTextReading reading = ReadCommandText(text, Limit(), FirmwareVersion());
  // A cut hint goes first, ahead of the reading's own hints.
  if (!cutAt_.isNull()) reading.hints.prepend(CutTextHint(cutAt_));
  // The edited line's row holds commands (stored ones) the device will not send.
  const QTreeWidgetItem* item = m_cmdList->topLevelItem(m_curLine);
  // Adds a hint when the edited row holds commands but its box is unticked.
  if (item && !item->text(kColCommand).isEmpty() && item->checkState(kColRange) != Qt::Checked)
    reading.hints << NotTickedHint(m_curLine + 1);
  reading_->setText(reading.Text());
}

void CmdListUi::RefreshRowTooltip(QTreeWidgetItem* item) {
  CommandTextReading reading = ReadCommandText(item->text(kColCommand), Limit(), FirmwareVersion());
  if (!reading.commands.isEmpty() && item->checkState(kColRange) != Qt::Checked)
    reading.hints << NotTickedHint(m_cmdList->indexOfTopLevelItem(item) + 1);
  const QString tip = reading.Text();
  // Setting the tooltip raises itemChanged again: set it only when it differs.
  if (item->toolTip(kColCommand) != tip) item->setToolTip(kColCommand, tip);
}

void CmdListUi::OnBnClickedBuildCommand() {
  // The builder starts from the edit's text and frees itself on close. On accept, its result
  // replaces the edit text, which runs OnEnChangeCmdText.
  auto* dialog = new CommandBuilderDialog(ctx_.window, cmdText_->text(), Limit(), FirmwareVersion());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    cmdText_->setText(dialog->resultText());
    cmdText_->setFocus();
  });
  dialog->open();
}

void CmdListUi::OnBnClickedSendLine() {
  // Sends what the edit holds now, which need not match the stored row, as line m_curLine + 1.
  SendCommands(m_curLine + 1, cmdText_->text(), ReadInterval(interval_->text()));
}

void CmdListUi::SendRow(int row) {
  const QTreeWidgetItem* item = m_cmdList->topLevelItem(row);
  if (!item) return;
  // Sends the row's stored command and Time cell, not the edit's contents.
  SendCommands(row + 1, item->text(kColCommand), ReadInterval(item->text(kColTime)));
}

void CmdListUi::SendCommands(int line, const QString& text, int intervalMs) {
  QString error;
  std::vector<CommandBytes> commands = CommandsOfText(text, &error);
  // An error from CommandsOfText is shown and nothing is sent; a text of only empty parts falls
  // through to "Command empty!!".
  if (!error.isEmpty()) {
    ctx_.Message(error);
    return;
  }
  if (commands.empty()) {
    ctx_.dialogs->ShowMessage(ctx_.window, tr("Command empty!!"), ProgramTitle());
    return;
  }
  if (!ctx_.BusyGuard()) return;
  // The line is stored before the run state is set, so Run reads this line.
  sendJob_.SetLine(LineToSend{line, std::move(commands), intervalMs});
  ctx_.worker->SetRunState(kRunSendLine);
}

void CmdListUi::OnCmdListContextMenu(const QPoint& pos) {
  QTreeWidgetItem* item = m_cmdList->itemAt(pos);
  if (!item) return;
  const int row = m_cmdList->indexOfTopLevelItem(item);
  QMenu menu(m_cmdList);
  connect(menu.addAction(tr("Build...")), &QAction::triggered, this, [this, row] {
    // The row becomes the edited line, as a click makes it, then the builder
    // opens. A click on an empty row leaves the edit with the line shown
    // before; the builder is for this row, so it starts from its empty text.
    OnNMClickCmdList(row);
    if (m_cmdList->topLevelItem(row)->text(kColCommand).isEmpty()) cmdText_->clear();
    OnBnClickedBuildCommand();
  });
  QAction* send = menu.addAction(tr("Send this line now"));
  // The send action is disabled for a row with no command text.
  send->setEnabled(!item->text(kColCommand).isEmpty());
  connect(send, &QAction::triggered, this, [this, row] { SendRow(row); });
  menu.exec(m_cmdList->viewport()->mapToGlobal(pos));
}

}  // namespace dalvo

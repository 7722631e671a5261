#include "app/dalvo_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <QTimer>
#include <QUrl>

#include "app/about_dlg.h"
#include "app/converters.h"
#include "app/language.h"
#include "app/skins.h"
#include "app/user_guide.h"
#include "app/status_line.h"
#include "app/wheel_guard.h"
#include "device/ui/controls.h"
#include "device/ui/unsaved_changes.h"
#include "device/ui/user_dialogs.h"

namespace dalvo {

QString MainWindowTitle() {
  return CDalvoDlg::tr("DMX512+UART+MIDI Command Configuration Tool V%1").arg(QStringLiteral(DALVO_VERSION_SHORT)) +
         QStringLiteral("   ") +
         QStringLiteral(DALVO_HOMEPAGE);
}

namespace {
// The device steps of the program's start run at the latest this long after
// Startup, painted or not (ms).
constexpr int kDeviceStepsLatestMs = 500;

std::unique_ptr<HidTransport> TransportOrUsb(std::unique_ptr<HidTransport> t) {
  return t ? std::move(t) : MakeDefaultTransport();
}
}  // namespace

CDalvoDlg::CDalvoDlg(DlgOptions options, QWidget* parent)
    : QMainWindow(parent),
      pacing_(options.pacingScale),
      ownDialogs_(options.dialogs ? nullptr : std::make_unique<QtUserDialogs>()),
      link_(TransportOrUsb(std::move(options.transport)), pacing_),
      worker_(link_, pacing_) {
  if (options.trace) link_.StartTrace(std::move(options.trace));
  // The folders: those given (the program's rule, common/app_paths.h), else
  // everything in baseDir, else in the current folder.
  AppPaths paths = options.paths;
  if (paths.settingsDir.isEmpty())
    paths = AppPaths::InOneFolder(options.baseDir.isEmpty() ? QDir::currentPath() : options.baseDir);
  m_baseDir = paths.filesDir;
  m_settingsDir = paths.settingsDir;
  m_sceneDir = paths.sceneDir;
  createSettingsDir_ = paths.mode == AppPaths::Mode::Installed;
  startupNote_ = options.startupNote;
  setWindowTitle(MainWindowTitle());
  // The icon comes with the steps after the first paint (RunDeviceSteps).

  BuildControls();
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("scrollArea"));
  scroll_->setWidget(content_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (QScrollBar* bar : {scroll_->verticalScrollBar(), scroll_->horizontalScrollBar()}) {
    bar->setSingleStep(10);  // one line is 10 pixels of content
    bar->setPageStep(50);
  }
  setCentralWidget(scroll_);
  // The scroll area only scrolls: Tab goes from control to control.
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The groups are arranged anew when the room for them changes.
  scroll_->installEventFilter(this);
  // The wheel scrolls the window unless a control has the focus.
  new WheelGuard(content_);
  // The status line at the bottom repeats the status field's texts.
  statusLine_ = new StatusLine(Ctl<QPlainTextEdit>(this, 1000), this, Ctl<QPlainTextEdit>(this, 1007));
  setStatusBar(statusLine_);
  unsaved_ = new UnsavedChanges(this);

  // The File menu: a configuration prepared without a converter (file mode).
  auto* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));

  // The Device menu: commissioning (backup, restore) and the frame trace; the
  // controllers add their entries to it.
  auto* device = menuBar()->addMenu(tr("&Device"));
  device->setObjectName(QStringLiteral("deviceMenu"));

  // The About item: Qt gives a program no access to its window's system menu,
  // so the item sits in the Help menu of the menu bar.
  auto* help = menuBar()->addMenu(tr("&Help"));
  QAction* guide = help->addAction(tr("User guide"));
  guide->setObjectName(QStringLiteral("guideAction"));
  guide->setShortcut(QKeySequence::HelpContents);
  connect(guide, &QAction::triggered, this, &CDalvoDlg::ShowUserGuide);
  QAction* about = help->addAction(tr("关于 Dalvo(&A)..."));
  about->setObjectName(QStringLiteral("aboutAction"));
  connect(about, &QAction::triggered, this, &CDalvoDlg::ShowAboutBox);

  // The platform's quit shortcut closes the window. Enter and Escape do not:
  // closing would lose an unsaved command list.
  auto* quit = new QAction(this);
  quit->setShortcut(QKeySequence::Quit);
  quit->setShortcutContext(Qt::WindowShortcut);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  addAction(quit);

  ctx_.window = this;
  ctx_.link = &link_;
  ctx_.worker = &worker_;
  ctx_.dialogs = options.dialogs ? options.dialogs : ownDialogs_.get();
  ctx_.pacing = &pacing_;
  ctx_.state = &state_;
  ctx_.statusLine = statusLine_;
  ctx_.unsaved = unsaved_;
  ctx_.postToWindow = [this](std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
  };

  connect(Ctl<QComboBox>(this, 1035), &QComboBox::activated, this, &CDalvoDlg::OnCbnSelchangeSkin);
  connect(findChild<QComboBox*>(QStringLiteral("languageCombo")), &QComboBox::activated, this,
          &CDalvoDlg::OnLanguageChosen);
  connect(Ctl<QPushButton>(this, 1127), &QPushButton::clicked, this, &CDalvoDlg::OnBnClickedMoveWindow);
  connect(Ctl<QLineEdit>(this, 1063), &QLineEdit::textChanged, this, &CDalvoDlg::OnEnChangeDecValue);
  connect(Ctl<QLineEdit>(this, 1065), &QLineEdit::textChanged, this, &CDalvoDlg::OnEnChangeCharString);

  // Red text in the status and device information fields, on every skin.
  for (int id : {1000, 1007}) {
    auto* e = Ctl<QPlainTextEdit>(this, id);
    QPalette p = e->palette();
    p.setColor(QPalette::Text, QColor(255, 0, 0));
    e->setPalette(p);
  }

  CreateSubsystems();
}

void CDalvoDlg::ShowUserGuide() {
  // In the window's language, by the rule the program's start follows.
  const QString language = ResolveLanguage(ReadLanguageSetting(m_settingsDir));
  const QString guide = FindUserGuide(language, UserGuideFolders(QCoreApplication::applicationDirPath()));
  if (guide.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(guide))) {
    ctx_.dialogs->ShowMessage(this, guide.isEmpty() ? tr("The user guide was not found beside the program.")
                                                    : tr("The user guide %1 could not be opened.")
                                                          .arg(QDir::toNativeSeparators(guide)),
                              StandardCaption(), UserDialogs::Icon::Warning);
  }
}

CDalvoDlg::~CDalvoDlg() {
  worker_.Stop();
}

QString CDalvoDlg::UnsavedCloseText(const QString& what) {
  return tr("These edits have not been saved, burnt or sent to the device:\r\n%1\r\n\r\n"
            "Save them before closing? (The command list is saved to a file, settings are sent to the device.)")
      .arg(what);
}

bool CDalvoDlg::ConfirmCloseUnsaved() {
  if (!unsaved_->AnyDirty()) return true;
  switch (ctx_.dialogs->AskSaveDiscardCancel(this, UnsavedCloseText(DescribeUnsaved(*unsaved_)), StandardCaption())) {
    case UserDialogs::Unsaved::Discard: return true;
    case UserDialogs::Unsaved::Cancel: return false;
    case UserDialogs::Unsaved::Save: break;
  }
  for (UnsavedChanges::Area area : unsaved_->DirtyAreas()) {
    const auto saver = savers_.find(static_cast<int>(area));
    if (saver != savers_.end()) saver->second();
    // Not saved (a file dialog cancelled, a device that did not take it):
    // the window stays open; the status or a message tells why.
    if (unsaved_->IsDirty(area)) return false;
  }
  return true;
}

void CDalvoDlg::closeEvent(QCloseEvent* event) {
  for (const auto& mayClose : closeGuards_) {
    if (!mayClose()) {
      event->ignore();
      return;
    }
  }
  if (!ConfirmCloseUnsaved()) {
    event->ignore();
    return;
  }
  // End the worker (a job in flight stops at its next check) so the program
  // ends at once, also in the middle of a job.
  worker_.Stop();
  event->accept();
}

void CDalvoDlg::Startup(DeviceSteps when) {
  if (started_) return;
  started_ = true;
  auto setText = [this](int id, const QString& t) { Ctl<QLineEdit>(this, id)->setText(t); };
  auto fill = [this](int id, const QStringList& items, int selected) {
    auto* c = Ctl<QComboBox>(this, id);
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(selected);
  };

  // Steps 1-3: base initialisation, About item and icon are made in the constructor.
  // 4. The start folder, the folder of Setting.ini and the scene folder were
  //    chosen when the window was made. Installed, the folder of Setting.ini is
  //    made here, so the skin and language choices can be kept.
  if (createSettingsDir_) QDir().mkpath(m_settingsDir);
  // 5. The skin word.
  const QString skinText = ReadSkinText(m_settingsDir);
  // 6. The scene folder (a failure is ignored); installed, with the folders above it.
  QDir().mkpath(m_sceneDir);
  // 7. Skin index.
  m_skin = SkinFromText(skinText);
  // 8. Window placement: done below, once the controls hold their entries
  //    (the window's size depends on them).
  // 9. The progress bar.
  m_progress = Ctl<QProgressBar>(this, 1005);
  // 10. Skin combo box.
  fill(1035, {SkinEntry(0), SkinEntry(1), SkinEntry(2), SkinEntry(3)}, m_skin);
  ApplySkin();
  // The language choice shows the language of the setting, or of the system.
  {
    auto* language = findChild<QComboBox*>(QStringLiteral("languageCombo"));
    language->setCurrentIndex(language->findData(ResolveLanguage(ReadLanguageSetting(m_settingsDir))));
  }
  // 11. The firmware image is read at each start of an upgrade, into a buffer of
  //     its own size (at most 1 MiB), held by the upgrade job.
  // 12. The command list.
  if (setUpCommandList_) setUpCommandList_();
  // 13. Baud rates.
  fill(1022, {"2400", "4800", "9600", "19200", "38400", "56000", "57600", "115200", "128000", "230400",
              "250000", "256000", "460800", "500000", "512000", "800000", "1000000"}, 7);
  // 14. Stop bits, parity.
  fill(1043, {"1", "1.5", "2"}, 0);
  fill(1044, {tr("None"), tr("Even"), tr("Odd")}, 0);
  // 15. Modbus register base address.
  setText(1045, QStringLiteral("1001"));
  // 16. DMX direction; the record's flags start at 0x3E.
  fill(1020, {tr("RS485/232--To->DMX512"), tr("DMX512--To->RS485/232")}, 0);
  uint8_t flags = 0;
  {
    std::lock_guard lock(state_.serialMutex);
    state_.serialSetting.flags = 0x3E;
    flags = state_.serialSetting.flags;
    state_.serialFlags = flags;
  }
  // 17. The five function check boxes from the flags.
  const std::pair<int, uint8_t> bits[] = {{1074, 0x02}, {1070, 0x04}, {1072, 0x08}, {1071, 0x10}, {1073, 0x20}};
  for (auto [id, bit] : bits) Ctl<QAbstractButton>(this, id)->setChecked((flags & bit) != 0);
  // 18. Addresses (their change rules store rs485Address 1 and dmxAddress 0).
  setText(1021, QStringLiteral("1"));
  setText(1102, QStringLiteral("1"));
  {
    std::lock_guard lock(state_.serialMutex);
    state_.serialSetting.rs485Address = 1;
    state_.serialSetting.dmxAddress = 0;
  }
  // 19. Switch command boxes.
  QStringList lines{tr("NO Cmd")};
  for (int n = 1; n <= 32; ++n) lines << tr("Cmd Line %1").arg(n);
  const std::pair<int, int> cmdSel[] = {{1030, 1}, {1031, 0}, {1036, 2}, {1037, 0}, {1038, 3}, {1039, 0}};
  for (auto [id, sel] : cmdSel) fill(id, lines, sel);
  // 20. Start states.
  for (int id : {1046, 1047, 1048})
    fill(id, {tr("Off", "the switch's start state"), tr("On", "the switch's start state")}, 0);
  // 21. Scenes.
  QStringList scenes{tr("Null")};
  for (int n = 1; n <= 6; ++n) scenes << tr("Scene%1").arg(n);
  for (int id = 1109; id <= 1114; ++id) fill(id, scenes, 0);
  // 22. Byte stream.
  QStringList channels;
  for (int n = 1; n <= 512; ++n) channels << QString::number(n);
  fill(1034, channels, 0);
  setText(1016, QStringLiteral("16"));
  fill(1049, {"1", "2", "3", "4", "5", "6", "7", "8"}, 0);
  setText(1014, QStringLiteral("30"));
  fill(1040, {tr("No Check"), tr("0-1ByteCheckSum"), tr("1ByteCheckSum"), tr("16Bits-CheckSum"), tr("Modbus-CRC16")},
       1);
  fill(1041, {tr("Auto Send"), tr("Timer Send"), tr("DMX-Change Send")}, 0);
  // 23. Converters.
  setText(1065, QStringLiteral("禾岚512"));
  setText(1063, QStringLiteral("255"));
  // 24. DMX channel mode: the command list filled it in step 12; entry 0.
  Ctl<QComboBox>(this, 1103)->setCurrentIndex(0);
  // 25. Modbus master.
  setText(1121, QStringLiteral("1"));
  setText(1122, QStringLiteral("1001"));
  setText(1123, QStringLiteral("0"));
  fill(1124, {tr("Auto Send"), tr("Timer Send"), tr("DMX-Change Send")}, 0);
  setText(1125, QStringLiteral("50"));
  // No drop-down list is ever narrower than its longest entry, however
  // little room the window has: the window scrolls instead.
  for (QComboBox* c : content_->findChildren<QComboBox*>()) c->setMinimumWidth(c->sizeHint().width());
  // 8. Window placement.
  PlaceWindow();
  // What the window shows now is its starting point: edits are counted from here.
  unsaved_->MarkAllSaved();
  // 26. Device notifications.
  if (registerNotifications_ && !registerNotifications_())
    ctx_.dialogs->ShowMessage(this, tr("RegisterDevice Err!"), tr("DMX512+UART+MIDI Config"),
                              UserDialogs::Icon::Error);
  if (when == DeviceSteps::Now) {
    RunDeviceSteps();
    return;
  }
  // Steps 27-31 once the window has been painted (the paint of its content
  // comes with the first expose); a window that is not painted soon (started
  // minimised) gets them after half a second all the same. Hot-plug
  // notifications that come meanwhile find no device open and search as usual.
  content_->installEventFilter(this);
  QTimer::singleShot(kDeviceStepsLatestMs, this, [this] { RunDeviceSteps(); });
}

bool CDalvoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && event->type() == QEvent::Resize)
    ArrangeGroups(ArrangementFor(scroll_->maximumViewportSize()));
  if (watched == content_ && event->type() == QEvent::Paint && !deviceStepsDone_) {
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this] { RunDeviceSteps(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void CDalvoDlg::RunDeviceSteps() {
  // The window's icon: drawn in eight sizes up to 256 pixels, each with a font
  // of its own size, it would cost the first paint a fifth of the start-up's
  // work; the window system gets it a moment after the window shows.
  if (!testAttribute(Qt::WA_SetWindowIcon)) setWindowIcon(AppIcon());
  if (deviceStepsDone_ || worker_.stopRequested()) return;   // done, or the window has closed
  deviceStepsDone_ = true;
  content_->removeEventFilter(this);   // when it waited for the first paint
  // 27. Search and open the device, and (step 31) read its settings. A device on
  // the virtual link whose first connection is still being made is searched for
  // when that has ended: the window does not wait for it.
  const auto searchAndRead = [this] {
    if (findDevice_) findDevice_();
    if (readSettings_) readSettings_();
  };
  const bool deferred = deferFirstSearch_ && deferFirstSearch_(searchAndRead);
  if (!deferred && findDevice_) findDevice_();
  // 28. The read and write events are the transport's own waits.
  // 29. The worker.
  worker_.Start();
  // 30. DMX state of the test window.
  state_.ClearDmxState();
  // 31. Read the device's serial and general settings.
  if (!deferred && readSettings_) readSettings_();
  // What was done with a Setting.ini of an older version (common/app_paths.h).
  if (!startupNote_.isEmpty())
    ctx_.dialogs->ShowMessage(this, startupNote_, tr("DMX512+UART+MIDI Config"), UserDialogs::Icon::Information);
}

namespace {
// Room kept for the title bar and the borders while the window manager has not
// yet told their size (before the window is first shown).
constexpr QMargins kFrameAllowance(4, 32, 4, 4);
}  // namespace

void CDalvoDlg::PlaceWindow() {
  // As large as the content wants, but not larger than the work area of the
  // screen (the frame included): the content scrolls instead.
  QSize want = content_->sizeHint();
  want.rheight() += menuBar()->sizeHint().height();
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    resize(want);
    return;
  }
  const QRect avail = screen->availableGeometry();
  const QRect inner = avail.marginsRemoved(kFrameAllowance);
  resize(std::min(want.width(), inner.width()), std::min(want.height(), inner.height()));
  // Centred across the screen, at its top, as long as that is inside the work
  // area; else at the work area's edge, so the title bar can be reached.
  const QRect screenRect = screen->geometry();
  const int frameWidth = width() + kFrameAllowance.left() + kFrameAllowance.right();
  int x = screenRect.x() + (screenRect.width() - width()) / 2;
  x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() + 1 - frameWidth));
  move(x, std::max(screenRect.top(), avail.top()));
}

void CDalvoDlg::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The keyboard starts on the first control.
  if (!focusWidget()) {
    for (QWidget* w = content_->nextInFocusChain(); w != content_; w = w->nextInFocusChain()) {
      if (content_->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  // The frame's real size is known once the window manager has framed the
  // window; the window is then brought inside the work area if it is not.
  QTimer::singleShot(0, this, &CDalvoDlg::FitToWorkArea);
  QTimer::singleShot(300, this, &CDalvoDlg::FitToWorkArea);
}

void CDalvoDlg::FitToWorkArea() {
  QScreen* screen = this->screen();
  if (!screen || isMaximized() || isFullScreen() || isMinimized()) return;
  const QRect avail = screen->availableGeometry();
  const QRect frame = frameGeometry();
  const QSize extra = frame.size() - size();   // title bar and borders
  const QSize fit(std::min(width(), avail.width() - extra.width()), std::min(height(), avail.height() - extra.height()));
  if (fit != size()) resize(fit);
  QRect moved(frame.topLeft(), fit + extra);
  if (moved.right() > avail.right()) moved.moveRight(avail.right());
  if (moved.bottom() > avail.bottom()) moved.moveBottom(avail.bottom());
  if (moved.left() < avail.left()) moved.moveLeft(avail.left());
  if (moved.top() < avail.top()) moved.moveTop(avail.top());
  if (moved.topLeft() != frame.topLeft()) move(moved.topLeft());
}

void CDalvoDlg::ApplySkin() {
  const QColor bg = SkinBackground(m_skin);
  QPalette p = QGuiApplication::palette();
  if (bg.isValid()) {
    p.setColor(QPalette::Window, bg);
    // Keep the labels readable on the dark skin.
    if (m_skin == 1) {
      p.setColor(QPalette::WindowText, Qt::white);
      p.setColor(QPalette::Text, QGuiApplication::palette().color(QPalette::Text));
    }
  }
  content_->setPalette(p);
  content_->setAutoFillBackground(true);
  // The two information fields keep their red text.
  for (int id : {1000, 1007}) {
    auto* e = Ctl<QPlainTextEdit>(this, id);
    QPalette ep = e->palette();
    ep.setColor(QPalette::Text, QColor(255, 0, 0));
    e->setPalette(ep);
  }
  content_->update();
}

void CDalvoDlg::OnCbnSelchangeSkin(int index) {
  if (index >= 0 && index <= 3) {
    WriteSkin(m_settingsDir, static_cast<uint8_t>(index));  // a failed write keeps the choice for this run
    m_skin = static_cast<uint8_t>(index);
  }
  ApplySkin();
}

void CDalvoDlg::OnLanguageChosen(int index) {
  const QString language = findChild<QComboBox*>(QStringLiteral("languageCombo"))->itemData(index).toString();
  if (language.isEmpty()) return;
  WriteLanguageSetting(m_settingsDir, language);
  findChild<QLabel*>(QStringLiteral("languageNote"))->show();
}

void CDalvoDlg::OnBnClickedMoveWindow() {
  // Show both scroll bars and start them again at the top left.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QScrollBar* bar : {scroll_->verticalScrollBar(), scroll_->horizontalScrollBar()}) {
    bar->setSingleStep(10);
    bar->setPageStep(50);
    bar->setValue(0);
  }
  update();
}

void CDalvoDlg::OnEnChangeDecValue() {
  Ctl<QLineEdit>(this, 1064)->setText(DecimalTextToHex(Ctl<QLineEdit>(this, 1063)->text()));
}

void CDalvoDlg::OnEnChangeCharString() {
  Ctl<QLineEdit>(this, 1066)->setText(TextToCodeHex(Ctl<QLineEdit>(this, 1065)->text()));
}

void CDalvoDlg::ShowAboutBox() {
  CAboutDlg about(this);
  about.exec();
}

}  // namespace dalvo

#include "testwin/ui/dialig_test.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "cmdlist/ui/hex_text_ui.h"
#include "common/atomic_file.h"
#include "common/decimal_text.h"
#include "common/pacing.h"
#include "common/visible_text.h"
#include "config/settings_common.h"
#include "config/ui/config_controls.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "device/ui/combo_accessible.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"
#include "testwin/live_dmx_jobs.h"
#include "testwin/scene_file.h"
#include "testwin/ui/console_bars.h"
#include "testwin/uart_to_dmx.h"

namespace dalvo {
namespace {

constexpr int kFaders = 8;
constexpr int kFaderMax = 255;
constexpr int kStartMax = 505;   // the eighth fader reaches channel 512 at most
constexpr int kTimerMs = 25;

// Controls of the window.
constexpr int kStartBar = 1084, kStatus = 1101, kFillFromCh1 = 1051, kFillZero = 1017, kFillFull = 1003,
              kSave = 1116, kImport = 1117, kDebugCmd = 1007, kSendDebug = 1052, kSendResult = 1050,
              kAddress = 1030, kStartChannel = 1034, kTotal = 1016, kRange = 1057, kCheckMode = 1040,
              kResponse = 1037, kCreate = 1118, kCommandOut = 1033;
constexpr int kRecordIds[6] = {1053, 1054, 1055, 1058, 1104, 1115};

QString Describe(QString label) {
  while (label.endsWith(u':') || label.endsWith(u'：')) label.chop(1);
  return label;
}

template <class T>
T* Named(T* w, int id, const QString& description) {
  w->setObjectName(ControlName(id));
  w->setProperty("controlId", id);
  w->setAccessibleName(Describe(description));
  w->setAccessibleDescription(Describe(description));
  return w;
}

// A label that shows a value: an assistive technology reads the shown text as
// its name and the description says what it is.
QLabel* ValueLabel(QWidget* owner, int id, const QString& description) {
  auto* l = new QLabel(owner);
  l->setObjectName(ControlName(id));
  l->setProperty("controlId", id);
  l->setAccessibleDescription(description);
  return l;
}

// Keeps a label as wide as the widest of texts, so that a change of its text
// moves nothing beside it.
void ReserveWidth(QLabel* label, const QStringList& texts) {
  const QFontMetrics fm(label->font());
  QString widest;
  for (const QString& t : texts)
    if (fm.horizontalAdvance(t) > fm.horizontalAdvance(widest)) widest = t;
  const QString shown = label->text();
  label->setText(widest);
  label->setMinimumWidth(label->sizeHint().width());
  label->setText(shown);
}

QStringList Numbers(int from, int to) {
  QStringList out;
  for (int n = from; n <= to; ++n) out << QString::number(n);
  return out;
}

QPushButton* Button(QWidget* owner, int id, const QString& text) {
  auto* b = Named(new QPushButton(text, owner), id, text);
  b->setAutoDefault(false);   // Enter presses no button and does not close the window
  return b;
}

QLabel* Buddy(QWidget* owner, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, owner);
  l->setBuddy(buddy);
  return l;
}

// Undoes the jumps to the ends of a bar (Home, End, or "scroll here" at an end),
// which leave a fader or the start bar where it is.
void KeepPositionAtEndActions(QScrollBar* bar) {
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar](int action) {
    if (action == QAbstractSlider::SliderToMinimum || action == QAbstractSlider::SliderToMaximum)
      bar->setSliderPosition(bar->value());
  });
}

QString OutputModeText() { return QCoreApplication::translate("dalvo::CDialigTest", "RS485/232--To->DMX512 output mode"); }
QString SignalText(bool ok) {
  return ok ? QCoreApplication::translate("dalvo::CDialigTest", "Receive mode: DMX signal-OK!")
            : QCoreApplication::translate("dalvo::CDialigTest", "Receive mode: No DMX signal-Err");
}

QString RecordedText(int n) {
  return QCoreApplication::translate("TestWindow", "Recorded current static scene to device: Scene%1").arg(n);
}

}  // namespace

CDialigTest::CDialigTest(WindowContext& ctx, LiveDmxJobs& jobs, std::function<QString()> sceneFolder,
                         std::function<QColor()> background, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      jobs_(jobs),
      sceneFolder_(std::move(sceneFolder)),
      background_(std::move(background)) {
  setWindowTitle(tr("Test and Debug"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  BuildControls();
  timer_ = new QTimer(this);
  timer_->setInterval(kTimerMs);
  connect(timer_, &QTimer::timeout, this, &CDialigTest::OnTimer);
  // The status line follows the device as it comes and goes (from any thread).
  openListener_ = ctx_.link->AddOpenListener([this](bool) {
    QMetaObject::invokeMethod(this, &CDialigTest::UpdateStatusText, Qt::QueuedConnection);
  });
}

CDialigTest::~CDialigTest() { ctx_.link->RemoveOpenListener(openListener_); }

void CDialigTest::BuildControls() {
  InstallComboBoxAccessibility();   // their values heard by a screen reader
  auto* top = new QHBoxLayout(this);

  // --- the DMX console --------------------------------------------------------
  auto* console = new QGroupBox(tr("USB<-->DMX512  (Send/Receive DMX512 signal)"), this);
  auto* cg = new QGridLayout(console);
  // The label columns are as wide as their widest text: the faders stay put
  // under the mouse while the start channel or a value changes.
  const QStringList channelTexts = Numbers(1, kStartMax + kFaders - 1), valueTexts = Numbers(0, kFaderMax);
  for (int i = 0; i < kFaders; ++i) {
    auto* f = Named(new LevelFader(console), 1076 + i, tr("Fader %1").arg(i + 1));
    f->setMinimumHeight(160);
    KeepPositionAtEndActions(f);
    connect(f, &QScrollBar::valueChanged, this, [this, i](int position) { OnVScroll(i, position); });
    m_fader[static_cast<std::size_t>(i)] = f;
    cg->addWidget(f, 0, i + 1, Qt::AlignHCenter);

    auto* ch = ValueLabel(console, 1093 + i, QStringLiteral("CH %1").arg(i + 1));
    ch->setAlignment(Qt::AlignCenter);
    ReserveWidth(ch, channelTexts);
    m_chLabel[static_cast<std::size_t>(i)] = ch;
    cg->addWidget(ch, 1, i + 1);
    auto* val = ValueLabel(console, 1085 + i, tr("Val %1").arg(i + 1));
    val->setAlignment(Qt::AlignCenter);
    ReserveWidth(val, valueTexts);
    m_valLabel[static_cast<std::size_t>(i)] = val;
    cg->addWidget(val, 2, i + 1);
  }
  cg->addWidget(new QLabel(tr("CH:"), console), 1, 0);
  cg->addWidget(new QLabel(tr("Val:"), console), 2, 0);

  startBar_ = Named(new StepScrollBar(Qt::Horizontal, console), kStartBar, tr("Set Start Channel"));
  startBar_->setRange(1, kStartMax);
  startBar_->setSingleStep(1);
  startBar_->setPageStep(8);
  KeepPositionAtEndActions(startBar_);
  connect(startBar_, &QScrollBar::valueChanged, this, &CDialigTest::OnHScroll);
  cg->addWidget(Buddy(console, tr("Set Start Channel:"), startBar_), 3, 0, 1, 2);
  cg->addWidget(startBar_, 3, 2, 1, kFaders - 1);

  auto* files = new QHBoxLayout;
  auto* save = Button(console, kSave, tr("Save \nCurrent Scene to File"));
  auto* import = Button(console, kImport, tr("Import \nScene File"));
  connect(save, &QPushButton::clicked, this, &CDialigTest::OnBnClickedSaveScene);
  connect(import, &QPushButton::clicked, this, &CDialigTest::OnBnClickedImportScene);
  files->addWidget(save);
  files->addWidget(import);
  cg->addLayout(files, 4, 0, 1, kFaders + 1);

  auto* fills = new QHBoxLayout;
  auto* fromCh1 = Button(console, kFillFromCh1, QStringLiteral("512.CH=CH1-->"));
  auto* zero = Button(console, kFillZero, QStringLiteral("512.CH=0"));
  auto* full = Button(console, kFillFull, QStringLiteral("512.CH=255"));
  connect(fromCh1, &QPushButton::clicked, this, &CDialigTest::OnBnClickedFillFromCh1);
  connect(zero, &QPushButton::clicked, this, &CDialigTest::OnBnClickedFillZero);
  connect(full, &QPushButton::clicked, this, &CDialigTest::OnBnClickedFillFull);
  // The buttons' texts are the device's own shorthand; what they do, in the
  // window's language, for the tooltip and for screen readers.
  const std::pair<QPushButton*, QString> meanings[] = {
      {fromCh1, tr("Set all 512 channels to the value of channel 1")},
      {zero, tr("Set all 512 channels to 0")},
      {full, tr("Set all 512 channels to 255")}};
  for (const auto& [button, meaning] : meanings) {
    button->setToolTip(meaning);
    button->setAccessibleDescription(meaning);
    fills->addWidget(button);
  }
  cg->addLayout(fills, 5, 0, 1, kFaders + 1);

  status_ = ValueLabel(console, kStatus, tr("DMX status"));
  ReserveWidth(status_, {NoDeviceText(), OutputModeText(), SignalText(true), SignalText(false)});
  cg->addWidget(status_, 6, 0, 1, kFaders + 1);
  top->addWidget(console);

  // --- scenes, debug sender, command builder ---------------------------------
  auto* right = new QVBoxLayout;
  auto* scenes = new QGroupBox(tr("Record Current  DMX512 Static Scene --To--> Device"), this);
  auto* sg = new QGridLayout(scenes);
  void (CDialigTest::*record[6])() = {&CDialigTest::OnBnClickedRecordScene1, &CDialigTest::OnBnClickedRecordScene2,
                                      &CDialigTest::OnBnClickedRecordScene3, &CDialigTest::OnBnClickedRecordScene4,
                                      &CDialigTest::OnBnClickedRecordScene5, &CDialigTest::OnBnClickedRecordScene6};
  for (int n = 0; n < 6; ++n) {
    auto* b = Button(scenes, kRecordIds[n], tr("Record-->Scene%1").arg(n + 1));
    connect(b, &QPushButton::clicked, this, record[n]);
    sg->addWidget(b, n / 3, n % 3);
  }
  sg->addWidget(new QLabel(tr("Note: Switch triggering Scene specific! \nThe switch configuration can output the scene "
                              "to see the effect!"),
                           scenes),
                2, 0, 1, 3);
  right->addWidget(scenes);

  const QString debugLabel = tr("USB-To-RS485/232 / MIDI Command(HEX) to Debug:");
  auto* debugCmd = Named(new QLineEdit(this), kDebugCmd, debugLabel);
  connect(debugCmd, &QLineEdit::textChanged, this, &CDialigTest::OnEnChangeDebugCommand);
  auto* send = Button(this, kSendDebug, tr("USB--To->RS485/232/MIDI-->Send"));
  connect(send, &QPushButton::clicked, this, &CDialigTest::OnBnClickedSendDebug);
  auto* result = Named(new QLineEdit(this), kSendResult, tr("Send result"));
  result->setReadOnly(true);
  right->addWidget(Buddy(this, debugLabel, debugCmd));
  right->addWidget(debugCmd);
  right->addWidget(send);
  right->addWidget(result);

  auto* builder = new QGroupBox(
      tr("Create RS485/232-To->DMX512 (Adjust the left window slider to set the DMX value)"), this);
  auto* bg = new QGridLayout(builder);
  auto combo = [builder](int id, const QString& label) {
    auto* c = Named(new QComboBox(builder), id, label);
    c->setEditable(false);
    return c;
  };
  auto row = [bg, builder](int r, const QString& label, QWidget* w) {
    bg->addWidget(Buddy(builder, label, w), r, 0);
    bg->addWidget(w, r, 1);
  };
  auto* address = combo(kAddress, tr("RS485 Address:"));
  for (int a = 0; a <= 255; ++a) address->addItem(QString::number(a));
  auto* start = combo(kStartChannel, tr("Shart Channel"));
  for (int c = 1; c <= 512; ++c) start->addItem(QString::number(c));
  auto* total = Named(new QLineEdit(builder), kTotal, tr("Total channels"));
  total->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), total));
  auto* range = Named(new QLineEdit(builder), kRange, tr("Channel range"));
  range->setReadOnly(true);
  auto* check = combo(kCheckMode, tr("Check Mode"));
  check->addItems({tr("No Check"), tr("16Bits-CheckSum"), tr("Modbus-CRC16")});
  auto* response = combo(kResponse, tr("Response"));
  response->addItems({tr("No Ask"), tr("Ask")});
  row(0, tr("RS485 Address:"), address);
  row(1, tr("Shart Channel"), start);
  row(2, tr("Total channels"), total);
  bg->addWidget(range, 2, 2);
  row(3, tr("Check Mode"), check);
  row(4, tr("Response"), response);
  auto* create = Button(builder, kCreate, tr("Create Command\n(CMD=0x11)"));
  bg->addWidget(create, 3, 2, 2, 1);
  const QString outLabel = tr("UART-->DMX512 (CMD=0x11)：");
  auto* out = Named(new QPlainTextEdit(builder), kCommandOut, outLabel);
  out->setReadOnly(true);
  bg->addWidget(Buddy(builder, outLabel, out), 5, 0, 1, 3);
  bg->addWidget(out, 6, 0, 1, 3);
  connect(total, &QLineEdit::textChanged, this, &CDialigTest::OnEnChangeTotalChannels);
  connect(start, &QComboBox::activated, this, &CDialigTest::OnCbnSelchangeStartChannel);
  connect(create, &QPushButton::clicked, this, &CDialigTest::OnBnClickedCreateCmd11);
  right->addWidget(builder);
  top->addLayout(right);

  // Tab goes along the console (faders 1 to 8, the start bar, its buttons),
  // then the scene buttons and the debug command.
  std::vector<QWidget*> order(m_fader.begin(), m_fader.end());
  order.push_back(startBar_);
  for (int id : {kSave, kImport, kFillFromCh1, kFillZero, kFillFull}) order.push_back(MustCtl<QWidget>(this, id));
  for (int id : kRecordIds) order.push_back(MustCtl<QWidget>(this, id));
  order.push_back(debugCmd);
  for (std::size_t k = 1; k < order.size(); ++k) setTabOrder(order[k - 1], order[k]);
}

bool CDialigTest::ReceiveMode() const { return (ctx_.state->dmxReceive.load() & 1u) != 0; }

void CDialigTest::Message(const QString& text) {
  ctx_.dialogs->ShowMessage(this, text, StandardCaption(), UserDialogs::Icon::Warning);
}

void CDialigTest::PlaceFader(int i, int position) {
  LevelFader* f = fader(i);
  if (f->value() == position) return;
  placing_ = true;
  f->setValue(position);
  placing_ = false;
}

void CDialigTest::OnInitDialog() {
  AppState& s = *ctx_.state;
  // At the top of the screen, centred.
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) move((screen->geometry().width() - width()) / 2, 0);

  // The start bar shows the kept start channel, like the faders.
  placing_ = true;
  startBar_->setValue(s.faderStart.load() + 1);
  placing_ = false;
  for (int i = 0; i < kFaders; ++i) {
    PlaceFader(i, kFaderMax);
    m_chLabel[static_cast<std::size_t>(i)]->setText(QString::number(i + 1));
    NameFader(i, i + 1);
    m_valLabel[static_cast<std::size_t>(i)]->setText(QStringLiteral("0"));
  }
  RefreshFaders();
  ctx_.worker->SetRunState(ReceiveMode() ? kRunReceive : kRunLiveOutput);
  // Receive mode shows what the worker reads, so the display polls. In output
  // mode only this window writes the image and it redraws what it changes; the
  // status follows the device-open flag: nothing to poll, no timer.
  if (ReceiveMode())
    timer_->start();
  else
    timer_->stop();
  UpdateStatusText();

  // The debug sender and the command builder.
  const std::vector<uint8_t> debug = jobs_.debugCommand();
  const int count = debug.empty() ? 0 : debug[0];
  MustCtl<QLineEdit>(this, kDebugCmd)->setText(count > 0 ? FormatHexBytes(debug.data() + 1, count) : QString());
  MustCtl<QLineEdit>(this, kSendResult)->clear();
  MustCtl<QComboBox>(this, kAddress)->setCurrentIndex(1);
  MustCtl<QComboBox>(this, kStartChannel)->setCurrentIndex(0);
  config::SetEditText(MustCtl<QLineEdit>(this, kTotal), QStringLiteral("16"));
  MustCtl<QComboBox>(this, kCheckMode)->setCurrentIndex(1);
  MustCtl<QComboBox>(this, kResponse)->setCurrentIndex(0);
  MustCtl<QPlainTextEdit>(this, kCommandOut)->clear();
}

void CDialigTest::NameFader(int i, int channel) {
  // A screen reader hears the channel a fader drives with its name.
  m_fader[static_cast<std::size_t>(i)]->setAccessibleName(tr("Fader %1, DMX channel %2").arg(i + 1).arg(channel));
}

void CDialigTest::RefreshFaders() {
  const AppState& s = *ctx_.state;
  const int start = s.faderStart.load();
  for (int i = 0; i < kFaders; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int v = s.dmx[static_cast<std::size_t>(start + i)].load();
    // Texts are set only when they change: the 25 ms refresh stays cheap.
    const QString ch = QString::number(start + i + 1), val = QString::number(v);
    if (m_chLabel[k]->text() != ch) {
      m_chLabel[k]->setText(ch);
      NameFader(i, start + i + 1);
    }
    if (m_valLabel[k]->text() != val) m_valLabel[k]->setText(val);
    PlaceFader(i, kFaderMax - v);
  }
}

void CDialigTest::UpdateStatusText() {
  QString text;
  if (!ctx_.link->deviceOpen())
    text = NoDeviceText();
  else if (!ReceiveMode())
    text = OutputModeText();
  else
    text = SignalText(ctx_.state->dmxSignalOk.load() != 0);
  if (status_->text() != text) status_->setText(text);
}

void CDialigTest::OnVScroll(int faderIndex, int position) {
  if (placing_) return;
  AppState& s = *ctx_.state;
  const int index = s.faderStart.load() + faderIndex;
  if (ReceiveMode()) {
    // The faders only show what the device receives: back to the received value.
    PlaceFader(faderIndex, kFaderMax - s.dmx[static_cast<std::size_t>(index)].load());
    return;
  }
  const auto v = static_cast<uint8_t>(kFaderMax - position);
  s.dmx[static_cast<std::size_t>(index)] = v;
  s.NoteFaderChange(static_cast<uint16_t>(index));
  m_valLabel[static_cast<std::size_t>(faderIndex)]->setText(QString::number(v));
  ctx_.worker->Wake();   // the change goes out on the worker's next pass, at once
}

void CDialigTest::OnHScroll(int position) {
  if (placing_) return;
  ctx_.state->faderStart = static_cast<uint16_t>(position - 1);
  RefreshFaders();
}

void CDialigTest::Fill(uint8_t value) {
  if (ReceiveMode()) {
    Message(tr("DMX512--To->RS485/232,Receive mode, Cannot set!"));
    return;
  }
  AppState& s = *ctx_.state;
  s.fillValue = value;
  for (auto& channel : s.dmx) channel = value;
  ctx_.worker->SetRunState(kRunFillAll);
  RefreshFaders();
}

void CDialigTest::OnBnClickedFillFromCh1() { Fill(ctx_.state->dmx[0].load()); }
void CDialigTest::OnBnClickedFillZero() { Fill(0); }
void CDialigTest::OnBnClickedFillFull() { Fill(255); }

void CDialigTest::OnTimer() {
  if (ReceiveMode() && ctx_.worker->runState() == kRunReceive) RefreshFaders();
  UpdateStatusText();
}

void CDialigTest::done(int result) {
  timer_->stop();
  ctx_.worker->SetRunState(kRunIdle);
  QDialog::done(result);
}

void CDialigTest::paintEvent(QPaintEvent* event) {
  const QColor fill = background_ ? background_() : QColor();
  if (fill.isValid()) {
    QPainter p(this);
    p.fillRect(rect(), fill);
  }
  QDialog::paintEvent(event);
}

// --- scenes -----------------------------------------------------------------

void CDialigTest::RecordScene(int n) {
  if (!ctx_.link->deviceOpen()) {
    Message(NoDeviceText());
    return;
  }
  jobs_.SetQueuedFrame(CMD_SCENE_RECORD, 1, static_cast<uint8_t>(n));
  ctx_.worker->SetRunState(kRunQueuedFrame);
  // Set at once; the main window shows it after this window has closed.
  ctx_.SetStatus(RecordedText(n));
}

QString CDialigTest::SceneFolder() const {
  const QString folder = sceneFolder_ ? sceneFolder_() : QString();
  // Without the folder the dialogs open in the folder above it (the start-up
  // folder in portable use).
  return folder.isEmpty() || QFileInfo(folder).isDir() ? folder : QFileInfo(folder).path();
}

void CDialigTest::OnBnClickedSaveScene() {
  // The dialog does not ask about the name typed: ".dmx" may be added to it.
  const QString chosen = ctx_.dialogs->GetSaveFileNameNoOverwritePrompt(this, tr("Save Scene file"), SceneFolder(),
                                                                        tr("scene file(*.dmx)"));
  if (chosen.isEmpty()) return;
  const QString path = SceneSavePath(chosen);
  QString error;
  const auto failed = [&] {
    Message(tr("Failed to save the scene file!\r\n%1\r\n%2").arg(VisibleText(QDir::toNativeSeparators(path)), error));
  };
  // A folder, a device or a pipe of that name is refused before any question.
  if (!CanSaveTo(path, &error)) return failed();
  // An existing scene is replaced only when the user says so.
  if (QFileInfo::exists(path) &&
      !ctx_.dialogs->AskYesNo(this, tr("%1 already exists.\r\nDo you want to replace it?")
                                        .arg(QDir::toNativeSeparators(path)),
                              StandardCaption()))
    return;
  if (!SaveSceneFile(path, ctx_.state->dmx, &error)) failed();
}

void CDialigTest::OnBnClickedImportScene() {
  const QString path = ctx_.dialogs->GetOpenFileName(this, tr("Open file"), SceneFolder(),
                                                     tr("Scene file(*.dmx)") + QStringLiteral(";;") +
                                                         tr("All files (*)"));
  if (path.isEmpty()) return;
  // A file that cannot be read changes nothing; the image is sent all the same.
  // A file refused before reading (a pipe that would hang the window, a file
  // far too large to be a scene) says so.
  QString refused;
  if (LoadSceneFile(path, ctx_.state->dmx, &refused) < 0 && !refused.isEmpty()) Message(refused);
  ctx_.state->RequestFullSend();
  ctx_.worker->Wake();
  RefreshFaders();
}

// --- debug sender and command builder ------------------------------------------

void CDialigTest::OnEnChangeDebugCommand() { config::CutAtIllegalCharacter(MustCtl<QLineEdit>(this, kDebugCmd)); }

void CDialigTest::OnBnClickedSendDebug() {
  ByteList bytes;
  const int count = ParseHexBytes(*ctx_.dialogs, this, MustCtl<QLineEdit>(this, kDebugCmd)->text(), bytes);
  if (count == 0) Message(tr("No data to send!"));
  MustCtl<QLineEdit>(this, kSendResult)
      ->setText(tr("bytes sent =%1  : ").arg(count) + FormatHexBytes(bytes.bytes.data(), count));
  if (!ctx_.link->deviceOpen()) {
    Message(NoDeviceText());
    return;
  }
  jobs_.SetDebugCommand(std::span<const uint8_t>(bytes.bytes.data(), static_cast<std::size_t>(count)));
  if (count > kMaxDebugBytes)
    ctx_.dialogs->ShowMessage(this, tr("Can only send a maximum of 59 bytes at a time!"), ProgramTitle(),
                              UserDialogs::Icon::Warning);
  // The worker sends 1 to 59 bytes and nothing otherwise, then returns to its live state.
  ctx_.worker->SetRunState(kRunDebugBytes);
}

void CDialigTest::OnEnChangeTotalChannels() {
  config::ApplyTotalChannelsRule(MustCtl<QComboBox>(this, kStartChannel), MustCtl<QLineEdit>(this, kTotal),
                                 MustCtl<QLineEdit>(this, kRange));
}

void CDialigTest::OnCbnSelchangeStartChannel() {
  config::ApplyStartChannelRule(MustCtl<QComboBox>(this, kStartChannel), MustCtl<QLineEdit>(this, kTotal),
                                MustCtl<QLineEdit>(this, kRange));
}

void CDialigTest::OnBnClickedCreateCmd11() {
  const auto address = static_cast<uint8_t>(MustCtl<QComboBox>(this, kAddress)->currentIndex());
  const uint16_t start = ParseDecimalU16(MustCtl<QComboBox>(this, kStartChannel)->currentText());
  const uint16_t n = ParseDecimalU16(MustCtl<QLineEdit>(this, kTotal)->text());
  uint8_t mode = static_cast<uint8_t>(MustCtl<QComboBox>(this, kCheckMode)->currentIndex());
  if (MustCtl<QComboBox>(this, kResponse)->currentIndex() == 1) mode |= kUartAskBit;
  std::vector<uint8_t> values(n, 0);
  for (int i = 0; i < n; ++i) {
    const int index = start - 1 + i;
    if (index >= 0 && index < kDmxChannelCount) values[static_cast<std::size_t>(i)] = ctx_.state->dmx[static_cast<std::size_t>(index)].load();
  }
  const std::vector<uint8_t> cmd = BuildUartToDmxCommand(address, mode, start, n, values);
  // The text breaks its lines with "\r\n"; the field shows them as line breaks.
  MustCtl<QPlainTextEdit>(this, kCommandOut)
      ->setPlainText(UartCommandText(cmd).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

}  // namespace dalvo

#include "testwin/ui/test_window_ui.h"

#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "common/pacing.h"
#include "device/app_state.h"
#include "device/device_worker.h"
#include "device/ui/controls.h"
#include "device/ui/window_context.h"
#include "testwin/ui/dialig_test.h"

namespace dalvo {
namespace {
constexpr int kOpenButton = 1075;
constexpr int kAfterCloseMs = 50;
}  // namespace

TestWindowUi::TestWindowUi(WindowContext& ctx, std::function<QString()> sceneDir, std::function<QColor()> background)
    : QObject(ctx.window),
      ctx_(ctx),
      jobs_(*ctx.link, *ctx.worker, *ctx.state),
      sceneDir_(std::move(sceneDir)),
      background_(std::move(background)) {
  jobs_.Register();
  connect(MustCtl<QPushButton>(ctx_.window, kOpenButton), &QPushButton::clicked, this,
          &TestWindowUi::OnBnClickedOpenTestWindow);
}

TestWindowUi::~TestWindowUi() = default;

void TestWindowUi::OnBnClickedOpenTestWindow() {
  if (ctx_.worker->runState() != kRunIdle) {
    ctx_.Message(BusyText());
    return;
  }
  // The mode of this opening: the device's DMX direction, bit 0 of its settings.
  const uint8_t receive = ctx_.state->serialFlags.load() & 0x01;
  ctx_.state->dmxReceive = receive;
  ctx_.worker->dmxReceive = receive;
  ctx_.state->RequestFullSend();

  if (!m_testWindow) {
    // Not a child of the main window, whose controls are found by id among its
    // children; it stays above the main window as its transient window.
    m_testWindow = std::make_unique<CDialigTest>(ctx_, jobs_, sceneDir_, background_);
    m_testWindow->setWindowModality(Qt::ApplicationModal);
    m_testWindow->winId();   // its platform window, to stack it above the main window
    if (QWindow* own = m_testWindow->windowHandle()) own->setTransientParent(ctx_.window->windowHandle());
    connect(m_testWindow.get(), &QDialog::finished, this, [this] {
      // However it was closed: after 50 ms the worker is idle, unless the window
      // has been opened again meanwhile.
      const int opening = openings_;
      QTimer::singleShot(ctx_.pacing->Scaled(kAfterCloseMs), this, [this, opening] {
        if (opening == openings_ && !m_testWindow->isVisible()) ctx_.worker->SetRunState(kRunIdle);
      });
    });
  }
  ++openings_;
  m_testWindow->OnInitDialog();
  m_testWindow->show();
}

}  // namespace dalvo

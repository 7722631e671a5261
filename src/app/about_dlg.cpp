/*
 * Paints the application icon in code, a bold white "D" on a blue rounded square, and shows a
 * modal about dialog with that icon, two text lines and a default button that accepts the dialog.
 */
#include "app/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace dalvo {

// Each size is painted on its own pixmap, with corner radius size/6 and a font of two thirds of
// the size in pixels under integer division (16 gives 10, 256 gives 170).
QIcon AppIcon() {
  QIcon icon;
  // Up to 256 pixels, so scaled screens (125 % to 200 % and more) get a sharp one.
  for (int size : {16, 24, 32, 48, 64, 96, 128, 256}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 102, 204));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(size * 2 / 3);
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("D"));
    // Painting is ended before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("关于 Dalvo"));
  setModal(true);
  auto* iconLabel = new QLabel(this);
  // Asks for 32×32 at the dialog's device pixel ratio, so at ratio 2.0 the 64-pixel image is the
  // one needed.
  iconLabel->setPixmap(AppIcon().pixmap(QSize(32, 32), devicePixelRatio()));
  auto* line1 = new QLabel(tr("Dalvo，1.0 版"), this);
  auto* line2 = new QLabel(tr("Configuration tool for DMX512 / RS485 / MIDI converters"), this);
  auto* ok = new QPushButton(tr("确定"), this);
  ok->setDefault(true);
  ok->setAccessibleName(ok->text());
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(line1);
  texts->addWidget(line2);
  auto* top = new QHBoxLayout;
  top->addWidget(iconLabel, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  // The texts take stretch 1, so any extra width goes to them and the button stays at the right.
  top->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
}

}  // namespace dalvo

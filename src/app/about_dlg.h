#pragma once
#include <QDialog>
#include <QIcon>

namespace dalvo {

// The About box: icon, "Dalvo，1.0 版", a line about the tool, and "确定".
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// The application icon, drawn in code (no image files needed at run time).
QIcon AppIcon();

}  // namespace dalvo

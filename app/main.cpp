#include <QApplication>
#include <QIcon>

#include "CommandLine.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
  if (const auto Status = AnswerWithoutWindow(argc, argv))
    return *Status;
  QApplication Application(argc, argv);
  // The icon and the desktop entry's name let the title bar, the task
  // switcher and the desktop's menu show this window as the same program.
  QIcon Icon;
  Icon.addFile(QStringLiteral(":/icons/jacobi-48.png"));
  Icon.addFile(QStringLiteral(":/icons/jacobi-256.png"));
  QApplication::setWindowIcon(Icon);
  QGuiApplication::setDesktopFileName(QStringLiteral(JACOBI_APP_ID));
  TForm1 Window;
  Form1 = &Window;
  Window.show();
  return Application.exec();
}

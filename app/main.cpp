#include <QApplication>

#include "Unit1.h"

int main(int argc, char* argv[])
{
  QApplication Application(argc, argv);
  TForm1 Window;
  Form1 = &Window;
  Window.show();
  return Application.exec();
}

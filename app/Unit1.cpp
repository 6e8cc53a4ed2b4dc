#include "Unit1.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Errors.h"
#include "Platform.h"

TForm1* Form1 = nullptr;

namespace {

// The run's platform operations on this window.
class TWindowPlatform : public TPlatform {
public:
  explicit TWindowPlatform(TForm1& Form) : Form(Form) {}

  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    return ::AskText(FromUtf8(Caption), FromUtf8(Prompt), FromUtf8(Default)).toStdString();
  }

  void AddLine(std::string_view Text) override { ::AddLine(Form.Memo1, FromUtf8(Text)); }

  char32_t LocaleDecimalSeparator() override { return Form.DecimalSeparator(); }

private:
  static QString FromUtf8(std::string_view Text)
  {
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
  }

  TForm1& Form;
};

}  // namespace

TForm1::TForm1(QWidget* Parent) : QWidget(Parent), Separator(::LocaleDecimalSeparator())
{
  setObjectName("Form1");
  setWindowTitle(QStringLiteral("Método Jacobi"));
  resize(814, 616);
  QFont FormFont(QStringLiteral("Tahoma"));
  FormFont.setPixelSize(11);
  setFont(FormFont);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(0, 0, 686, 608);
  QFont MemoFont(QStringLiteral("Times New Roman"));
  MemoFont.setPixelSize(16);
  Memo1->setFont(MemoFont);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves the focus to the buttons, as in any form.
  Memo1->setTabChangesFocus(true);

  Button1 = new QPushButton(QStringLiteral("Limpar"), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(690, 8, 116, 89);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });

  Button2 = new QPushButton(QStringLiteral("Executar"), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(690, 112, 116, 89);
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });

  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);
  Memo1->setFocus();
}

void TForm1::Button1Click(QObject*)
{
  Memo1->clear();
}

void TForm1::Button2Click(QObject*)
{
  TWindowPlatform Platform(*this);
  // Nothing may unwind through Qt's event loop: the error box reports it
  // here and the window goes on waiting for clicks.
  try {
    ExecuteRun(Platform);
  } catch (const Exception& Error) {
    ShowErrorBox(this, Error.Message());
  } catch (const std::exception& Error) {
    ShowErrorBox(this, Error.what());
  }
}

void TForm1::changeEvent(QEvent* Event)
{
  if (Event->type() == QEvent::LocaleChange)
    Separator = ::LocaleDecimalSeparator();
  QWidget::changeEvent(Event);
}

/*
 * Shows a modal box with a stop icon, a message whose text can be selected, and one OK button.
 * ShowWriteError puts the file's reason after a fixed opening and hands over to ShowErrorBox,
 * which builds the box and blocks until it is closed. The message widget ignores the Copy key, so
 * it climbs to the box, which sends it back as a call of Copy.
 */
#include "ErrorBox.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDevice>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "Errors.h"
#include "MessageText.h"
#include "Platform.h"

TErrorBox::TErrorBox(QWidget* Owner, const QString& Caption, const QString& Text)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  InstallAccessibleRoles();
  setObjectName("ErrorBox");
  setWindowTitle(Caption);
  setModal(true);

  // The style's stop icon, at the size of a message box's icon.
  auto* Icon = new QLabel(this);
  Icon->setObjectName("Icon");
  const int IconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  Icon->setPixmap(style()
                      ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                      .pixmap(QSize(IconSize, IconSize), devicePixelRatio()));

  Message = new TMessageText(Text, this);
  Message->setObjectName("Message");

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  Buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
  QPushButton* Ok = Buttons->button(QDialogButtonBox::Ok);
  Ok->setDefault(true);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* Layout = new QGridLayout(this);
  Layout->addWidget(Icon, 0, 0, Qt::AlignTop);
  Layout->addItem(new QSpacerItem(7, 1, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1);
  Layout->addWidget(Message, 0, 2, Qt::AlignVCenter);
  Layout->addWidget(Buttons, 1, 0, 1, 3);
  // The box takes its size from its contents and cannot be resized, so the width the message asks
  // for in its size hint decides where the text wraps.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  Ok->setFocus();
}

void TErrorBox::keyPressEvent(QKeyEvent* Event)
{
  // OK has the focus at first, so Ctrl+C arrives here without a click on the message; Escape and
  // Return still need QDialog's handling.
  if (Event == QKeySequence::Copy)
    Message->Copy();
  else
    QDialog::keyPressEvent(Event);
}

void TErrorBox::showEvent(QShowEvent* Event)
{
  // A screen reader announces the box as it opens.
  QAccessibleEvent Alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&Alert);
  QDialog::showEvent(Event);
}

void ShowWriteError(QWidget* Parent, const QFileDevice& File)
{
  ShowErrorBox(Parent, "The file cannot be written: " + File.errorString().toStdString());
}

void ShowErrorBox(QWidget* Parent, const std::string& Message)
{
  // The message quotes the user's answer: it is shown as plain text.
  TErrorBox Box(Parent, ApplicationTitle(QCoreApplication::applicationFilePath()),
                QString::fromStdString(ErrorBoxText(Message)));
  // exec runs its own event loop, so Box can live on the stack until it returns.
  Box.exec();
}

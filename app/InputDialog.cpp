#include "InputDialog.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "Centring.h"

namespace {

// Number × Numerator / Denominator, rounded to the nearest integer.
int MulDiv(int Number, int Numerator, int Denominator)
{
  return (Number * Numerator + Denominator / 2) / Denominator;
}

}  // namespace

TInputDialogLayout InputDialogLayout(int X, int Y)
{
  TInputDialogLayout Layout;
  Layout.ClientWidth = MulDiv(180, X, 4);
  Layout.LabelLeft = MulDiv(8, X, 4);
  Layout.LabelTop = MulDiv(8, Y, 8);
  Layout.LabelMaxWidth = MulDiv(164, X, 4);
  Layout.EditWidth = MulDiv(164, X, 4);
  Layout.ButtonWidth = MulDiv(50, X, 4);
  Layout.ButtonHeight = MulDiv(14, Y, 8);
  Layout.OkLeft = MulDiv(38, X, 4);
  Layout.CancelLeft = MulDiv(92, X, 4);
  return Layout;
}

QString AskText(QWidget* Owner, const QString& Caption, const QString& Prompt,
                const QString& Default)
{
  QDialog Dialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  Dialog.setObjectName("InputDialog");
  Dialog.setWindowTitle(Caption);
  Dialog.setModal(true);

  // Step 1: the units, from the dialog font.
  const QFontMetrics Metrics(Dialog.font());
  const int X = Metrics.horizontalAdvance(
                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                52;
  const int Y = Metrics.height();
  const TInputDialogLayout Layout = InputDialogLayout(X, Y);

  // Step 2: the prompt, word-wrapped, as tall as its text needs.
  auto* PromptLabel = new QLabel(&Dialog);
  PromptLabel->setObjectName("Prompt");
  PromptLabel->setTextFormat(Qt::PlainText);
  PromptLabel->setWordWrap(true);
  PromptLabel->setText(Prompt);
  const QRect Needed = Metrics.boundingRect(QRect(0, 0, Layout.LabelMaxWidth, 1 << 20),
                                            Qt::TextWordWrap, Prompt.isEmpty() ? " " : Prompt);
  PromptLabel->setGeometry(Layout.LabelLeft, Layout.LabelTop,
                           std::min(Layout.LabelMaxWidth, std::max(Needed.width(), 1)),
                           Needed.height());

  // Step 3: the edit box, 5 pixels below the label, the default selected.
  auto* Edit = new QLineEdit(&Dialog);
  Edit->setObjectName("Edit");
  Edit->setMaxLength(255);
  Edit->setText(Default);
  Edit->selectAll();
  // A screen reader names the edit box by the prompt, or by the caption
  // where the prompt is empty. The label is its buddy too, unless the
  // prompt has an "&", which a buddy would take for a mnemonic and hide.
  Edit->setAccessibleName(Prompt.isEmpty() ? Caption : Prompt);
  if (!Prompt.isEmpty() && !Prompt.contains(u'&'))
    PromptLabel->setBuddy(Edit);
  const int EditTop = Layout.LabelTop + Needed.height() + 5;
  Edit->setGeometry(Layout.LabelLeft, EditTop, Layout.EditWidth, Edit->sizeHint().height());

  // Step 4: the buttons, 15 pixels below the edit box.
  const int ButtonTop = EditTop + Edit->height() + 15;
  auto* Ok = new QPushButton(QStringLiteral("OK"), &Dialog);
  Ok->setObjectName("OK");
  Ok->setDefault(true);
  Ok->setGeometry(Layout.OkLeft, ButtonTop, Layout.ButtonWidth, Layout.ButtonHeight);
  // Both buttons take Return while they have the focus; from the edit box
  // Return goes to OK, the default.
  auto* Cancel = new QPushButton(QStringLiteral("Cancel"), &Dialog);
  Cancel->setObjectName("Cancel");
  Cancel->setGeometry(Layout.CancelLeft, ButtonTop, Layout.ButtonWidth, Layout.ButtonHeight);
  QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, &Dialog, &QDialog::reject);

  // Step 5: a fixed size, the frame centred on the owner's screen. The
  // dialog's own decorations are known only once it is shown: those of its
  // owner stand in for them.
  Dialog.setFixedSize(Layout.ClientWidth, ButtonTop + Layout.ButtonHeight + 13);
  CentreOnOwnersScreen(&Dialog, Owner);
  Edit->setFocus();

  if (Dialog.exec() == QDialog::Accepted)
    return Edit->text();
  return Default;
}

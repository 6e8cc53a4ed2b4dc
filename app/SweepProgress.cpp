/*
 * Builds the box hidden, then lets each Show refresh its count and bar; stopping is only signalled
 * through StopRequested, and the listener ends the sweeps.
 */
#include "SweepProgress.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Centring.h"

TSweepProgress::TSweepProgress(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  setObjectName("SweepProgress");
  setWindowTitle(QStringLiteral("Iterações"));
  Count = new QLabel(this);
  Count->setObjectName("Count");
  Count->setTextFormat(Qt::PlainText);
  Bar = new QProgressBar(this);
  Bar->setObjectName("Bar");
  Bar->setTextVisible(false);
  auto* Stop = new QPushButton(QStringLiteral("Parar"), this);
  Stop->setObjectName("Parar");
  Stop->setDefault(true);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(Stop);
  Buttons->addStretch();
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Count);
  Layout->addWidget(Bar);
  Layout->addLayout(Buttons);
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  // Room for the largest qint32 on both sides keeps the box, fixed to its layout's size, from
  // widening as the count goes from 999 to 1000.
  Count->setMinimumWidth(
      QFontMetrics(font()).horizontalAdvance(QStringLiteral("Iteração 2147483647 de 2147483647")));
  // Escape and the close box reject the dialog: both stop, as "Parar" does.
  connect(Stop, &QPushButton::clicked, this, &TSweepProgress::StopRequested);
  connect(this, &QDialog::rejected, this, &TSweepProgress::StopRequested);
}

void TSweepProgress::Show(qint32 SweepCount, qint32 MaxIterations)
{
  Count->setText(QStringLiteral("Iteração %1 de %2").arg(SweepCount).arg(MaxIterations));
  // The range goes first because the bar ignores a value outside it: 1234 would be lost against
  // the initial 0 to 100.
  Bar->setRange(0, MaxIterations);
  Bar->setValue(SweepCount);
  // An open box stays where the user moved it; one hidden by Escape is centred and shown again if
  // Show is called.
  if (!isVisible()) {
    adjustSize();
    CentreOnOwnersScreen(this, parentWidget());
    show();
  }
}

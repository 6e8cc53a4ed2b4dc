// The box that shows long sweeps and stops them.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The box that shows long sweeps: "Iteração 1234 de 5000" with a progress
// bar and a "Parar" button. "Parar", Escape and the close box emit
// StopRequested.
class TSweepProgress : public QDialog {
  Q_OBJECT

public:
  explicit TSweepProgress(QWidget* Owner);

  void Show(qint32 SweepCount, qint32 MaxIterations);

signals:
  void StopRequested();

private:
  QLabel* Count;
  QProgressBar* Bar;
};

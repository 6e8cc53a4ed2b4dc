// The window "Convergência": the last run's history beside the main window,
// not modal: the check of the system, a chart of the largest change and
// the residual of each sweep, the table of sweeps and "Salvar CSV…".
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "history/RunHistory.h"

class QLabel;
class QPushButton;
class QTableView;
class QThread;

// A run's sweeps as a table: the sweep, x1..xn, the largest change and the
// residual, numbers as the transcript writes them.
class THistoryModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetHistory(std::shared_ptr<const TRunHistory> History, char32_t Separator);

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;

private:
  std::shared_ptr<const TRunHistory> History;
  char32_t Separator = U'.';
};

// The largest change and the residual against the sweep, on a logarithmic
// scale, drawn with QPainter.
class TChangeChart : public QWidget {
public:
  explicit TChangeChart(QWidget* Parent = nullptr);

  void SetHistory(std::shared_ptr<const TRunHistory> History);
  QSize sizeHint() const override { return {560, 240}; }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  std::shared_ptr<const TRunHistory> History;
};

class TConvergenceWindow : public QWidget {
  Q_OBJECT

public:
  explicit TConvergenceWindow(QWidget* Parent = nullptr);
  ~TConvergenceWindow() override;

  // Shows that no run reached its sweeps yet.
  void ShowNoRun();
  // Makes the history of the run that Start began and that completed
  // SweepCount sweeps, away from the window's thread; Loaded follows.
  void Load(const TRunStart& Start, std::int32_t SweepCount, char32_t Separator);

  // Whether the history of the last Load is shown.
  bool Ready() const { return Shown != nullptr; }
  // The check in words, a line each.
  QString CheckText() const;
  // The history as CSV (UTF-8), as jacobi-console --trace writes it.
  const std::string& Csv() const { return CsvText; }
  // Writes Csv() to Path; false (and a message box) where it cannot.
  bool SaveCsv(const QString& Path);

  QTableView* Table;
  TChangeChart* Chart;
  QLabel* Check;
  QPushButton* SaveButton;

signals:
  void Loaded();

private:
  void StopReplay();
  void Show(std::shared_ptr<const TRunHistory> History, const QString& CheckLines,
            std::string Csv);

  THistoryModel Model;
  std::shared_ptr<const TRunHistory> Shown;
  std::string CsvText;
  char32_t Separator = U'.';
  QThread* Replay = nullptr;
  std::shared_ptr<std::atomic<bool>> StopFlag;
};

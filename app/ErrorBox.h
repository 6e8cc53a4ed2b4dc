// The error box that tells why a run or a save failed.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

#include "MessageText.h"

class QFileDevice;

// The error box, owned by Owner: the stop icon, Text, one OK button,
// Caption in the title bar. Ctrl+C copies the selected part of the text,
// or all of it.
class TErrorBox : public QDialog {
  Q_OBJECT

public:
  TErrorBox(QWidget* Owner, const QString& Caption, const QString& Text);

  QString Text() const { return Message->Text(); }

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  TMessageText* Message;
};

// Shows the error box, owned by Parent, and waits until it is closed:
// Message with the final full stop, the application title as caption.
void ShowErrorBox(QWidget* Parent, const std::string& Message);

// The error box for a file that File could not write: "The file cannot be
// written: " and the system's reason, as for every file the window saves.
void ShowWriteError(QWidget* Parent, const QFileDevice& File);

// The decimal separator taken from the locale, and again when it changes.
#include <QtTest>

#include "WindowFixture.h"

class LocaleTest : public TWindowFixture {
  Q_OBJECT

private slots:
  void separatorFollowsTheLocale()
  {
    // The test runs with LC_ALL=pt_BR.UTF-8 (see main): ",".
    QCOMPARE(Form->DecimalSeparator(), U',');
    qputenv("LC_ALL", "en_US.UTF-8");
    const bool Unchanged = Form->DecimalSeparator() == U',';  // until announced
    QEvent Change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(Form, &Change);
    const bool Changed = Form->DecimalSeparator() == U'.';
    qputenv("LC_ALL", "ar_EG.UTF-8");
    QCoreApplication::sendEvent(Form, &Change);
    const bool Arabic = Form->DecimalSeparator() == U'\u066B';
    qputenv("LC_ALL", "pt_BR.UTF-8");
    QCoreApplication::sendEvent(Form, &Change);
    QVERIFY(Unchanged);
    QVERIFY(Changed);
    QVERIFY(Arabic);
    QCOMPARE(Form->DecimalSeparator(), U',');
  }
};

int main(int argc, char** argv)
{
  return RunWindowTest<LocaleTest>(argc, argv);
}

#include "LocaleTest.moc"

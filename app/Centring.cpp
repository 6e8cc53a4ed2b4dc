/*
 * Places a dialog by building a rectangle of its client size plus the margins measured on its
 * owner, centring that on the owner's screen and moving the window to the corner.
 */
#include "Centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// A 100 by 50 client with margins 8, 30, 8, 8 makes 116 by 88; on a 1920 by 1080 screen at the
// origin it goes to (902, 496).
QPoint CentredFrameTopLeft(QSize ClientSize, QMargins Frame, const QRect& Screen)
{
  QRect Outer(QPoint(0, 0), ClientSize.grownBy(Frame));
  Outer.moveCenter(Screen.center());
  return Outer.topLeft();
}

namespace {

// The decorations the window system puts around Window, or none while it
// is not shown.
QMargins FrameMargins(const QWidget* Window)
{
  if (Window == nullptr || !Window->isVisible())
    return {};
  const QRect Frame = Window->frameGeometry(), Client = Window->geometry();
  return {Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
          Frame.bottom() - Client.bottom()};
}

QScreen* ScreenOf(const QWidget* Window)
{
  if (Window != nullptr && Window->screen() != nullptr)
    return Window->screen();
  return QGuiApplication::primaryScreen();
}
}  // namespace

void CentreOnOwnersScreen(QWidget* Window, const QWidget* Owner)
{
  if (const QScreen* Screen = ScreenOf(Owner))
    Window->move(CentredFrameTopLeft(Window->size(), FrameMargins(Owner), Screen->geometry()));
}

/*
 * Draws the window's images in code instead of loading them. The state icons are painted on a
 * transparent 32-pixel canvas as a round lamp or as a pair of plugs, the removed mark is a red
 * cross at the size the caller asks for, and the program icon is a 64-pixel tile. Every call
 * paints a new pixmap; nothing is kept between calls.
 */
#include "gui/StateImages.h"

#include <QPainter>
#include <QPainterPath>

#include "app/WindowIds.h"

namespace {

constexpr int kSize = 32;

QPixmap Canvas() {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap holds no defined content, so it is cleared first; otherwise the corners around a
  // round shape would show leftovers.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A round lamp of one colour with a darker ring.
QPixmap Lamp(const QColor& colour) {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(160), 2));
  p.setBrush(colour);
  // The 4-pixel inset leaves room for the 2-pixel ring and its antialiasing.
  p.drawEllipse(QRectF(4, 4, kSize - 8, kSize - 8));
  return pixmap;
}

// Two plugs: joined (on), apart (off), or apart with a dotted gap (trying).
QPixmap Plugs(const QColor& colour, int gap, bool dotted) {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const int half = kSize / 2;
  // With a gap of 10, each plug is 9 wide: the left spans x 2 to 11 and the right 21 to 30, both
  // 14 high and centred.
  p.drawRoundedRect(QRectF(2, half - 7, half - 2 - gap / 2.0, 14), 3, 3);
  p.drawRoundedRect(QRectF(half + gap / 2.0, half - 7, half - 2 - gap / 2.0, 14), 3, 3);
  if (dotted) {
    p.setPen(QPen(colour, 2, Qt::DotLine));
    // The dotted line spans exactly the gap, from 11 to 21 when the gap is 10.
    p.drawLine(QPointF(half - gap / 2.0, half), QPointF(half + gap / 2.0, half));
  }
  return pixmap;
}

}  // namespace

QIcon StateIcon(int image) {
  switch (image) {
    case kImageBoxConnected:
      return QIcon(Lamp(QColor(30, 160, 60)));
    case kImageBoxReconnecting:
      return QIcon(Lamp(QColor(240, 170, 20)));
    case kImageBoxUndefined:
      return QIcon(Lamp(QColor(150, 150, 150)));
    case kImageBoxNotConnected:
      return QIcon(Lamp(QColor(210, 40, 40)));
    case kImageDirectOn:
      return QIcon(Plugs(QColor(30, 140, 60), 0, false));
    case kImageDirectOff:
      return QIcon(Plugs(QColor(120, 120, 120), 10, false));
    case kImageDirectAttempt:
      return QIcon(Plugs(QColor(230, 150, 20), 10, true));
    default:
      // An unknown image number gives a null icon, so the button shows no image.
      return {};
  }
}

QPixmap RemovedMark(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 30, 30), 2));
  // The cross is inset 3 pixels on each side; at size 14 its strokes run from 3 to 11.
  p.drawLine(QPointF(3, 3), QPointF(size - 3, size - 3));
  p.drawLine(QPointF(size - 3, 3), QPointF(3, size - 3));
  return pixmap;
}

QIcon ProgramIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 90, 160));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  // A finish line and a chip's signal.
  p.setBrush(Qt::white);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 2; ++column) {
      // A white square is drawn only where row plus column is even, giving a two-column checker
      // from y 12 to 52.
      if ((row + column) % 2 == 0) p.drawRect(QRectF(12 + column * 6, 12 + row * 10, 6, 10));
    }
  }
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  for (int arc = 0; arc < 3; ++arc) {
    const double r = 8 + arc * 8;
    // The arcs have radii 8, 16 and 24 around (30, 32); angles are in sixteenths of a degree, so
    // each spans -50 to +50 degrees and opens to the right.
    p.drawArc(QRectF(30 - r, 32 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
  }
  return QIcon(pixmap);
}

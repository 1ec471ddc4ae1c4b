// Paints the main window's icons and writes them to resources/icons/.
//
// Every picture is drawn here on a 16-unit grid and saved at 32 x 32 pixels,
// so that the tool bars' 16-pixel size is an exact halving (one-unit strokes
// land on whole pixels) and 24 pixels still reads well. The icons are our own
// work: no third-party licence applies (see resources/icons/LICENSE-ICONS.md).
//
// Build and run from the repository's root:
//   g++ -std=c++17 -fPIC tools/icons/make_icons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_icons
//   QT_QPA_PLATFORM=offscreen /tmp/make_icons resources/icons
//
// The ".ico" files are written with Qt's ICO plugin; the file names are the
// ones the main window form refers to.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The output is 32 pixels on a 16-unit grid, so render scales every drawing by 2.
constexpr int kPixels = 32;
constexpr qreal kGrid = 16.0;

// The shared palette. Outline-less shapes pass an invalid QColor() instead of one of these.
const QColor kInk(0x2b, 0x34, 0x40);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperShade(0xe6, 0xea, 0xef);
const QColor kBlue(0x1f, 0x6f, 0xd1);
const QColor kBlueLight(0x9c, 0xc3, 0xf2);
const QColor kRed(0xd6, 0x3b, 0x3b);
const QColor kGreen(0x2e, 0x9d, 0x4b);
const QColor kGreenLight(0xa8, 0xdc, 0xb4);
const QColor kOrange(0xe8, 0x90, 0x2a);
const QColor kYellow(0xf4, 0xc4, 0x4e);
const QColor kYellowDark(0xc9, 0x92, 0x2a);
const QColor kGray(0x8a, 0x96, 0xa3);
const QColor kGrayLight(0xc8, 0xd0, 0xd8);

// Flat caps and miter joins keep strokes within their end coordinates. A 1-unit line centred on x
// = 1.5 covers units 1 to 2, which is pixels 2 to 4, whole pixels after scaling.
QPen pen(const QColor &c, qreal w = 1.0)
{
    QPen p(c, w);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// Round caps reach half the pen width past each end point, for strokes that should look soft.
QPen roundPen(const QColor &c, qreal w = 1.0)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Coordinates ending in .5 put a 1-unit outline exactly on whole pixels, as worked out at pen().
void box(QPainter &p, const QRectF &r, const QColor &fill, const QColor &line = kInk, qreal w = 1.0)
{
    p.setPen(pen(line, w));
    p.setBrush(fill);
    p.drawRect(r);
}

// With round set, this uses roundPen; otherwise it uses the flat-capped pen.
void line(QPainter &p, QPointF a, QPointF b, const QColor &c, qreal w = 1.0, bool round = false)
{
    p.setPen(round ? roundPen(c, w) : pen(c, w));
    p.drawLine(a, b);
}

void disc(QPainter &p, QPointF centre, qreal r, const QColor &fill, const QColor &line = kInk, qreal w = 1.0)
{
    // An invalid colour, QColor(), draws the disc with no outline.
    p.setPen(line.isValid() ? pen(line, w) : Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, r, r);
}

void polygon(QPainter &p, const QVector<QPointF> &points, const QColor &fill, const QColor &line = kInk, qreal w = 1.0)
{
    p.setPen(line.isValid() ? pen(line, w) : Qt::NoPen);
    p.setBrush(fill);
    // drawPolygon closes the outline from the last point back to the first.
    p.drawPolygon(points.constData(), points.size());
}

// A sheet of paper with text lines; the common ground of several icons.
void page(QPainter &p, const QRectF &r, int lines = 3)
{
    // Text lines go at top + 3, top + 5, and so on, until one would fall within 1.5 units of the
    // bottom. For QRectF(1.5, 0.5, 10, 13) the bottom is 13.5, so five lines fit, at 3.5 to 11.5.
    box(p, r, kPaper);
    for (int i = 0; i < lines; ++i) {
        const qreal y = r.top() + 3 + 2 * i;
        // Stops early instead of drawing past the page when too many lines are asked for.
        if (y > r.bottom() - 1.5)
            break;
        line(p, {r.left() + 2, y}, {r.right() - 2, y}, kGray);
    }
}

// A disc with a paper-coloured rim. Each arm stops 1.5 units inside the radius, so r = 4.5 gives
// arms 6 units long.
void plusBadge(QPainter &p, QPointF c, qreal r, const QColor &fill)
{
    disc(p, c, r, fill, kPaper, 1.0);
    line(p, {c.x() - r + 1.5, c.y()}, {c.x() + r - 1.5, c.y()}, kPaper, 1.0);
    line(p, {c.x(), c.y() - r + 1.5}, {c.x(), c.y() + r - 1.5}, kPaper, 1.0);
}

// The body's top right corner is cut by 2 units on both edges.
void floppy(QPainter &p, const QRectF &r)
{
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - 2, r.top());
    body.lineTo(r.right(), r.top() + 2);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.setPen(pen(kInk));
    p.setBrush(kBlue);
    p.drawPath(body);
    const qreal w = r.width();
    const qreal h = r.height();
    // Metal shutter with its slot, then the label.
    box(p, QRectF(r.left() + w * 0.25, r.top(), w * 0.5, h * 0.3), kGrayLight);
    // The shutter's slot is filled with no outline.
    p.fillRect(QRectF(r.left() + w * 0.55, r.top() + 1, w * 0.12, h * 0.3 - 1.5), kInk);
    // The label takes the lower 45% of the height and is inset 2 units on each side.
    box(p, QRectF(r.left() + 2, r.top() + h * 0.55, w - 4, h * 0.45 - 1), kPaper);
}

void magnifier(QPainter &p, QPointF c, qreal r)
{
    // The handle is drawn first, so the lens covers its inner end. It starts at 0.7 r along the
    // diagonal from the centre and runs 4 units further.
    line(p, {c.x() + r * 0.7, c.y() + r * 0.7}, {c.x() + r * 0.7 + 4, c.y() + r * 0.7 + 4}, kInk, 2.0, true);
    disc(p, c, r, QColor(0xe4, 0xef, 0xfc), kInk, 1.0);
}

// `top` moves every part vertically. print_setup passes -0.5 to leave room for its gear.
void printer(QPainter &p, qreal top = 0)
{
    box(p, QRectF(4.5, 1.5 + top, 7, 4), kPaper);                // paper in
    box(p, QRectF(1.5, 5.5 + top, 13, 6), kGray);                 // body
    line(p, {3, 7.5 + top}, {5, 7.5 + top}, kGreen, 1.0);         // power light
    box(p, QRectF(3.5, 9.5 + top, 9, 5), kPaper);                 // paper out
    line(p, {5, 11.5 + top}, {11, 11.5 + top}, kGray);
    line(p, {5, 13 + top}, {9, 13 + top}, kGray);
}

void gear(QPainter &p, QPointF c, qreal r)
{
    // Works around the origin. The save and restore keep the translation from reaching later
    // drawing.
    p.save();
    p.translate(c);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Eight teeth, one every 45 degrees. Each rectangle runs from r + 1.2 out to 1.0 inside the
    // rim, and the disc drawn next covers the inner part.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.rotate(45 * i);
        p.drawRect(QRectF(-0.9, -r - 1.2, 1.8, 2.2));
        p.restore();
    }
    disc(p, {0, 0}, r, kGrayLight, kInk, 1.0);
    // The hub passes an invalid colour, so it has no outline.
    disc(p, {0, 0}, r * 0.35, kInk, QColor());
    p.restore();
}

// The path is left open at the top and drawn without a brush, so only the tray's three sides show.
void tray(QPainter &p)
{
    QPainterPath t;
    t.moveTo(1.5, 10);
    t.lineTo(1.5, 14.5);
    t.lineTo(14.5, 14.5);
    t.lineTo(14.5, 10);
    p.setPen(pen(kInk, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
}

// A seven-point outline. The head is 9 units wide and 4.5 deep, and the shaft is 3.6 wide and runs
// down to `bottom`.
void arrowUp(QPainter &p, qreal x, qreal top, qreal bottom, const QColor &c)
{
    polygon(p, {{x, top}, {x + 4.5, top + 4.5}, {x + 1.8, top + 4.5}, {x + 1.8, bottom},
                {x - 1.8, bottom}, {x - 1.8, top + 4.5}, {x - 4.5, top + 4.5}}, c, kInk, 0.8);
}

// The same shape as arrowUp, mirrored so the tip sits at `bottom`.
void arrowDown(QPainter &p, qreal x, qreal top, qreal bottom, const QColor &c)
{
    polygon(p, {{x, bottom}, {x + 4.5, bottom - 4.5}, {x + 1.8, bottom - 4.5}, {x + 1.8, top},
                {x - 1.8, top}, {x - 1.8, bottom - 4.5}, {x - 4.5, bottom - 4.5}}, c, kInk, 0.8);
}

// The title bar sits half a unit inside the outline and is 2.5 units high.
void window(QPainter &p, const QRectF &r, const QColor &title = kBlue)
{
    box(p, r, kPaper);
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2.5), title);
}

// The back panel's tab rises along the first 38% of the width and slopes down to the 50% mark.
void folder(QPainter &p, const QRectF &r, bool open = false)
{
    QPainterPath back;
    back.moveTo(r.left(), r.bottom());
    back.lineTo(r.left(), r.top());
    back.lineTo(r.left() + r.width() * 0.38, r.top());
    back.lineTo(r.left() + r.width() * 0.5, r.top() + 1.5);
    back.lineTo(r.right(), r.top() + 1.5);
    back.lineTo(r.right(), r.bottom());
    back.closeSubpath();
    p.setPen(pen(kYellowDark));
    p.setBrush(kYellowDark.lighter(125));
    p.drawPath(back);
    // An open folder's front is a skewed panel that overhangs the right edge by 1.5 units.
    if (open) {
        polygon(p, {{r.left() + 2.5, r.top() + 4.5}, {r.right() + 1.5, r.top() + 4.5},
                    {r.right() - 1, r.bottom()}, {r.left(), r.bottom()}}, kYellow, kYellowDark);
    } else {
        // A closed folder's front starts 3 units below the top, leaving the tab visible.
        box(p, QRectF(r.left(), r.top() + 3, r.width(), r.height() - 3), kYellow, kYellowDark);
    }
}

// The shoulders are one cubic arch from head.y + 10.5, with control points at head.y + 4.5. The
// head disc of radius 3 is drawn over them.
void person(QPainter &p, QPointF head, const QColor &c)
{
    QPainterPath shoulders;
    shoulders.moveTo(head.x() - 5, head.y() + 10.5);
    shoulders.cubicTo(head.x() - 5, head.y() + 4.5, head.x() + 5, head.y() + 4.5, head.x() + 5, head.y() + 10.5);
    shoulders.closeSubpath();
    p.setPen(pen(kInk));
    p.setBrush(c);
    p.drawPath(shoulders);
    disc(p, head, 3, c, kInk);
}

// A mains plug and its socket on the diagonal, the plug coming from the lower
// left; `gap` is how far apart the two ends stand.
void plugAndSocket(QPainter &p, qreal gap, const QColor &c)
{
    // Rotating by -45 degrees around the centre makes the local x axis run from the lower left to
    // the upper right.
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    // For gap 3.5 the pins end at 0.75 and the socket starts at 4.25, leaving 3.5 units between
    // them. For gap -2.5 both are at 1.25, so the pins end up inside the socket.
    const qreal plugFront = -gap / 2;
    const qreal socketFront = gap / 2 + 2.5;
    // The cable runs from -12 to the back of the plug body. The socket's cable mirrors it on the
    // other side.
    line(p, {-12, 0}, {plugFront - 5, 0}, kInk, 1.6);
    QPainterPath body;
    body.addRoundedRect(QRectF(plugFront - 5.5, -3.5, 5.5, 7), 1.2, 1.2);
    p.setPen(pen(kInk));
    p.setBrush(c);
    p.drawPath(body);
    line(p, {plugFront, -1.7}, {plugFront + 2.5, -1.7}, kInk, 1.1);
    line(p, {plugFront, 1.7}, {plugFront + 2.5, 1.7}, kInk, 1.1);
    QPainterPath outlet;
    outlet.addRoundedRect(QRectF(socketFront, -3.5, 5.5, 7), 1.2, 1.2);
    p.drawPath(outlet);
    line(p, {socketFront + 5.5, 0}, {12, 0}, kInk, 1.6);
    p.restore();
}

using Painter = std::function<void(QPainter &)>;

// Pairs an output file name, whose extension decides the format in main, with a drawing in grid
// units.
struct Icon
{
    // Points at a string literal, so no ownership is involved.
    const char *file;
    Painter paint;
};

// main writes the icons in this list's order.
std::vector<Icon> icons()
{
    return {
        {"save.ico", [](QPainter &p) { floppy(p, QRectF(1.5, 1.5, 13, 13)); }},
        {"saveas.ico", [](QPainter &p) {
             // A smaller disk than in save.ico, leaving the lower right corner to the pencil.
             floppy(p, QRectF(0.5, 0.5, 12, 12));
             // Pencil across the lower right corner.
             p.save();
             // The pencil is drawn in coordinates rotated around the corner, then the rotation is
             // undone.
             p.translate(11.5, 11.5);
             p.rotate(-45);
             box(p, QRectF(-1.5, -5, 3, 7), kOrange, kInk, 0.8);
             // The pencil's tip triangle.
             polygon(p, {{-1.5, 2}, {1.5, 2}, {0, 4.5}}, kPaperShade, kInk, 0.8);
             p.restore();
         }},
        {"save_as_picture.ico", [](QPainter &p) {
             box(p, QRectF(0.5, 1.5, 14, 11), kBlueLight);
             // Hills drawn with no outline inside the picture frame, with a sun disc next.
             polygon(p, {{1, 12}, {5, 6.5}, {8, 10}, {10, 8}, {14, 12}}, kGreen, QColor());
             disc(p, {11, 4.5}, 1.5, kYellow, QColor());
             // A small disk over the picture's lower right corner.
             floppy(p, QRectF(8.5, 8.5, 7, 7));
         }},
        {"open.png", [](QPainter &p) { folder(p, QRectF(1.5, 2.5, 12, 11), true); }},
        {"printer.ico", [](QPainter &p) { printer(p); }},
        {"print_preview.png", [](QPainter &p) {
             page(p, QRectF(1.5, 0.5, 10, 13), 5);
             magnifier(p, {9.5, 9.5}, 3.5);
         }},
        {"print_setup.png", [](QPainter &p) {
             // The printer is raised half a unit to make room for the gear.
             printer(p, -0.5);
             gear(p, {11.5, 11.5}, 3);
         }},
        {"plus.ico", [](QPainter &p) {
             // The outline is a darker shade of the same green.
             disc(p, {8, 8}, 7, kGreen, kGreen.darker(130));
             line(p, {4, 8}, {12, 8}, kPaper, 2.0);
             line(p, {8, 4}, {8, 12}, kPaper, 2.0);
         }},
        {"upload.ico", [](QPainter &p) {
             tray(p);
             arrowUp(p, 8, 1, 12, kGreen);
         }},
        {"download.ico", [](QPainter &p) {
             tray(p);
             arrowDown(p, 8, 1, 12, kBlue);
         }},
        {"connected-green.png", [](QPainter &p) {
             // Signal bars, all lit: the line to the server is up.
             for (int i = 0; i < 4; ++i) {
                 // Bars of heights 4, 7, 10 and 13, all ending at 14.5, with left edges at 1.5, 5,
                 // 8.5 and 12.
                 const qreal h = 4 + 3 * i;
                 box(p, QRectF(1.5 + 3.5 * i, 14.5 - h, 2.5, h), kGreen, kGreen.darker(140));
             }
         }},
        {"geography.ico", [](QPainter &p) {
             // A globe of radius 6.5.
             disc(p, {8, 8}, 6.5, kBlueLight, kBlue, 1.0);
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(kBlue, 0.8));
             // A narrower ellipse serves as the meridians.
             p.drawEllipse(QPointF(8, 8), 3, 6.5);
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
             p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
             // At y = 4.8 the circle spans about 2.34 to 13.66, so these parallels stay inside it.
             p.drawLine(QPointF(2.6, 4.8), QPointF(13.4, 4.8));
             p.drawLine(QPointF(2.6, 11.2), QPointF(13.4, 11.2));
         }},
        {"logout.png", [](QPainter &p) {
             // Door frame, the door swung open, and the way out.
             box(p, QRectF(1.5, 1.5, 8, 13), kPaperShade);
             // The door's free edge runs to 15.5, below the frame's bottom at 14.5.
             polygon(p, {{1.5, 1.5}, {6.5, 3.5}, {6.5, 15.5}, {1.5, 14.5}}, kOrange.darker(115));
             disc(p, {5.3, 9}, 0.6, kInk, QColor());
             // An exit arrow pointing right, out of the frame.
             polygon(p, {{8.5, 6.5}, {11.5, 6.5}, {11.5, 4}, {15.5, 8}, {11.5, 12}, {11.5, 9.5}, {8.5, 9.5}},
                     kRed, kInk, 0.8);
         }},
        {"check.png", [](QPainter &p) {
             QPainterPath tick;
             // A three-point tick drawn with a thick round pen.
             tick.moveTo(2, 8.5);
             tick.lineTo(6, 12.5);
             tick.lineTo(14, 3.5);
             p.setBrush(Qt::NoBrush);
             p.setPen(roundPen(kGreen.darker(120), 3.0));
             p.drawPath(tick);
         }},
        // The trade table: a position's side, a pending order, the close mark.
        {"buy.png", [](QPainter &p) { arrowUp(p, 8, 1.5, 14.5, kBlue); }},
        {"sell.png", [](QPainter &p) { arrowDown(p, 8, 1.5, 14.5, kRed); }},
        {"pending_order.png", [](QPainter &p) {
             // A clock: the order waits for its price.
             disc(p, {8, 8}, 6.5, kPaper, kOrange.darker(120), 1.5);
             // Two clock hands drawn with round caps from the centre.
             line(p, {8, 8}, {8, 4}, kInk, 1.5, true);
             line(p, {8, 8}, {10.8, 9.8}, kInk, 1.5, true);
         }},
        {"Close.ico", [](QPainter &p) {
             // A grey disc with a cross, drawn as two round-capped diagonals.
             disc(p, {8, 8}, 6.5, kGrayLight, kGray, 1.0);
             line(p, {5.2, 5.2}, {10.8, 10.8}, kInk, 1.8, true);
             line(p, {10.8, 5.2}, {5.2, 10.8}, kInk, 1.8, true);
         }},
        {"dollar.png", [](QPainter &p) {
             // A green coin. The S is three cubic curves, and the vertical stroke is drawn over
             // it.
             disc(p, {8, 8}, 7, kGreen, kGreen.darker(140));
             QPainterPath s;
             s.moveTo(10.8, 5.2);
             s.cubicTo(9.8, 3.6, 5.2, 3.6, 5.2, 6.0);
             s.cubicTo(5.2, 8.2, 10.8, 7.6, 10.8, 10.0);
             s.cubicTo(10.8, 12.4, 6.2, 12.4, 5.2, 10.8);
             p.setBrush(Qt::NoBrush);
             p.setPen(roundPen(kPaper, 1.6));
             p.drawPath(s);
             line(p, {8, 2.5}, {8, 13.5}, kPaper, 1.2, true);
         }},
        {"transfer.png", [](QPainter &p) {
             // Two arrows pointing opposite ways, blue on top and green below.
             polygon(p, {{1.5, 3.5}, {10.5, 3.5}, {10.5, 1}, {15, 5}, {10.5, 9}, {10.5, 6.5}, {1.5, 6.5}},
                     kBlue, kInk, 0.8);
             polygon(p, {{14.5, 9.5}, {5.5, 9.5}, {5.5, 7}, {1, 11}, {5.5, 15}, {5.5, 12.5}, {14.5, 12.5}},
                     kGreen, kInk, 0.8);
         }},
        {"data_window.ico", [](QPainter &p) {
             // Rows of labels and values at y = 5.5, 7.8, 10.1 and 12.4, on either side of a
             // divider.
             window(p, QRectF(0.5, 1.5, 15, 13));
             line(p, {6.5, 4}, {6.5, 14}, kGrayLight);
             for (int i = 0; i < 4; ++i) {
                 // The rows are 2.3 units apart.
                 const qreal y = 5.5 + 2.3 * i;
                 line(p, {2, y}, {5.5, y}, kGray);
                 line(p, {8, y}, {14, y}, kInk);
             }
         }},
        {"toolbox.ico", [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(kInk, 1.0));
             // The handle is drawn first, so the box hides its lower edge.
             p.drawRect(QRectF(5.5, 2.5, 5, 3));                    // handle
             box(p, QRectF(0.5, 5.5, 15, 9), kRed);                  // box
             line(p, {0.5, 8.5}, {15.5, 8.5}, kInk);                 // lid seam
             box(p, QRectF(6.5, 7.5, 3, 2.5), kGrayLight, kInk, 0.8); // latch
         }},
        {"circuit.ico", [](QPainter &p) {
             // Three pins per side, at 5, 8 and 11 units.
             for (int i = 0; i < 3; ++i) {
                 const qreal o = 5 + 3 * i;
                 line(p, {o, 0.5}, {o, 3.5}, kGray, 1.0);
                 line(p, {o, 12.5}, {o, 15.5}, kGray, 1.0);
                 line(p, {0.5, o}, {3.5, o}, kGray, 1.0);
                 line(p, {12.5, o}, {15.5, o}, kGray, 1.0);
             }
             // The chip body, with a green core on top.
             box(p, QRectF(3.5, 3.5, 9, 9), kInk.lighter(130));
             box(p, QRectF(6, 6, 4, 4), kGreen, kGreenLight, 0.8);
         }},
        {"chat.ico", [](QPainter &p) {
             // Each bubble is a rounded rectangle plus a tail triangle. simplified() merges them
             // so a single outline is drawn.
             QPainterPath back;
             back.addRoundedRect(QRectF(5.5, 1.5, 10, 7), 2, 2);
             back.moveTo(12.5, 8.5);
             back.lineTo(14, 11);
             back.lineTo(10, 8.5);
             p.setPen(pen(kInk));
             p.setBrush(kBlueLight);
             p.drawPath(back.simplified());
             QPainterPath front;
             front.addRoundedRect(QRectF(0.5, 5.5, 10, 7), 2, 2);
             front.moveTo(3.5, 12.5);
             front.lineTo(2, 15);
             front.lineTo(6.5, 12.5);
             p.setBrush(kBlue);
             p.drawPath(front.simplified());
             // Three dots on the front bubble.
             for (int i = 0; i < 3; ++i)
                 disc(p, {3.3 + 2.2 * i, 9}, 0.8, kPaper, QColor());
         }},
        {"report.ico", [](QPainter &p) {
             box(p, QRectF(2.5, 0.5, 11, 15), kPaper);
             line(p, {4.5, 3}, {11.5, 3}, kInk);
             // Three bars of rising height, all ending at 14.
             p.fillRect(QRectF(4.5, 10, 2, 4), kBlue);
             p.fillRect(QRectF(7.2, 7, 2, 7), kGreen);
             p.fillRect(QRectF(9.9, 5.5, 2, 8.5), kOrange);
         }},
        {"fullscreen.ico", [](QPainter &p) {
             // The small window in the middle.
             box(p, QRectF(4.5, 4.5, 7, 7), kBlueLight, kBlue, 1.0);
             const QColor c = kInk;
             // One outward corner arrow per corner.
             for (int sx : {-1, 1}) {
                 for (int sy : {-1, 1}) {
                     // The tips are 7 units from the centre at the four diagonals.
                     const QPointF tip(8 + sx * 7, 8 + sy * 7);
                     // Each triangle's two legs run 4 units back toward the centre, and a stem
                     // joins the tip to the point 3 units from the centre.
                     polygon(p, {tip, {tip.x() - sx * 4, tip.y()}, {tip.x(), tip.y() - sy * 4}}, c, QColor());
                     line(p, tip, QPointF(8 + sx * 3, 8 + sy * 3), c, 1.2);
                 }
             }
         }},
        {"root-directory.png", [](QPainter &p) {
             // A parent folder, then tree lines down to two child folders.
             folder(p, QRectF(0.5, 0.5, 7, 5.5));
             p.setPen(pen(kGray, 1.0));
             p.drawLine(QPointF(3.5, 6), QPointF(3.5, 12.5));
             p.drawLine(QPointF(3.5, 8.5), QPointF(7, 8.5));
             p.drawLine(QPointF(3.5, 12.5), QPointF(7, 12.5));
             folder(p, QRectF(7.5, 6.5, 7, 4));
             folder(p, QRectF(7.5, 10.5, 7, 4));
         }},
        {"vline.png", [](QPainter &p) {
             // A guide line with a handle box on the main line.
             line(p, {1, 12.5}, {15, 12.5}, kGrayLight, 1.0);
             line(p, {8, 0.5}, {8, 15.5}, kBlue, 2.0);
             box(p, QRectF(6.5, 6.5, 3, 3), kPaper, kInk, 1.0);
         }},
        {"hline.png", [](QPainter &p) {
             line(p, {3.5, 1}, {3.5, 15}, kGrayLight, 1.0);
             line(p, {0.5, 8}, {15.5, 8}, kRed, 2.0);
             box(p, QRectF(6.5, 6.5, 3, 3), kPaper, kInk, 1.0);
         }},
        {"trend-line.png", [](QPainter &p) {
             line(p, {2.5, 13.5}, {13.5, 2.5}, kBlue, 2.0);
             box(p, QRectF(1, 12, 3, 3), kPaper, kInk, 1.0);
             box(p, QRectF(12, 1, 3, 3), kPaper, kInk, 1.0);
         }},
        {"fr.png", [](QPainter &p) {
             // Five horizontal levels crossed by a dashed diagonal.
             const qreal levels[] = {1.5, 5.0, 7.5, 9.5, 14.5};
             const QColor colours[] = {kInk, kOrange, kGreen, kBlue, kInk};
             for (int i = 0; i < 5; ++i)
                 line(p, {0.5, levels[i]}, {15.5, levels[i]}, colours[i], 1.0);
             QPen dashed = pen(kRed, 1.4);
             // Dash lengths count in pen widths.
             dashed.setDashPattern({2.5, 1.5});
             p.setPen(dashed);
             p.drawLine(QPointF(2, 14.5), QPointF(14, 1.5));
         }},
        {"ohlc.png", [](QPainter &p) {
             // A rising bar (open left, close right) and a falling one.
             line(p, {5, 2}, {5, 13}, kBlue, 1.5);
             // Each bar has its open tick on the left and its close tick on the right.
             line(p, {2, 10.5}, {5, 10.5}, kBlue, 1.5);
             line(p, {5, 4.5}, {8, 4.5}, kBlue, 1.5);
             line(p, {12, 4}, {12, 15}, kRed, 1.5);
             line(p, {9, 6.5}, {12, 6.5}, kRed, 1.5);
             line(p, {12, 12.5}, {15, 12.5}, kRed, 1.5);
         }},
        {"candlestick.png", [](QPainter &p) {
             // Each wick is drawn first, so its body covers the middle.
             line(p, {4.5, 1}, {4.5, 13}, kInk, 1.0);
             box(p, QRectF(2.5, 3.5, 4, 7), kBlue);
             line(p, {11.5, 3}, {11.5, 15}, kInk, 1.0);
             box(p, QRectF(9.5, 5.5, 4, 7), kRed);
         }},
        {"new-order.png", [](QPainter &p) {
             // A page with four lines and a green plus badge.
             page(p, QRectF(1.5, 0.5, 10, 13), 4);
             plusBadge(p, {11.5, 11.5}, 4.5, kGreen);
         }},
        // The form hangs this file on "Tile Windows" and wnd_title.png on
        // "Cascade": each picture shows what its action does.
        {"wnd_cascade.png", [](QPainter &p) {
             // Four equal windows of 7 units, 1 unit apart.
             window(p, QRectF(0.5, 0.5, 7, 7));
             window(p, QRectF(8.5, 0.5, 7, 7));
             window(p, QRectF(0.5, 8.5, 7, 7));
             window(p, QRectF(8.5, 8.5, 7, 7));
         }},
        {"wnd_title.png", [](QPainter &p) {
             // Three windows, each moved 3 units down and right of the one before.
             window(p, QRectF(0.5, 0.5, 9, 8), kGray);
             window(p, QRectF(3.5, 3.5, 9, 8), kBlueLight.darker(120));
             window(p, QRectF(6.5, 6.5, 9, 9));
         }},
        {"cursor.png", [](QPainter &p) {
             // A closed arrow-pointer outline.
             polygon(p, {{3.5, 1.5}, {3.5, 13}, {6.3, 10.4}, {8.3, 14.8}, {10.2, 13.9}, {8.2, 9.6}, {12, 9.6}},
                     kPaper, kInk, 1.0);
         }},
        {"crosshair.png", [](QPainter &p) {
             // The arms stop 2 units from the centre, leaving the middle clear inside the red
             // ring.
             line(p, {8, 0.5}, {8, 6}, kInk, 1.0);
             line(p, {8, 10}, {8, 15.5}, kInk, 1.0);
             line(p, {0.5, 8}, {6, 8}, kInk, 1.0);
             line(p, {10, 8}, {15.5, 8}, kInk, 1.0);
             p.setBrush(Qt::NoBrush);
             p.setPen(pen(kRed, 1.0));
             p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
         }},
        {"zoom-in.png", [](QPainter &p) {
             // The plus is drawn on the magnifier's lens.
             magnifier(p, {6.5, 6.5}, 5);
             line(p, {4, 6.5}, {9, 6.5}, kInk, 1.2);
             line(p, {6.5, 4}, {6.5, 9}, kInk, 1.2);
         }},
        {"zoom-out.png", [](QPainter &p) {
             magnifier(p, {6.5, 6.5}, 5);
             line(p, {4, 6.5}, {9, 6.5}, kInk, 1.2);
         }},
        {"connect.png", [](QPainter &p) { plugAndSocket(p, -2.5, kGreen); }},
        {"disconnect.png", [](QPainter &p) {
             // With gap 3.5 the plug and socket stand apart. The red stroke is drawn across the
             // space between them.
             plugAndSocket(p, 3.5, kGrayLight);
             // The gap between the two ends, struck through.
             line(p, {6, 6}, {10, 10}, kRed, 2.0);
         }},
        {"opendemo.png", [](QPainter &p) {
             // A person with a plus badge at the lower right.
             person(p, {6, 4.5}, kBlue);
             plusBadge(p, {12, 11.5}, 3.8, kGreen);
         }},
        {"change_password.png", [](QPainter &p) {
             p.save();
             p.translate(8, 8);
             p.rotate(-45);
             // The key is drawn along the rotated axis, and its bow is drawn last so it covers the
             // end of the shaft.
             box(p, QRectF(-1, -1.2, 8.5, 2.4), kYellow, kYellowDark);      // shaft
             box(p, QRectF(4.5, 1.2, 1.5, 2.3), kYellow, kYellowDark);      // teeth
             box(p, QRectF(2.2, 1.2, 1.3, 1.8), kYellow, kYellowDark);
             disc(p, {-3.5, 0}, 3.6, kYellow, kYellowDark, 1.0);            // bow
             disc(p, {-4.2, 0}, 1.1, kPaper, kYellowDark, 0.8);
             p.restore();
         }},
        {"chart.png", [](QPainter &p) {
             // A framed page with a rising round-capped line.
             box(p, QRectF(0.5, 1.5, 15, 13), kPaper);
             QPainterPath graph;
             graph.moveTo(2, 12);
             graph.lineTo(5, 8);
             graph.lineTo(8, 10);
             graph.lineTo(11, 5);
             graph.lineTo(14, 3.5);
             p.setBrush(Qt::NoBrush);
             p.setPen(roundPen(kBlue, 1.5));
             p.drawPath(graph);
         }},
        {"copy_trade.png", [](QPainter &p) {
             // The leader's chart behind, the copy in front following it.
             box(p, QRectF(0.5, 0.5, 10, 10), kPaperShade);
             // The copy's line in front has the same shape, moved 5 units down and right.
             QPainterPath lead;
             lead.moveTo(2, 8.5);
             lead.lineTo(5, 5.5);
             lead.lineTo(9, 2.5);
             p.setBrush(Qt::NoBrush);
             p.setPen(roundPen(kGray, 1.2));
             p.drawPath(lead);
             box(p, QRectF(5.5, 5.5, 10, 10), kPaper);
             QPainterPath copy;
             copy.moveTo(7, 13.5);
             copy.lineTo(10, 10.5);
             copy.lineTo(14, 7.5);
             p.setBrush(Qt::NoBrush);
             p.setPen(roundPen(kGreen, 1.5));
             p.drawPath(copy);
         }},
        {"user.ico", [](QPainter &p) { person(p, QPointF(8, 5), kBlueLight); }},
        {"brovane.ico", [](QPainter &p) {
             // The product's mark: a rising candle chart on a blue tile.
             QPainterPath tile;
             // A rounded blue tile under paper-coloured candles.
             tile.addRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
             p.setPen(pen(kBlue));
             p.setBrush(kBlue);
             p.drawPath(tile);
             // Three wicks, each with its body box.
             line(p, QPointF(4.5, 4), QPointF(4.5, 12), kPaper);
             box(p, QRectF(3.5, 7, 2, 3.5), kPaper, kPaper);
             line(p, QPointF(8, 3), QPointF(8, 10.5), kPaper);
             box(p, QRectF(7, 4.5, 2, 4), kGreenLight, kPaper);
             line(p, QPointF(11.5, 2), QPointF(11.5, 8.5), kPaper);
             box(p, QRectF(10.5, 3, 2, 3.5), kGreenLight, kPaper);
         }},
    };
}

// Draws in premultiplied ARGB, the format QPainter works in, then converts the result.
QImage render(const Painter &paint)
{
    QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    // Without this fill the image memory is not initialised, and undrawn areas would not be
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales by 32 / 16 = 2, so the drawing code uses grid units only.
    p.scale(kPixels / kGrid, kPixels / kGrid);
    paint(p);
    // The painter has to end before the image is converted and returned.
    p.end();
    // Converts to non-premultiplied ARGB32 for the saved files.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt finds image plugins such as ICO through the application object, so it is created before
    // anything is saved.
    QGuiApplication app(argc, argv);
    // Returns 2 for wrong usage and 1 when a folder or file cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path()))
        return 1;
    int failures = 0;
    for (const Icon &icon : icons()) {
        const QString name = QString::fromLatin1(icon.file);
        // Names ending in ".ico" are saved with the ICO plugin, and every other name as PNG.
        const QByteArray format = name.endsWith(QLatin1String(".ico")) ? "ICO" : "PNG";
        // A failed write is counted, and the remaining icons are still written.
        if (!render(icon.paint).save(out.filePath(name), format.constData())) {
            std::fprintf(stderr, "cannot write %s\n", icon.file);
            ++failures;
        }
    }
    // Returns 1 when any icon failed to save.
    return failures == 0 ? 0 : 1;
}

/*
 * Paints a label's text cut with a trailing ellipsis when it is wider than the contents area less
 * margin() on both sides, and only then shows the whole plain text as a tooltip. readText keeps
 * the plain text and starting colour of text(), worked out again only when text() differs from the
 * copy it was read from. isElided, shownText, paintEvent and event all go through that cache. When
 * the text fits, QLabel paints it unchanged.
 */
#include "elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // The minimum width is one ellipsis glyph plus the contents margins and margin() on each side,
    // so a layout may squeeze the label down to "…".
    const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
    return QSize(ellipsis + margins.left() + margins.right() + 2 * margin(), QLabel::minimumSizeHint().height());
}

void ElidedLabel::readText() const
{
    if (readFrom == text())
        return;
    readFrom = text();
    colour = QColor();
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(readFrom));
    if (!rich) {
        plain = readFrom;
        return;
    }
    QTextDocument document;
    document.setHtml(readFrom);
    plain = document.toPlainText();
    const QTextBlock first = document.begin();
    // Only the first fragment of the first block gives the colour; an empty first block or no
    // foreground brush leaves it invalid, so painting keeps the palette's colour.
    if (first.isValid() && first.begin() != first.end()) {
        const QTextCharFormat format = first.begin().fragment().charFormat();
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            colour = format.foreground().color();
    }
}

QString ElidedLabel::plainText() const
{
    readText();
    return plain;
}

QColor ElidedLabel::textColour() const
{
    readText();
    return colour;
}

bool ElidedLabel::isElided() const
{
    // Example: with margin() 2 and a contents width of 100, 96 pixels remain; a text 97 pixels
    // wide is cut.
    return fontMetrics().horizontalAdvance(plainText()) > contentsRect().width() - 2 * margin();
}

QString ElidedLabel::shownText() const
{
    if (!isElided())
        return plainText();
    return fontMetrics().elidedText(plainText(), Qt::ElideRight, contentsRect().width() - 2 * margin());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QPalette palette = this->palette();
    if (textColour().isValid())
        palette.setColor(foregroundRole(), textColour());
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette,
                          isEnabled(), shownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    // A tooltip set by the label's owner wins; every other event goes to QLabel unchanged.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QLabel::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    if (isElided())
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(plainText(), Qt::WhiteSpaceNoWrap), this);
    else
        QToolTip::hideText();
    // Returning true marks the tooltip event handled, so QLabel adds no tooltip of its own.
    return true;
}

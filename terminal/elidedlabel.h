#ifndef ELIDEDLABEL_H
#define ELIDEDLABEL_H

#include <QColor>
#include <QLabel>
#include <QString>

// A one-line label that asks its layout for no more width than an ellipsis:
// a text wider than the label ends in "…", and while it does the whole text
// is the label's tooltip, shown as plain text. text() stays the whole text
// for its readers. A rich text (such as a coloured line) shows cut as its
// plain text, in the colour it begins with.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

    // What the label shows of its text now, and whether that is cut.
    QString shownText() const;
    bool isElided() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The text as the trader reads it, and its colour (invalid: the
    // palette's), worked out again only when the text changed.
    QString plainText() const;
    QColor textColour() const;
    void readText() const;

    mutable QString readFrom;
    mutable QString plain;
    mutable QColor colour;
};

#endif // ELIDEDLABEL_H

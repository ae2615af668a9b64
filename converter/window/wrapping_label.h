#pragma once
// A plain-text label that wraps between words and, where one word is longer
// than the line (a long number quoted in an error), inside the word: every
// character is shown.  Its width hint is the text's on one line, at most
// `maximumLineWidth`; its height follows the width it is given.
//
//   WrappingLabel label("'777…7x' is not a valid floating point value.", 400);
//   label.heightForWidth(400)   // the height of all the wrapped lines
#include <QLabel>
#include <QString>

namespace convtaux {

class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    WrappingLabel(const QString &text, int maximumLineWidth, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int maximumLineWidth_;
};

} // namespace convtaux

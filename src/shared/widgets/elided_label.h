#pragma once

#include <QLabel>

// A one-line label that ends its text with "…" when the column is too narrow for it, and shows
// the whole text as its tooltip then; a screen reader reads the whole text. Its text stands at the
// start side of the layout, whatever script it is written in.
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)
public:
    explicit ElidedLabel(const QString &objectName, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    void alignToStart();

    QString m_fullText;
};

#pragma once

#include <QWidget>

class QLabel;

// A red bar above the signed-in screens that says, once the machine has refused a write, that
// changes cannot be saved here and why, in the user's language. Hidden while every write lands.
class LocalStorageNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalStorageNotice)
public:
    explicit LocalStorageNotice(QWidget *parent = nullptr);
    ~LocalStorageNotice() override;

    // The sentence shown: what cannot be done, why, and what to do.
    QString text() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    // The wrapped sentence's height at the present width: the layouts above do not ask for it.
    void fitHeight(int width);

    QLabel *m_text = nullptr;
    QLabel *m_path = nullptr;
};
